#pragma once
// What the main window does when its own session changed: a logon or an unlock while the session
// user is not known reads the user and the folders again and restarts the signalling link; a
// logon hides the wallpaper for connected controllers when that is allowed; a logoff or the end
// of the session closes the pipe bridge and ends the process with exit code 0, without leaving
// the gateway or asking anything. Every change is logged with its code. Main thread.

#include "platform/session_events.h"

#include <cstdint>
#include <functional>

struct SessionChangeParts {
    // GF_GetSessionInfo(OnLogon); empty: that routine.
    std::function<void(bool onLogon)> readSessionInfo{};
    // The signalling link's restart (ReconnectToSocketServer); empty: nothing to restart.
    std::function<void()> restartSignalling{};
    // Controllers connected to the desktop control.
    std::function<int32_t()> controllersConnected{};
    // The pipe bridge asked to close; empty: GF_ClosePipe.
    std::function<void()> closePipe{};
    // The end of the process with exit code 0; empty: AppExit(0).
    std::function<void()> endProcess{};
};

void ReactToSessionChange(SessionChange change, const SessionChangeParts& Parts);
