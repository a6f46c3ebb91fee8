#pragma once
// The service manager of machines that systemd does not run (and of the tests): one record file
// per service in a folder of its own. A start spawns the service's program detached from the
// caller (a session of its own, no job, no parent-death signal: a service outlives the program
// that started it), as its account, or as root carrying the system-account mark; the record keeps
// the process. State: that process alive and running the recorded program. Starting services
// with the machine is beyond its reach: the automatic start type is recorded, not acted on.

#include "platform/service_manager.h"

#include <QString>
#include <memory>

// recordFolder: where the records live (made on the first install, mode 0755). Every service
// started gets ZANDREX_DATA_ROOT when a data root is in force, so that it serves the same
// installation.
std::unique_ptr<IServiceManager> CreateLocalServiceSupervisor(const QString& recordFolder);
