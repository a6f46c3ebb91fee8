#include "companions/update/updater_start.h"

#include "foundation/program_log.h"
#include "foundation/run_as_admin.h"

#include <QFileInfo>
#include <QProcess>
#include <unistd.h>

bool StartUpdaterElevated(const QString& Program, const QString& Parameters, IElevationBroker* Broker) {
    if (Broker)
        return WF_RunAsAdmin(*Broker, Program, Parameters) == 0;
    if (::geteuid() != 0)
        return WF_RunAsAdmin(Program, Parameters, 0) == 0;
    const bool started =
        QProcess::startDetached(Program, QProcess::splitCommand(Parameters), QFileInfo(Program).absolutePath());
    if (!started)
        GF_WriteLog(QStringLiteral("[WF_RunAsAdmin]: Error cannot start ") + Program, true);
    return started;
}
