#pragma once
// The foundation's custom-password question (GF_RequestClientCustomPassword) reaches the "Set
// password" dialog while this lives; every other user-interface hook goes on to what was
// installed before. Removed with it unless another part has installed hooks over it since.
//
// Threads: main thread.

#include "foundation/ui_hooks.h"

class CustomPasswordHook final : public IUiHooks {
public:
    CustomPasswordHook();
    ~CustomPasswordHook() override;
    CustomPasswordHook(const CustomPasswordHook&) = delete;
    CustomPasswordHook& operator=(const CustomPasswordHook&) = delete;

    bool MainFormExists() override { return FPrevious->MainFormExists(); }
    bool MainFormShowing() override { return FPrevious->MainFormShowing(); }
    void SetAllSettingsFields(const QString& Caller) override { FPrevious->SetAllSettingsFields(Caller); }
    void ImpostaLingua() override { FPrevious->ImpostaLingua(); }
    void CreateLangMenu() override { FPrevious->CreateLangMenu(); }
    void LanguageChange() override { FPrevious->LanguageChange(); }
    QString RequestClientCustomPassword() override;
    void SetUserInfoProperties(const TUserInfoProperties& Properties) override { FPrevious->SetUserInfoProperties(Properties); }
    void SetBusyCursor(bool On) override { FPrevious->SetBusyCursor(On); }

private:
    IUiHooks* FPrevious;
};
