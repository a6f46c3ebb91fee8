#pragma once
// The last line of defence: an exception that no operation caught and that reached the event
// loop is recorded, and the process ends (service instance) or starts again.

#include <QString>
#include <chrono>

class QObject;

// How long a restarted copy ("-REBOOT") must have run before a fault restarts it again: a copy
// failing sooner fails at every start, and restarting it would loop for ever.
inline constexpr std::chrono::seconds kRestartLoopGuard{60};

// Marks this moment, on the program's clock, as the start of the process: the handler measures a
// restarted copy's age from it. Marked once when the program loads; a start-up (or a test that
// replaced the clock) may mark again.
void GF_MarkProcessStart();

// Logs "(#E) " + the sender's class ("NIL" without a sender) + " " + its object name ("NoName
// Object" without one) + " " + Message, forced, and the same line with the last system error to
// GV_ErrorLog when it exists; then ends the process with exit code 0 under -SERVICE, or when this
// copy was itself restarted less than kRestartLoopGuard ago, and otherwise restarts the program
// (GF_RestartProgram without "-CUIA"). Both ways drain the logs first. Returns only when it
// fails itself, after logging "(#EX) EX:" + the reason. Main thread.
void AppExceptionHandler(QObject* Sender, const QString& Message);
