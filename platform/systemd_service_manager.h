#pragma once
// The service manager where systemd runs the machine: one unit per service in the unit folder,
// enabled for the multi-user target; start, stop and state through systemctl. The runner of
// systemctl and the unit folder can be replaced, so that the unit written and the commands run
// can be checked where systemd does not run.

#include "platform/service_manager.h"

#include <QByteArray>
#include <QStringList>
#include <functional>
#include <memory>

struct SystemctlOutcome {
    bool finished = false;  // it ran and ended in time
    int exitCode = -1;
    QByteArray output;      // standard output
};
// Runs systemctl with these arguments and waits for it. Any thread.
using SystemctlRunner = std::function<SystemctlOutcome(const QStringList& arguments)>;

struct SystemdSetup {
    QString unitFolder = QStringLiteral("/etc/systemd/system");
    SystemctlRunner systemctl;  // none: the machine's systemctl, bounded to 30 s per call
};

std::unique_ptr<IServiceManager> CreateSystemdServiceManager(SystemdSetup setup);

// The state systemctl reports ("show" output: LoadState, ActiveState, SubState and
// ExecMainStartTimestampMonotonic lines), read against the program's clock: active and running
// for less than kServiceStartSettle is still start pending.
ServiceStatus SystemdStatusFromShow(const QByteArray& showOutput);
