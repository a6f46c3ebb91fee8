#pragma once
// The start-up's concessions to whoever debugs the program: whether a debugger is attached, the
// process priority raised so that a session under test stays responsive, and the marker files
// through which a viewer and an inbox viewer under test find each other.

// True when a debugger (any tracer) is attached to this process.
bool GF_IsDebuggerRunning();
// Raises this process's priority (nice -10); without the right to do so the refusal is logged.
void GF_SetPriorityHight();
// Reads "pid_viewer.ini" of the program-data folder into GV_PID_HostViewer (GV_DebugViewerActive
// when non-zero); writes this process id to "pid_inbox.ini" under a debugger, else deletes it.
void GF_SetVarForDebug();
