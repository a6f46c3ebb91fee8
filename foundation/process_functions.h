#pragma once
// Finding and testing processes for the rest of the program: the own process, other processes
// by executable name, and the children the program started.

#include <QString>
#include <QStringList>
#include <cstdint>

// The session of a process whose environment cannot be read: it matches no real session.
inline constexpr uint32_t kUnknownSessionId = 0xFFFFFFFF;
// The original file name every copy of the main program carries in its version block.
inline constexpr char kMainProgramOriginalFileName[] = "ZANDREXREMOTEIV.EXE";

// The own process id.
uint32_t PF_GetOwnProcessId();
// Id of the first process (lowest id) whose executable name matches ExeName (file name or whole
// name without regard to case; "x.exe" also matches "x"); 0 when none.
uint32_t PF_GetProcessIdByName(const QString& ExeName);
// The session of the process (X display number + 1 of its DISPLAY, 0 without one);
// kUnknownSessionId when the process does not exist or its environment cannot be read.
uint32_t PF_GetSessionIdOfProcess(uint32_t ProcessId);
// A process matching ExeName runs in SessionId (the same test as IsProcessRunningInSession).
bool PF_processExists(const QString& ExeName, uint32_t SessionId);
// Full path of the process's executable. Throws std::system_error carrying the system's code
// (2 not found, 5 access denied, ...) when the process does not exist or cannot be read.
QString PF_GetProcessImagePath(uint32_t ProcessId);
// A process with that id runs and its parent is the own process (GV_PID). A child that has
// ended but is not collected yet (a zombie) counts as ended; collecting it is left to whoever
// started it, so that its exit code is not lost.
bool PF_IsChildProcess(uint32_t ProcessId);
// The same test: despite its name it does not compare sessions.
bool PF_IsChildAppRunningInSameSession(uint32_t ProcessId);

// Another instance of the program in the own session: a process matching ExeName, not the own
// one, in the own session, with exactly the own OriginalFileName, whose short version number is
// above 399. Its id; -1 when none; -2 when the walk failed (logged).
int32_t PF_ProcessIsIncurrentSessionUser(const QString& ExeName);
// Every process other than SkipProcessId whose executable's OriginalFileName, upper-cased, is the
// main program's and whose data root is this process's (a copy of another installation is no
// instance of this one): its id and session appended to ProcessIds and SessionIds as decimal texts.
// True when one was found.
bool PF_CheckAltreIstanzeExeByOriginalFileName(uint32_t SkipProcessId, QStringList& ProcessIds, QStringList& SessionIds);
// Ends (SIGKILL) every process other than SkipProcessId that matches ExeName, or whose executable
// file name is ExeName (without an ".exe" ending too) + "_bk"; with OnlyVersion4AndLater only
// those whose short version number is at least 400. A process whose executable cannot be read is
// skipped with a log line and the walk goes on. The result of the last termination attempted;
// false when none was.
bool PF_KillProcessesByName(uint32_t SkipProcessId, const QString& ExeName, bool OnlyVersion4AndLater);
