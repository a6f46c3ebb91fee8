#pragma once
// Finding and testing processes for the rest of the program: the own process, other processes
// by executable name, and the children the program started.

#include <QString>
#include <cstdint>

// The own process id.
uint32_t PF_GetOwnProcessId();
// Id of the first process (lowest id) whose executable name matches ExeName (file name or whole
// name without regard to case; "x.exe" also matches "x"); 0 when none.
uint32_t PF_GetProcessIdByName(const QString& ExeName);
// A process matching ExeName runs in SessionId (the same test as IsProcessRunningInSession).
bool PF_processExists(const QString& ExeName, uint32_t SessionId);
// Full path of the process's executable. Throws std::system_error carrying the system's code
// (2 not found, 5 access denied, ...) when the process does not exist or cannot be read.
QString PF_GetProcessImagePath(uint32_t ProcessId);
// A process with that id runs and its parent is the own process (GV_PID). A child that has
// ended is reaped here and counts as ended: otherwise it would stay in the list as a zombie and
// a dead companion would count as running for ever.
bool PF_IsChildProcess(uint32_t ProcessId);
// The same test: despite its name it does not compare sessions.
bool PF_IsChildAppRunningInSameSession(uint32_t ProcessId);
