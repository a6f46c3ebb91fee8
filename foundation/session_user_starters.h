#pragma once
// Starting a program for a user other than the program's own: in the program's session as the
// user logged on there, or as another account with its password.

#include "platform/session_directory.h"

#include <QString>
#include <cstdint>

// Starts the program in the own session as the session's owner, inside the job named after
// GV_ExeFileName (it dies with the program): the owner's groups and ids, an environment made from
// the owner alone (HOME, USER, LOGNAME, SHELL, a default PATH, the session's DISPLAY, XAUTHORITY
// and XDG_RUNTIME_DIR where they exist), the executable's folder as working folder, and the
// command line "<executable in double quotes> <Parameters>" split by the Windows rules. Only a
// root process may start a program as another user; any other caller, or a session without an
// owner, gets 0 and the forced log line of the failed token request. The new process id, or 0.
// Any thread.
uint32_t PF_RunInteractive(const QString& ExeName, const QString& Parameters);
uint32_t PF_RunInteractive(const QString& ExeName, const QString& Parameters, const ISessionDirectory& Sessions);

// Starts the program as User (Domain is not used on this system) after checking Password, with
// that user's environment plus DISPLAY and XAUTHORITY of the caller's session, after letting
// that user use the caller's X display. CurrentFolder: the working folder, none when empty. True
// with ProcessId set; false with ErrorCode set (1326 logon failure, 5 access denied, 2 not found)
// and a forced log line. Any thread; blocks while the password is checked.
bool PF_RunProcessAsUser(const QString& ExeName, const QString& Parameters, const QString& CurrentFolder, const QString& User,
                         const QString& Domain, const QString& Password, uint32_t& ProcessId, uint32_t& ErrorCode);
