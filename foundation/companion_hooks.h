#pragma once
// What the foundation needs of the companion-programs part (pipe server, pipe bridge, wake-up of
// a running instance, console commands), which sits above it: reached through ICompanionHooks,
// which that part installs at start. Until then every operation logs one line and gives its
// neutral result (nothing done, false).

#include <QString>

class ICompanionHooks {
public:
    virtual ~ICompanionHooks() = default;
    // Creates and starts the local pipe server "clientremotepipeipworks" + own process id.
    // Main thread, at start-up.
    virtual void StartAndConfigurePipeServer() = 0;
    // Asks the pipe-bridge program to close when it runs. Any thread; never throws.
    virtual void ClosePipe() = 0;
    // Asks the pipe bridge to hide (Hide) or show the desktop wallpaper; true when sent.
    virtual bool ShowHideWallpaper(bool Hide) = 0;
    // Asks the pipe bridge to open the URL in the interactive user's session; true when sent.
    virtual bool OpenURL(const QString& URL) = 0;
    // A running instance was found, woken and handed the pending target: this process ends.
    // Error is set when the hand-over failed (this process ends as well). Main thread.
    virtual bool WakeUpandStartRemoteSessionAsSystem(bool& Error) = 0;
    virtual bool WakeUpandStartRemoteSessionAsUser(bool& Error) = 0;
    // A console-requested update was started; true when the process is to end for it.
    virtual bool AutoUpdateFromConsole() = 0;
    // Reads a valid, unexpired "zandrexremote://" argument into the auto-connect variables.
    virtual void CheckCMDFromConsole() = 0;
    // After the main window exists: writes the process ids of "ini_pid.ini", starts the pipes.
    virtual void StartAllPipes() = 0;
};

namespace CompanionHooks {
ICompanionHooks& current();
// nullptr restores the neutral fallback; the caller keeps ownership.
void install(ICompanionHooks* hooks);
}  // namespace CompanionHooks

// The system's names for the hooks.
void GF_StartAndConfigureIpWorksPipeServer();
void GF_ClosePipe();
bool GF_ShowHideWallpaper(bool Hide);
bool GF_OpenURL(const QString& URL);
bool GF_WakeUpandStartRemoteSessionAsSystem(bool& Error);
bool GF_WakeUpandStartRemoteSessionAsUser(bool& Error);
bool GF_AutoUpdateFromConsole();
void GF_CheckCMDFromConsole();
void GF_StartAllPipes();
