#include "apps/zandrex_remote_system/system_companion_runner.h"

#include "foundation/trusted_library_file.h"
#include "platform/process_list.h"
#include "platform/process_spawner.h"

#include <QFileInfo>
#include <QProcessEnvironment>
#include <chrono>
#include <csignal>

namespace {

constexpr std::chrono::seconds kEndWait{10};

bool SameFile(const QString& a, const QString& b) {
    const QString canonicalA = QFileInfo(a).canonicalFilePath();
    return !canonicalA.isEmpty() && canonicalA == QFileInfo(b).canonicalFilePath();
}

void EndOldCopy(const SystemCompanionRequest& request, QStringList& report) {
    if (!request.PidToKill)
        return;
    const uint32_t processId = *request.PidToKill;
    const QString image = ReadProcessImagePath(processId);
    if (!SameFile(image, request.ProgramName)) {
        report << QStringLiteral("process %1 is not the program (%2): left running").arg(processId).arg(image);
        return;
    }
    ::kill(pid_t(processId), SIGKILL);
    report << (WaitForProcessEnd(processId, kEndWait) ? QStringLiteral("ended process %1").arg(processId)
                                        : QStringLiteral("process %1 did not end").arg(processId));
}

QStringList SessionEnvironment(uint32_t session) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    if (session > 0)
        environment.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + QString::number(session - 1));
    environment.insert(QStringLiteral("ZANDREX_AS_SYSTEM"), QStringLiteral("1"));
    return environment.toStringList();
}

}  // namespace

int RunSystemCompanion(const SystemCompanionRequest& Request, QStringList& Report) {
    QString reason;
    if (!IsTrustedLibraryFile(Request.ProgramName, reason)) {
        Report << QStringLiteral("refused ") + Request.ProgramName + QStringLiteral(": ") + reason;
        return kCompanionRefused;
    }
    EndOldCopy(Request, Report);
    ProcessSpawner* spawner = ProcessSpawner::instance();
    if (!spawner) {
        Report << QStringLiteral("no process starter");
        return kCompanionStartFailed;
    }
    ChildStart start;
    start.program = Request.ProgramName;
    start.arguments = Request.Parameters;
    start.environment = SessionEnvironment(Request.Session);
    start.workingFolder = QFileInfo(Request.ProgramName).absolutePath();
    start.newSession = true;
    start.nullStandardStreams = true;
    const ChildStarted started = spawner->start(start);
    if (started.processId == 0) {
        Report << QStringLiteral("cannot start %1: error %2").arg(Request.ProgramName).arg(started.error);
        return kCompanionStartFailed;
    }
    Report << QStringLiteral("started %1 as process %2").arg(Request.ProgramName).arg(started.processId);
    return kCompanionStarted;
}
