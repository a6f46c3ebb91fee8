#pragma once
// User-interface hooks that record the foundation's calls in order and answer what the test set.
// Installed for the lifetime of the object.

#include "foundation/ui_hooks.h"
#include "tests/support/hook_call_journal.h"

class RecordingUiHooks final : public IUiHooks {
public:
    RecordingUiHooks() { UiHooks::install(this); }
    ~RecordingUiHooks() override { UiHooks::install(nullptr); }

    bool MainFormExists() override {
        Journal.record(QStringLiteral("MainFormExists"));
        return FormExists;
    }
    bool MainFormShowing() override {
        Journal.record(QStringLiteral("MainFormShowing"));
        return FormShowing;
    }
    void SetAllSettingsFields(const QString& Caller) override { Journal.record(QStringLiteral("SetAllSettingsFields(%1)").arg(Caller)); }
    void ImpostaLingua() override { Journal.record(QStringLiteral("ImpostaLingua")); }
    void CreateLangMenu() override { Journal.record(QStringLiteral("CreateLangMenu")); }
    void LanguageChange() override { Journal.record(QStringLiteral("LanguageChange")); }
    QString RequestClientCustomPassword() override {
        Journal.record(QStringLiteral("RequestClientCustomPassword"));
        return ChosenPassword;
    }
    void SetUserInfoProperties(const TUserInfoProperties& p) override {
        Journal.record(QStringLiteral("SetUserInfoProperties(%1,%2,%3,%4)")
                           .arg(p.TemporaryPath, p.TemporaryClipPath, p.WinUserName, HookFlag(p.DebugOn)));
    }
    void SetBusyCursor(bool On) override { Journal.record(QStringLiteral("SetBusyCursor(%1)").arg(HookFlag(On))); }

    HookCallJournal Journal;
    bool FormExists = true;
    bool FormShowing = true;
    QString ChosenPassword;
};
