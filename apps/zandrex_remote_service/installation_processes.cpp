#include "apps/zandrex_remote_service/installation_processes.h"

#include "platform/data_roots.h"
#include "platform/process_list.h"
#include "platform/user_account.h"

#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <csignal>

namespace {

constexpr std::chrono::milliseconds kGraceTime{3000};
constexpr std::chrono::milliseconds kKillWait{5000};

QString DataRootOf(uint32_t processId) {
    QFile file(QStringLiteral("/proc/%1/environ").arg(processId));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray prefix("ZANDREX_DATA_ROOT=");
    for (const QByteArray& entry : file.readAll().split('\0')) {
        if (entry.startsWith(prefix))
            return QString::fromLocal8Bit(entry.mid(prefix.size()));
    }
    return {};
}

bool Gone(uint32_t processId) {
    const std::optional<ProcessEntry> process = ReadProcess(processId);
    return !process || process->zombie;
}


// A bare file name: the file is a text anyone with the data folder could have written.
QString RebrandedProgramName() {
    QFile file(DataRoots::machineDataFolder() + QStringLiteral("/rebrname.ini"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString name = QString::fromUtf8(file.readLine(256)).trimmed();
    if (name.contains(u'/') || name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    return name;
}

}  // namespace

Installation ThisInstallation(const QString& ServiceFolder) {
    const QString rebranded = RebrandedProgramName();
    return Installation{ServiceFolder + u'/' + (rebranded.isEmpty() ? QStringLiteral("ZandrexRemote") : rebranded),
                        DataRoots::dataRoot()};
}

bool RunsInstallationProgram(uint32_t ProcessId, const Installation& Where) {
    const std::optional<ProcessEntry> process = ReadProcess(ProcessId);
    if (!process || process->zombie || process->fullPath.isEmpty())
        return false;
    const QString program = QFileInfo(Where.programPath).canonicalFilePath();
    return !program.isEmpty() && process->fullPath == program && DataRootOf(ProcessId) == Where.dataRoot;
}

bool MayEndForRequester(uint32_t ProcessId, uint32_t RequesterUid, const Installation& Where, QString& WhyNot) {
    if (!RunsInstallationProgram(ProcessId, Where)) {
        WhyNot = QStringLiteral("process %1 is not this installation's program").arg(ProcessId);
        return false;
    }
    if (RequesterUid == 0)
        return true;
    const std::optional<ProcessCredentials> owner = ReadProcessCredentials(ProcessId);
    if (!owner || owner->userId != RequesterUid) {
        WhyNot = QStringLiteral("process %1 does not belong to uid %2").arg(ProcessId).arg(RequesterUid);
        return false;
    }
    return true;
}

bool EndProcess(uint32_t ProcessId) {
    if (ProcessId == 0 || ::kill(pid_t(ProcessId), SIGTERM) != 0)
        return Gone(ProcessId);
    if (WaitForProcessEnd(ProcessId, kGraceTime))
        return true;
    ::kill(pid_t(ProcessId), SIGKILL);
    return WaitForProcessEnd(ProcessId, kKillWait);
}
