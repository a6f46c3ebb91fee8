#pragma once
// The input desktop of the threads that inject, read the pointer or capture, and whether the
// session is locked. X has no input desktops: a thread is put on the session's display and, to
// inject there, gets an X connection of its own to it.

#include <QString>

class ISessionDirectory;

namespace ZRTCWinLogon {

// DesktopAttachment::AttachToInputDesktop, then the process's injector makes sure the calling
// thread has its own connection to that display. Any thread.
void AttachToInputDesktop();

// WF_GetLockState (foundation/session_lock_state.h) for the calling thread's display, the same
// answers as the system's lock-state test; Sessions replaces the system's session directory (null:
// the system's). Any thread.
bool GetSessionLockState(QString& Reason, const ISessionDirectory* Sessions = nullptr);

}  // namespace ZRTCWinLogon
