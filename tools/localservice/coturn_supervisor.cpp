#include "tools/localservice/coturn_supervisor.h"

#include "platform/process_spawner.h"

#include <QDir>
#include <QSaveFile>
#include <QTcpServer>
#include <QUdpSocket>
#include <csignal>
#include <cstdio>
#include <sys/stat.h>

namespace {

constexpr std::chrono::milliseconds kFirstRestartPause{500};
constexpr std::chrono::milliseconds kLongestRestartPause = std::chrono::seconds(30);
// A relay that ran this long before it ended counts as healthy: the pause starts over.
constexpr auto kHealthyRun = std::chrono::minutes(1);

QByteArray Configuration(const CoturnSettings& settings) {
    const QByteArray address = settings.listenAddress.toString().toUtf8();
    const QString folder = QDir(settings.folder).absolutePath();
    QByteArray text;
    text += "listening-ip=" + address + "\n";
    text += "listening-port=" + QByteArray::number(settings.port) + "\n";
    text += "relay-ip=" + address + "\n";
    text += "realm=" + settings.realm.toUtf8() + "\n";
    text += "use-auth-secret\n";
    text += "static-auth-secret=" + settings.secret + "\n";
    text += "fingerprint\n";
    // Relayed traffic only between installations: no TLS/DTLS listeners of its own, no
    // administration console, no multicast peers.
    text += "no-tls\nno-dtls\nno-cli\nno-multicast-peers\n";
    text += "pidfile=" + QFile::encodeName(QDir(folder).filePath(QStringLiteral("turnserver.pid"))) + "\n";
    text += "log-file=" + QFile::encodeName(QDir(folder).filePath(QStringLiteral("turnserver.log"))) + "\n";
    text += "simple-log\n";
    return text;
}

// The relay keeps retrying a TCP bind that fails and then answers nothing, not even on UDP, while
// it looks alive: a taken port is told at start instead. Empty when both are free.
QString TakenRelayTransports(const QHostAddress& address, quint16 port) {
    QStringList taken;
    QUdpSocket udp;
    if (!udp.bind(address, port))
        taken << QStringLiteral("UDP");
    QTcpServer tcp;
    if (!tcp.listen(address, port))
        taken << QStringLiteral("TCP");
    return taken.join(QStringLiteral(" and "));
}

}  // namespace

CoturnSupervisor::CoturnSupervisor(CoturnSettings settings, QObject* parent)
    : QObject(parent), FSettings(std::move(settings)), FWatch(this) {
    connect(&FWatch, &QTimer::timeout, this, &CoturnSupervisor::watch);
}

CoturnSupervisor::~CoturnSupervisor() { stop(); }

bool CoturnSupervisor::start(QString& error) {
    if (const QString taken = TakenRelayTransports(FSettings.listenAddress, FSettings.port); !taken.isEmpty()) {
        error = QStringLiteral("the relay's port %1:%2 is in use (%3); choose another with --relay")
                    .arg(FSettings.listenAddress.toString())
                    .arg(FSettings.port)
                    .arg(taken);
        return false;
    }
    const QString path = QDir(FSettings.folder).filePath(QStringLiteral("turnserver.conf"));
    const QByteArray configuration = Configuration(FSettings);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || ::fchmod(file.handle(), 0600) != 0 ||
        file.write(configuration) != configuration.size() || !file.commit()) {
        error = QStringLiteral("cannot write the relay's configuration %1").arg(path);
        return false;
    }
    if (!launch(error))
        return false;
    FWatch.start(std::chrono::milliseconds(250));
    return true;
}

bool CoturnSupervisor::launch(QString& error) {
    ProcessSpawner* spawner = ProcessSpawner::instance();
    if (!spawner) {
        error = QStringLiteral("cannot start child processes");
        return false;
    }
    const ChildStarted started = spawner->start(
        {.program = FSettings.program,
         .arguments = {QStringLiteral("-c"), QDir(FSettings.folder).filePath(QStringLiteral("turnserver.conf")),
                       QStringLiteral("--no-stdout-log")},
         .dieWithProgram = true,
         .nullStandardStreams = true});
    FProcessId = started.processId;
    FStartedAt = std::chrono::steady_clock::now();
    if (FProcessId == 0)
        error = QStringLiteral("cannot start the relay %1 (error %2)").arg(FSettings.program).arg(started.error);
    return FProcessId != 0;
}

// A relay that ended is started again after a pause, doubled at each failure in a row up to a
// limit, so a relay that cannot run costs a start every half minute, not a busy loop.
void CoturnSupervisor::watch() {
    ProcessSpawner* spawner = ProcessSpawner::instance();
    if (!spawner || FProcessId == 0 || !spawner->exitCode(FProcessId))
        return;
    FProcessId = 0;
    FWatch.stop();
    if (std::chrono::steady_clock::now() - FStartedAt >= kHealthyRun)
        FRestartPause = kFirstRestartPause;
    std::fprintf(stderr, "the relay ended; started again in %lld ms\n", static_cast<long long>(FRestartPause.count()));
    QTimer::singleShot(FRestartPause, this, [this] {
        QString error;
        if (!launch(error))
            std::fprintf(stderr, "%s\n", qPrintable(error));
        FWatch.start();
    });
    FRestartPause = std::min(FRestartPause * 2, kLongestRestartPause);
}

void CoturnSupervisor::stop() {
    FWatch.stop();
    if (FProcessId == 0)
        return;
    ::kill(pid_t(FProcessId), SIGTERM);
    if (ProcessSpawner* spawner = ProcessSpawner::instance(); spawner && !spawner->waitForExit(FProcessId, std::chrono::seconds(5))) {
        ::kill(pid_t(FProcessId), SIGKILL);
        spawner->waitForExit(FProcessId, std::chrono::seconds(5));
    }
    FProcessId = 0;
}
