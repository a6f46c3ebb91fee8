// The server as a program: deployed by a person for their computers, and for the demo, for
// "make run" and for tests in other processes.
//   ZandrexLocalService [--listen ADDRESS:PORT | --port N] [--data FOLDER] [--name NAME]...
//                       [--write-client-config FOLDER] [--state FILE] [--ca-file FILE]
//                       [--relay ADDRESS:PORT | --turn HOST:PORT --turn-secret FILE]
//                       [--sconf-folder DIR] [--accounts FILE] [--test-hooks]
// Prints the port on a line of its own once it listens; stops on SIGTERM or SIGINT.

#include "tools/localservice/coturn_supervisor.h"
#include "tools/localservice/epoll_event_dispatcher.h"
#include "tools/localservice/kept_secret.h"
#include "tools/localservice/local_service_core.h"
#include "tools/localservice/sconf_writer.h"
#include "platform/shifted_clock.h"
#include "tools/localservice/test_hook_routes.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

constexpr qint64 kMaxAccountsFileBytes = 16 << 20;

// Turns SIGTERM and SIGINT into an orderly quit of the event loop.
void QuitOnTermination(QCoreApplication& app) {
    sigset_t terminating;
    sigemptyset(&terminating);
    sigaddset(&terminating, SIGTERM);
    sigaddset(&terminating, SIGINT);
    sigprocmask(SIG_BLOCK, &terminating, nullptr);
    const int descriptor = signalfd(-1, &terminating, SFD_CLOEXEC);
    auto* notifier = new QSocketNotifier(descriptor, QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app, descriptor] {
        signalfd_siginfo info;
        if (read(descriptor, &info, sizeof info) > 0)
            app.quit();
    });
}

// Every connected computer holds a descriptor: the soft limit (often 1024) goes up to what the
// system allows this process.
void RaiseDescriptorLimit() {
    rlimit descriptors{};
    if (getrlimit(RLIMIT_NOFILE, &descriptors) != 0 || descriptors.rlim_cur >= descriptors.rlim_max)
        return;
    descriptors.rlim_cur = descriptors.rlim_max;
    setrlimit(RLIMIT_NOFILE, &descriptors);
}

// "ADDRESS:PORT", "[IPv6]:PORT" or ":PORT" (every address).
bool ParseListen(const QString& text, QHostAddress& address, quint16& port) {
    const qsizetype colon = text.lastIndexOf(u':');
    if (colon < 0)
        return false;
    QString host = text.left(colon);
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
    bool portOk = false;
    const uint number = text.mid(colon + 1).toUInt(&portOk);
    if (!portOk || number > 65535)
        return false;
    address = host.isEmpty() ? QHostAddress(QHostAddress::Any) : QHostAddress(host);
    port = quint16(number);
    return !address.isNull();
}

// "HOST:PORT" or "[IPv6]:PORT", with an optional "turn:" before it.
bool ParseHostAndPort(QString text, QString& host, quint16& port) {
    if (text.startsWith(QStringLiteral("turn:")))
        text = text.mid(5);
    const qsizetype colon = text.lastIndexOf(u':');
    if (colon <= 0)
        return false;
    host = text.left(colon);
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
    bool portOk = false;
    const uint number = text.mid(colon + 1).toUInt(&portOk);
    port = quint16(number);
    return portOk && number > 0 && number <= 65535 && !host.isEmpty();
}

// The host installations are told to reach: the first name given, else the listening address
// when it is one address, else 127.0.0.1.
QString ClientHost(const LocalServiceOptions& options) {
    if (!options.serverNames.isEmpty())
        return options.serverNames.first();
    const QHostAddress& address = options.listenAddress;
    if (address == QHostAddress::Any || address == QHostAddress::AnyIPv4 || address == QHostAddress::AnyIPv6)
        return QStringLiteral("127.0.0.1");
    return address.toString();
}

// "SConf.ini" and the CA file beside it, named by a path relative to the program's folder, so
// that the folder's content can be copied beside any installation's program.
// With the test hooks on, the content site is this service, at the host the programs reach it
// by: the pages the pop-ups show are its overridden answers.
QString TestContentSite(const QString& host, const LocalServiceCore& core) {
    return QStringLiteral("https://%1:%2/").arg(host).arg(core.port());
}

bool WriteClientConfig(const QString& folder, const LocalServiceOptions& options, const LocalServiceCore& core,
                       bool testHooks) {
    const QString caName = QStringLiteral("zandrex-ca.pem");
    const QString caPath = QDir(folder).filePath(caName);
    QFile::remove(caPath);
    const QString host = ClientHost(options);
    return QDir().mkpath(folder) && QFile::copy(core.caFilePath(), caPath) &&
           QFile::setPermissions(caPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther) &&
           WriteSConf(folder, {host, core.port(), options.signallingPath, caName,
                               testHooks ? TestContentSite(host, core) : QString()});
}

}  // namespace

int main(int argc, char** argv) {
    // Every connected computer holds a socket on this thread: a pass of the loop must not walk them all.
    QCoreApplication::setEventDispatcher(new EpollEventDispatcher);
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1 (0: any free)."),
                                  QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption listen(QStringLiteral("listen"),
                                    QStringLiteral("Address and port to listen on (\":443\": every address)."),
                                    QStringLiteral("address:port"));
    const QCommandLineOption data(QStringLiteral("data"),
                                  QStringLiteral("Folder that keeps the server's TLS identity across restarts."),
                                  QStringLiteral("folder"));
    const QCommandLineOption name(QStringLiteral("name"),
                                  QStringLiteral("Address or host name installations reach the server by (repeat)."),
                                  QStringLiteral("name"));
    const QCommandLineOption clientConfig(QStringLiteral("write-client-config"),
                                          QStringLiteral("Folder to write SConf.ini and the CA file into, for "
                                                         "installations to put beside their program."),
                                          QStringLiteral("folder"));
    const QCommandLineOption relayOption(
        QStringLiteral("relay"),
        QStringLiteral("Run the relay (coturn) on this address and port, its secret kept in the data folder."),
        QStringLiteral("address:port"));
    const QCommandLineOption turn(QStringLiteral("turn"),
                                  QStringLiteral("A relay (coturn) already running, as installations reach it."),
                                  QStringLiteral("host:port"));
    const QCommandLineOption turnSecret(QStringLiteral("turn-secret"),
                                        QStringLiteral("File holding the static-auth-secret of the --turn relay."),
                                        QStringLiteral("file"));
    const QCommandLineOption hooks(QStringLiteral("test-hooks"),
                                   QStringLiteral("Serve the test hooks under /_test/ (tests and the demo only)."));
    const QCommandLineOption state(QStringLiteral("state"), QStringLiteral("File that keeps the identifiers."),
                                   QStringLiteral("file"));
    const QCommandLineOption caFile(QStringLiteral("ca-file"), QStringLiteral("Where to write the CA file."),
                                    QStringLiteral("file"));
    const QCommandLineOption sconf(QStringLiteral("sconf-folder"), QStringLiteral("Folder to write SConf.ini into."),
                                   QStringLiteral("folder"));
    const QCommandLineOption accounts(QStringLiteral("accounts"),
                                      QStringLiteral("JSON file of the web API's accounts: {\"accounts\":[...]}."),
                                      QStringLiteral("file"));
    parser.addOptions({port, listen, data, name, clientConfig, relayOption, turn, turnSecret, state, caFile, sconf,
                       accounts, hooks});
    parser.process(app);

    LocalServiceOptions options{.caFilePath = parser.value(caFile), .stateFilePath = parser.value(state),
                                .dataFolder = parser.value(data), .serverNames = parser.values(name)};
    bool portOk = false;
    const uint portNumber = parser.value(port).toUInt(&portOk);
    if (!portOk || portNumber > 65535) {
        std::fprintf(stderr, "invalid port\n");
        return 2;
    }
    options.port = quint16(portNumber);
    if (parser.isSet(listen) && !ParseListen(parser.value(listen), options.listenAddress, options.port)) {
        std::fprintf(stderr, "invalid --listen: ADDRESS:PORT expected\n");
        return 2;
    }
    if (!options.dataFolder.isEmpty() && !QDir().mkpath(options.dataFolder)) {
        std::fprintf(stderr, "cannot make the data folder %s\n", qPrintable(options.dataFolder));
        return 1;
    }
    if (!options.dataFolder.isEmpty())
        QFile::setPermissions(options.dataFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    std::optional<CoturnSettings> coturn;
    if (parser.isSet(relayOption)) {
        QHostAddress address;
        quint16 relayPort = 0;
        if (!ParseListen(parser.value(relayOption), address, relayPort) || relayPort == 0 ||
            options.dataFolder.isEmpty()) {
            std::fprintf(stderr, "invalid --relay: ADDRESS:PORT expected, with --data\n");
            return 2;
        }
        const std::optional<QByteArray> secret = KeptSecret(QDir(options.dataFolder).filePath("relay-secret"));
        if (!secret) {
            std::fprintf(stderr, "cannot read or make the relay secret\n");
            return 1;
        }
        coturn = CoturnSettings{.folder = options.dataFolder, .listenAddress = address, .port = relayPort,
                                .secret = *secret};
        const bool everywhere = address == QHostAddress::Any || address == QHostAddress::AnyIPv6;
        options.relay = RelayServer{.host = options.serverNames.value(0, everywhere ? QStringLiteral("127.0.0.1")
                                                                                    : address.toString()),
                                    .port = relayPort, .secret = *secret};
    } else if (parser.isSet(turn)) {
        RelayServer relay;
        QFile secretFile(parser.value(turnSecret));
        if (!ParseHostAndPort(parser.value(turn), relay.host, relay.port) || !secretFile.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "invalid --turn: HOST:PORT expected, with a readable --turn-secret file\n");
            return 2;
        }
        relay.secret = secretFile.read(4096).trimmed();
        if (relay.secret.isEmpty()) {
            std::fprintf(stderr, "the --turn-secret file is empty\n");
            return 2;
        }
        options.relay = relay;
    }
    if (parser.isSet(accounts)) {
        QFile file(parser.value(accounts));
        std::optional<std::vector<ServiceAccount>> read;
        if (file.open(QIODevice::ReadOnly) && file.size() <= kMaxAccountsFileBytes)
            read = ParseAccountsFixture(file.readAll());
        if (!read) {
            std::fprintf(stderr, "invalid accounts file\n");
            return 2;
        }
        options.accounts = std::move(*read);
    }
    RaiseDescriptorLimit();
    ShiftedClock clock;
    Clock::setClock(&clock);
    QuitOnTermination(app);

    // Only the test hooks read the journal.
    ServiceJournal journal(parser.isSet(hooks));
    int exitCode = 0;
    {
        LocalServiceCore core(options, journal);
        // Never in a deployed server: they read every frame and bend every answer.
        if (parser.isSet(hooks))
            AddTestHookRoutes(core, clock, [&app] { app.quit(); });
        QString error;
        std::unique_ptr<CoturnSupervisor> relay;
        if (coturn)
            relay = std::make_unique<CoturnSupervisor>(*coturn);
        if (relay && !relay->start(error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            exitCode = 1;
        } else if (!core.start(error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            exitCode = 1;
        } else if (parser.isSet(sconf) &&
                   !WriteSConf(parser.value(sconf), {.port = core.port(), .signallingPath = options.signallingPath,
                                                     .caFilePath = core.caFilePath(),
                                                     .contentSiteUrl = parser.isSet(hooks) ? TestContentSite(QStringLiteral("127.0.0.1"), core) : QString()})) {
            std::fprintf(stderr, "cannot write SConf.ini\n");
            exitCode = 1;
        } else if (parser.isSet(clientConfig) && !WriteClientConfig(parser.value(clientConfig), options, core, parser.isSet(hooks))) {
            std::fprintf(stderr, "cannot write the client configuration into %s\n",
                         qPrintable(parser.value(clientConfig)));
            exitCode = 1;
        } else {
            std::printf("%u\n", unsigned(core.port()));
            std::fflush(stdout);
            exitCode = app.exec();
        }
    }
    Clock::setClock(nullptr);
    return exitCode;
}
