#pragma once
// Companion hooks that record the foundation's calls in order and answer Result (and ErrorFlag
// for the wake-up hand-overs). Installed for the lifetime of the object.

#include "foundation/companion_hooks.h"
#include "tests/support/hook_call_journal.h"

class RecordingCompanionHooks final : public ICompanionHooks {
public:
    RecordingCompanionHooks() { CompanionHooks::install(this); }
    ~RecordingCompanionHooks() override { CompanionHooks::install(nullptr); }

    void StartAndConfigurePipeServer() override { Journal.record(QStringLiteral("StartAndConfigurePipeServer")); }
    void ClosePipe() override { Journal.record(QStringLiteral("ClosePipe")); }
    bool ShowHideWallpaper(bool Hide) override { return answer(QStringLiteral("ShowHideWallpaper(%1)").arg(HookFlag(Hide))); }
    bool OpenURL(const QString& URL) override { return answer(QStringLiteral("OpenURL(%1)").arg(URL)); }
    bool WakeUpandStartRemoteSessionAsSystem(bool& Error) override {
        Error = ErrorFlag;
        return answer(QStringLiteral("WakeUpandStartRemoteSessionAsSystem"));
    }
    bool WakeUpandStartRemoteSessionAsUser(bool& Error) override {
        Error = ErrorFlag;
        return answer(QStringLiteral("WakeUpandStartRemoteSessionAsUser"));
    }
    bool AutoUpdateFromConsole() override { return answer(QStringLiteral("AutoUpdateFromConsole")); }
    void CheckCMDFromConsole() override { Journal.record(QStringLiteral("CheckCMDFromConsole")); }
    void StartAllPipes() override { Journal.record(QStringLiteral("StartAllPipes")); }

    HookCallJournal Journal;
    bool Result = true;
    bool ErrorFlag = false;

private:
    bool answer(const QString& call) {
        Journal.record(call);
        return Result;
    }
};
