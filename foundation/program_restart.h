#pragma once
// The program starting itself again: plainly (after a fault, or to take a new UI-access right),
// and as an administrator the user names.

#include <QString>
#include <cstdint>

// "-REBOOT", " -CUIA" when asked, and the own -MULTIUSER and -DEBUGMODE kept, so that the new
// copy logs and counts sessions as this one did.
QString GF_RestartParameters(bool AddChangeUIAccess, bool MultiUser, bool DebugMode);

// Logs, lets the pipe bridge show the wallpaper again and closes it, starts the own executable
// detached (outside every job, so it outlives this process) with GF_RestartParameters from its
// own folder, and ends the process with exit code 0 through AppExit. Main thread.
[[noreturn]] void GF_RestartProgram(bool AddChangeUIAccess);

// The results of GF_RestartProgramToAdministrativeUser.
enum : int32_t {
    kAdminRestartStarted = 0,
    kAdminRestartNotAdministrator = 1,
    kAdminRestartLogonFailed = 2,
    kAdminRestartException = 3,
    kAdminRestartCancelled = 4,
    kAdminRestartStartFailed = 5,
};

// Asks for an administrator's credentials and starts the program's own executable as that user
// with "-TOELEVATE -TOKILL=<own pid>[ -DEBUGMODE]": the copy elevates itself and ends this one.
// One of the results above; Error holds the system code of a failed start. Main thread (modal).
int32_t GF_RestartProgramToAdministrativeUser(uint32_t& Error);
