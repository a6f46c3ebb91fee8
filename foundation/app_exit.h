#pragma once
// The one way the process ends from now on.

// Drains the program's logs (bounded, GF_DrainLogs) and standard output, then ends the process
// at once with Code: no destructors, no joins of other threads, which may be blocked anywhere.
// Any thread.
[[noreturn]] void AppExit(int Code);
