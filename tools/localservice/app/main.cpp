// The local service as a program: for the demo, for "make run" and for tests in other processes.
//   ZandrexLocalService [--port N] [--state FILE] [--ca-file FILE] [--sconf-folder DIR]
//                       [--accounts FILE]
// Prints the port on a line of its own once it listens; stops on SIGTERM or SIGINT.

#include "tools/localservice/local_service_core.h"
#include "tools/localservice/sconf_writer.h"
#include "tools/localservice/shifted_clock.h"
#include "tools/localservice/test_hook_routes.h"

#include <QCommandLineParser>
#include <QFile>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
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

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1 (0: any free)."),
                                  QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption state(QStringLiteral("state"), QStringLiteral("File that keeps the identifiers."),
                                   QStringLiteral("file"));
    const QCommandLineOption caFile(QStringLiteral("ca-file"), QStringLiteral("Where to write the CA file."),
                                    QStringLiteral("file"));
    const QCommandLineOption sconf(QStringLiteral("sconf-folder"), QStringLiteral("Folder to write SConf.ini into."),
                                   QStringLiteral("folder"));
    const QCommandLineOption accounts(QStringLiteral("accounts"),
                                      QStringLiteral("JSON file of the web API's accounts: {\"accounts\":[...]}."),
                                      QStringLiteral("file"));
    parser.addOptions({port, state, caFile, sconf, accounts});
    parser.process(app);

    bool portOk = false;
    const uint portNumber = parser.value(port).toUInt(&portOk);
    if (!portOk || portNumber > 65535) {
        std::fprintf(stderr, "invalid port\n");
        return 2;
    }
    std::vector<ServiceAccount> fixtureAccounts;
    if (parser.isSet(accounts)) {
        QFile file(parser.value(accounts));
        std::optional<std::vector<ServiceAccount>> read;
        if (file.open(QIODevice::ReadOnly) && file.size() <= kMaxAccountsFileBytes)
            read = ParseAccountsFixture(file.readAll());
        if (!read) {
            std::fprintf(stderr, "invalid accounts file\n");
            return 2;
        }
        fixtureAccounts = std::move(*read);
    }
    ShiftedClock clock;
    Clock::setClock(&clock);
    QuitOnTermination(app);

    ServiceJournal journal;
    LocalServiceOptions options{.port = quint16(portNumber), .caFilePath = parser.value(caFile),
                                .stateFilePath = parser.value(state),
                                .accounts = std::move(fixtureAccounts)};
    int exitCode = 0;
    {
        LocalServiceCore core(options, journal);
        AddTestHookRoutes(core, clock, [&app] { app.quit(); });
        QString error;
        if (!core.start(error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            exitCode = 1;
        } else if (parser.isSet(sconf) &&
                   !WriteSConf(parser.value(sconf), {core.port(), options.signallingPath, core.caFilePath()})) {
            std::fprintf(stderr, "cannot write SConf.ini\n");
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
