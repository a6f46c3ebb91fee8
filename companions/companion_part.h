#pragma once
// This part's answers to the foundation's companion hooks, installed by the start-up for the life
// of the process. What exists so far: the local pipe server, the close request to the pipe
// bridge, the bridge's wallpaper and address requests and the process's entry in "ini_pid.ini".
// The hand-over to a running instance and the console links (console/console_hand_over.h); the
// console-ordered update (update/auto_update_utility.h).

#include "foundation/companion_hooks.h"

class CompanionPart : public ICompanionHooks {
public:
    CompanionPart() = default;
    ~CompanionPart() override;
    CompanionPart(const CompanionPart&) = delete;
    CompanionPart& operator=(const CompanionPart&) = delete;

    // Installs this object as the companion hooks (until it is destroyed).
    void install();

    void StartAndConfigurePipeServer() override;
    // REQCPIPE to the pipe bridge when it was started.
    void ClosePipe() override;
    bool ShowHideWallpaper(bool Hide) override;
    bool OpenURL(const QString& URL) override;
    bool WakeUpandStartRemoteSessionAsSystem(bool& Error) override;
    bool WakeUpandStartRemoteSessionAsUser(bool& Error) override;
    // The console-ordered update (companions/update/auto_update_utility.h).
    bool AutoUpdateFromConsole() override;
    void CheckCMDFromConsole() override;
    // Records this process for its session: "ini_pid.ini", section "PIDS", key the session id,
    // value the process id.
    void StartAllPipes() override;

private:
    bool FInstalled = false;
};
