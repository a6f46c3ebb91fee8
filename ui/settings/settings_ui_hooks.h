#pragma once
// The settings page's part of the foundation's user-interface hooks: the foundation's call to
// fill every settings page (after the session user's databases are attached) reaches the live
// settings page. Every other hook goes on to what was installed before, so that the window's
// other parts keep theirs. Installed while the settings page exists; removed with it unless
// another part has installed hooks over it since.
//
// Threads: main thread.

#include "foundation/ui_hooks.h"

#include <functional>

class SettingsUiHooks final : public IUiHooks {
public:
    explicit SettingsUiHooks(std::function<void(const QString&)> Load);
    ~SettingsUiHooks() override;

    bool MainFormExists() override { return FPrevious->MainFormExists(); }
    bool MainFormShowing() override { return FPrevious->MainFormShowing(); }
    void SetAllSettingsFields(const QString& Caller) override { FLoad(Caller); }
    void ImpostaLingua() override { FPrevious->ImpostaLingua(); }
    void CreateLangMenu() override { FPrevious->CreateLangMenu(); }
    void LanguageChange() override { FPrevious->LanguageChange(); }
    QString RequestClientCustomPassword() override { return FPrevious->RequestClientCustomPassword(); }
    void SetUserInfoProperties(const TUserInfoProperties& Properties) override { FPrevious->SetUserInfoProperties(Properties); }
    void SetBusyCursor(bool On) override { FPrevious->SetBusyCursor(On); }

private:
    IUiHooks* FPrevious;
    std::function<void(const QString&)> FLoad;
};
