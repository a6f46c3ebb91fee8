#pragma once
// Whether the user's session is locked or its display out of reach, with the reason. The
// session layer asks the same question (GetSessionLockState) and gets this answer.

#include "platform/desktop_session.h"
#include "platform/session_directory.h"

#include <QString>
#include <cstdint>

// In this order, the first that applies decides:
// logind counts the session inactive: "Session_Locked", true;
// the session's desktop name, "Winlogon" while logind's LockedHint is set (true), else "Default";
// the display does not answer: "Input_Desktop_Blocked", true;
// the active window is viewable and its class contains "Lock", "Credential" or "LogonUI", or
// equals "Windows.UI.Core.CoreWindow" ignoring case: "LockScreen_Found", true;
// otherwise false with the desktop name.
bool WF_GetLockState(QString& Text);
bool WF_GetLockState(QString& Text, const ISessionDirectory& Sessions, const IDesktopSession& Desktop,
                     uint32_t SessionId);
// The session layer's name for the same test.
inline bool GetSessionLockState(QString& Text) { return WF_GetLockState(Text); }
