#pragma once
// The program-wide variables the start-up fills once, on the main thread, before any worker
// thread exists: process and machine facts, folders, the two logs, the databases, the session
// user, the versions and the rights.

// Fills them in the start-up's order (machine key, process, folders, version, user names, the
// program log with its first line, the databases, the last-error log, the session user, computer
// facts, language and country, companion folders and names, rebranding, rights, "ini_pid.ini").
// Reads the command-line flags, so GF_ReadCommandLineSwitches runs first. Main thread.
void GF_InitializeGlobalVariables();

// "-SERVICE" occurs in the command line: the program was started by its service.
bool GF_IsStartedAsService();
// This process plays the system account (IProcessInfo::runsAsSystemAccount): running as root
// alone is not enough.
bool GF_IsRunningAsSystem();
