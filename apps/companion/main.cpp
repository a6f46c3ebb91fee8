// A stand-in for the companion programs: one executable that plays the file viewer, the inbox,
// the chat, the print preview, the pipe bridge, the printer program or the desktop-viewer end,
// chosen by the folder it was started from or by "--role=". What it does beyond its role's
// messages comes from a script (see companion_script.h) and its environment:
//   ZR_COMPANION_SCRIPT_<WORD>, else ZR_COMPANION_SCRIPT   the script's text
//   ZR_COMPANION_SCRIPT_FILE                               else a file holding it
//   ZR_COMPANION_RECORDS                                   where its records go (companion_records.h)
//   ZR_COMPANION_DROP_FOLDER                               the bridge's drop folder (else the desktop)
//   ZR_COMPANION_OPEN_URLS=1                               the bridge opens OPENURL addresses
//   ZR_COMPANION_RECEIPT_WAIT_MS                           the printer program's wait for each RECIVED

#include "apps/companion/companion_command_line.h"
#include "apps/companion/companion_records.h"
#include "apps/companion/companion_runner.h"
#include "apps/companion/companion_script.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcessEnvironment>
#include <csignal>
#include <unistd.h>

namespace {

QString scriptText(const QProcessEnvironment& environment, const QString& word) {
    const QString roleVariable = QStringLiteral("ZR_COMPANION_SCRIPT_") + word;
    if (environment.contains(roleVariable))
        return environment.value(roleVariable);
    if (environment.contains(QStringLiteral("ZR_COMPANION_SCRIPT")))
        return environment.value(QStringLiteral("ZR_COMPANION_SCRIPT"));
    QFile file(environment.value(QStringLiteral("ZR_COMPANION_SCRIPT_FILE")));
    if (!file.fileName().isEmpty() && file.open(QIODevice::ReadOnly))
        return QString::fromUtf8(file.readAll());
    return {};
}

QStringList argumentVector(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

void onStopSignal(int) { CompanionRunner::requestStop(); }

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    std::signal(SIGTERM, onStopSignal);
    std::signal(SIGINT, onStopSignal);
    std::signal(SIGPIPE, SIG_IGN);

    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    CompanionCommandLine commandLine = CompanionCommandLines::parse(argumentVector(argc, argv));
    if (!commandLine.role && !commandLine.printFile.isEmpty())
        commandLine.role = CompanionRole::Printer;  // the printer program is run by hand with --pid and --file
    const QString word = commandLine.role ? CompanionRoles::word(*commandLine.role) : QStringLiteral("UNKNOWN");
    CompanionRecords records(environment.value(QLatin1String(kCompanionRecordsVariable)), word, ::getpid());
    records.writeArguments(commandLine.arguments);
    if (!commandLine.role) {
        records.log(QStringLiteral("[companion] no role: start it from a companion folder or give --role="));
        return 2;
    }
    CompanionRunner runner(std::move(commandLine), CompanionScripts::parse(scriptText(environment, word)), records,
                           environment);
    return runner.run();
}
