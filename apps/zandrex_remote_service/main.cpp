// The service stand-in "ZandrexRemoteService", installed as the service "ZandrexService": it
// serves the service pipe and keeps the program running in every graphical session as that
// session's user, until the service manager stops it (SIGTERM).

#include "apps/zandrex_remote_service/remote_service.h"
#include "platform/data_roots.h"
#include "platform/loggable_text.h"
#include "platform/owned_file.h"
#include "platform/process_info.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <ctime>
#include <mutex>
#include <pthread.h>
#include <unistd.h>

namespace {

constexpr long kRoundNanoseconds = 250'000'000;

// The service's own log in the machine data folder. Root writes it, and other users may reach
// that folder: a name they planted there (a link to a file of root's, a file of theirs, a second
// name of one) is refused, and the log goes to standard error, which the service manager keeps.
class ServiceLogFile {
public:
    ServiceLogFile() {
        const QString folder = DataRoots::machineDataFolder();
        QDir().mkpath(folder);
        QString whyNot;
        const int descriptor = OpenOwnFileForAppend(folder + QStringLiteral("/ZandrexService.log"), whyNot);
        if (descriptor < 0 || !FFile.open(descriptor, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle)) {
            if (descriptor >= 0)
                ::close(descriptor);
            FFile.open(stderr, QIODevice::WriteOnly);
            write(QStringLiteral("[ZandrexRemoteService] log file refused: ") + whyNot);
        }
    }
    // One line per call, whatever `line` holds: outside text in it cannot start a line of its own.
    void write(const QString& line) {
        std::lock_guard lock(FLock);
        const QString stamped = QDateTime::currentDateTime().toString(Qt::ISODateWithMs) + u' ' + line;
        FFile.write((LoggableText(stamped, kMaxLineChars) + u'\n').toUtf8());
        FFile.flush();
    }

private:
    static constexpr qsizetype kMaxLineChars = 4096;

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
