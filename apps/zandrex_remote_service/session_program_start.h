#pragma once
// Starting the program for a session's user, as the service does: "-SERVICE" (and "-MULTIUSER"
// in multi-user mode), the user's identity and own environment, the session's X display, the
// installation's data root; never the service's system-account mark, which would make the
// program take the system account's paths.

#include "apps/zandrex_remote_service/graphical_sessions.h"
#include "apps/zandrex_remote_service/installation_processes.h"
#include "platform/process_spawner.h"

#include <QStringList>

QStringList ServiceProgramArguments(bool MultiUser);

// Detached from the service (a session of its own, standard streams on /dev/null). The process id,
// or 0 and the error (Windows-numbered; 1332 for a user without an account).
ChildStarted StartProgramInSession(const Installation& Where, const GraphicalSession& Session, bool MultiUser);
