#pragma once
// What the system-rights companion does with a request: ends the old copy of the program when
// asked, and starts the program in the session as the system account.

#include "apps/zandrex_remote_system/system_companion_request.h"

#include <QString>

// The exit codes of the companion.
enum : int {
    kCompanionStarted = 0,
    kCompanionMalformed = 1,
    kCompanionRefused = 2,
    kCompanionStartFailed = 3,
};

// Refuses a program that someone other than root or its owner could change (it would run as
// root). Ends PidToKill only when that process runs the program itself. Starts the program with
// the request's parameters, detached, in the request's session (DISPLAY ":" + (session - 1)) and
// marked as the system account (ZANDREX_AS_SYSTEM=1): it is the system account when this
// companion runs as root. Writes what it did to Report, one line per step.
int RunSystemCompanion(const SystemCompanionRequest& Request, QStringList& Report);
