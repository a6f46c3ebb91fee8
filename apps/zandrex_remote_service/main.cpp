// The service stand-in "ZandrexRemoteService", installed as the service "ZandrexService": it
// serves the service pipe and keeps the program running in every graphical session as that
// session's user, until the service manager stops it (SIGTERM).

#include "apps/zandrex_remote_service/remote_service.h"
#include "platform/data_roots.h"
#include "platform/process_info.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <ctime>
#include <mutex>
#include <pthread.h>

namespace {

constexpr long kRoundNanoseconds = 250'000'000;

class ServiceLogFile {
public:
    ServiceLogFile() {
        const QString folder = DataRoots::machineDataFolder();
        QDir().mkpath(folder);
        FFile.setFileName(folder + QStringLiteral("/ZandrexService.log"));
        FFile.open(QIODevice::WriteOnly | QIODevice::Append);
    }
    void write(const QString& line) {
        std::lock_guard lock(FLock);
        FFile.write((QDateTime::currentDateTime().toString(Qt::ISODateWithMs) + u' ' + line + u'\n').toUtf8());
        FFile.flush();
    }

private:
    std::mutex FLock;  // guards FFile
    QFile FFile;
};

}  // namespace

int main() {
    // Blocked before any thread starts, so that every thread inherits it and only the loop below
    // takes the stop request.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaddset(&stopSignals, signal);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    ServiceLogFile logFile;
    const auto log = [&logFile](const QString& line) { logFile.write(line); };
    const std::unique_ptr<IProcessInfo> self = IProcessInfo::create();
    log(QStringLiteral("[ZandrexRemoteService] started as process %1, system account: %2")
            .arg(self->processId())
            .arg(self->runsAsSystemAccount() ? QStringLiteral("yes") : QStringLiteral("no")));

    RemoteService service({.installation = ThisInstallation(QFileInfo(self->executablePath()).absolutePath()), .log = log});
    if (!service.start())
        return 1;
    const timespec round{0, kRoundNanoseconds};
    for (;;) {
        const int signal = sigtimedwait(&stopSignals, nullptr, &round);
        if (signal > 0) {
            log(QStringLiteral("[ZandrexRemoteService] stopping on signal %1").arg(signal));
            break;
        }
        service.runOnce();
    }
    return 0;
}
