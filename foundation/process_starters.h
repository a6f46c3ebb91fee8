#pragma once
// Starting programs for the rest of the program: companion programs inside the job that ends
// them with the program, and commands whose end the caller waits for. Every start goes through
// the one spawner thread (platform/process_spawner.h).

#include <QString>
#include <cstdint>

// The job every companion program is started in.
inline constexpr char kCompanionJobName[] = "ZandrexRemote";
// The exit code of a process that still runs (the Windows STILL_ACTIVE).
inline constexpr int kStillActive = 259;

// Starts ExeName (the path of the program, used as it stands) with Parameters split by the
// Windows rules, in a session of its own, inside the job "ZandrexRemote". ShowState has no
// counterpart here (companions start without a window of their own). Returns 0 with ProcessId
// set, or a Windows-numbered code (2 not found, 5 access denied, ...) with ProcessId 0; when the
// job cannot be made nothing is started and the failure code is returned. Any thread.
uint32_t EseguiProcessoEx(const QString& ExeName, uint32_t& ProcessId, int ShowState, const QString& Parameters);

// The same start, inside the job "ZandrexRemote" only when InJob is set (a child outside the job
// outlives the program). Any thread.
uint32_t PF_RunProcess(const QString& ExeName, uint32_t& ProcessId, int ShowState, const QString& Parameters, bool InJob);

// Runs a command line and returns its exit code (128 + signal when a signal ended it). A line
// beginning "CMD /C " (any case) runs the rest through /bin/sh -c; otherwise the line is split by
// the Windows rules and its first argument is the program (searched in PATH when it holds no
// "/"). Seconds >= 0: waits in steps of one second of the program's clock, at least one, keeping
// the calling thread's event loop running between steps, then gives kStillActive when the
// command still runs; negative: waits for the end. When the command cannot be started the
// result is the Windows-numbered reason. Meant for the main thread.
int PF_RunAndWait(const QString& CommandLine, int ShowState, int Seconds);
