#pragma once
// Where the platform layer reports what went wrong below the program (a lost X server, a failed
// system call worth a line). The platform sits below the program log, so the program installs
// its log writer here; until then forced lines go to standard error.

#include <QString>

namespace PlatformLog {

// Text begins with the bracketed operation name; Forced lines are written even without debug
// logging. Any thread.
using Sink = void (*)(const QString& Text, bool Forced);

void setSink(Sink sink);  // nullptr restores the standard-error writer
void write(const QString& Text, bool Forced);

}  // namespace PlatformLog
