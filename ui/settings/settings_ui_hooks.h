#pragma once
// The settings page's part of the foundation's user-interface hooks: the foundation's calls to
// fill every settings page, to build the language list and to make its selection current (after
// the session user's databases are attached) reach the live settings page. Every other hook goes on to what was installed before, so that the window's
// other parts keep theirs. Installed while the settings page exists; removed with it unless
// another part has installed hooks over it since.
//
// Threads: main thread.

#include "foundation/ui_hooks.h"

#include <functional>

class SettingsUiHooks final : public IUiHooks {
public:
    struct Calls {
        std::function<void(const QString&)> load;
        std::function<void()> createLangMenu;
        std::function<void()> languageChange;
    };
    explicit SettingsUiHooks(Calls Own);
    ~SettingsUiHooks() override;

    bool MainFormExists() override { return FPrevious->MainFormExists(); }
    bool MainFormShowing() override { return FPrevious->MainFormShowing(); }
    void SetAllSettingsFields(const QString& Caller) override { FOwn.load(Caller); }
    void ImpostaLingua() override { FPrevious->ImpostaLingua(); }
    void CreateLangMenu() override { FOwn.createLangMenu(); }
    void LanguageChange() override { FOwn.languageChange(); }
    QString RequestClientCustomPassword() override { return FPrevious->RequestClientCustomPassword(); }
    void SetUserInfoProperties(const TUserInfoProperties& Properties) override { FPrevious->SetUserInfoProperties(Properties); }
    void SetBusyCursor(bool On) override { FPrevious->SetBusyCursor(On); }

private:
    IUiHooks* FPrevious;
    Calls FOwn;
};
