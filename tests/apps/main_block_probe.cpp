// The program's main block with the start decision's routines replaced, for the start-up tests.
// ZR_PROBE_ROUTINES, "key=value" pairs joined by ";", says what the routines answer:
//   sessionuser=1|0      the session's user is known (default 1)
//   system=1|0           the process plays the system account (default 0)
//   elevate=started|refused|failed   the elevated start (refused: 1223; failed: error 2)
//   debugger=0|1         a debugger is attached
//   handover=none|found|error|found-wait   the wake-up of a running instance; found-wait prints
//                        "HANDOVER <pid>" and answers "found" after a line arrives on standard input
//   update=none|started|throw        the console-ordered update
//   install=refused|installed        the service installation
//   needelevate=0|1      the automatic elevation is due
// Each routine prints "CALL <name>" when called; the installation also prints the description
// and organisation stored by then ("STORED <description>|<organisation>"). Once the window exists
// the probe prints "WINDOW visible=<0|1> width=<w> design=<GV_MainFormWidth>" and ends its message
// loop, unless ZR_PROBE_STAY=1 keeps it running until a termination signal.
// ZR_PROBE_RESOURCES names a compiled resource bundle the probe carries as if built in (a partner's
// rebranding values, for one).

#include "foundation/db_user.h"
#include "foundation/global_vars.h"
#include "ui/main_block.h"
#include "ui/primary_form.h"

#include <QCoreApplication>
#include <QMap>
#include <QResource>
#include <QTimer>
#include <cstdio>
#include <iostream>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

QMap<QString, QString> Answers() {
    QMap<QString, QString> answers;
    for (const QString& pair : qEnvironmentVariable("ZR_PROBE_ROUTINES").split(QLatin1Char(';'), Qt::SkipEmptyParts))
        answers.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
    return answers;
}

void Print(const QString& line) {
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

bool Called(const char* name) {
    Print(QStringLiteral("CALL ") + QLatin1String(name));
    return true;
}

void Replace(StartDecisionFlags& flags, StartDecisionRoutines& routines) {
    const QMap<QString, QString> a = Answers();
    flags.SessionUserFound = a.value(QStringLiteral("sessionuser"), QStringLiteral("1")) == QLatin1String("1");
    flags.IsRunningAsSystem = a.value(QStringLiteral("system")) == QLatin1String("1");
    routines.EelevateApplication = [a](uint32_t& error) {
        Called("EelevateApplication");
        const QString answer = a.value(QStringLiteral("elevate"), QStringLiteral("failed"));
        error = answer == QLatin1String("started") ? 0 : answer == QLatin1String("refused") ? 1223 : 2;
        return answer == QLatin1String("started");
    };
    routines.IsDebuggerRunning = [a] { return a.value(QStringLiteral("debugger")) == QLatin1String("1"); };
    const auto handOver = [a](const char* name, bool& error) {
        Called(name);
        const QString answer = a.value(QStringLiteral("handover"), QStringLiteral("none"));
        error = answer == QLatin1String("error");
        if (answer == QLatin1String("found-wait")) {
            Print(QStringLiteral("HANDOVER %1").arg(::getpid()));
            std::string line;
            std::getline(std::cin, line);
        }
        return answer.startsWith(QLatin1String("found"));
    };
    routines.WakeUpandStartRemoteSessionAsSystem = [handOver](bool& error) {
        return handOver("WakeUpandStartRemoteSessionAsSystem", error);
    };
    routines.WakeUpandStartRemoteSessionAsUser = [handOver](bool& error) {
        return handOver("WakeUpandStartRemoteSessionAsUser", error);
    };
    routines.AutoUpdateFromConsole = [a] {
        Called("AutoUpdateFromConsole");
        if (a.value(QStringLiteral("update")) == QLatin1String("throw"))
            throw std::runtime_error("no updater");
        return a.value(QStringLiteral("update")) == QLatin1String("started");
    };
    routines.IstallZandrexService = [a] {
        Called("IstallZandrexService");
        TDBUser* user = GV_UserDB.load();
        Print(QStringLiteral("STORED ") + (user ? user->GetConfigValueS(QStringLiteral("ComputerDescr")) : QString()) +
              QLatin1Char('|') + (user ? user->GetConfigValueS(QStringLiteral("CompanyNameOrganization")) : QString()));
        return a.value(QStringLiteral("install")) == QLatin1String("installed");
    };
    routines.NeedToElevateApplication = [a] { return a.value(QStringLiteral("needelevate")) == QLatin1String("1"); };
}

void WindowReady(TPrimaryForm& window) {
    Print(QStringLiteral("WINDOW visible=%1 width=%2 design=%3")
              .arg(int(window.isVisible()))
              .arg(window.width())
              .arg(GV_MainFormWidth.load()));
    if (qEnvironmentVariable("ZR_PROBE_STAY") != QLatin1String("1"))
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
}

}  // namespace

int main(int argc, char* argv[]) {
    const QString resources = qEnvironmentVariable("ZR_PROBE_RESOURCES");
    if (!resources.isEmpty() && !QResource::registerResource(resources))
        Print(QStringLiteral("RESOURCES NOT REGISTERED ") + resources);
    GF_RunMainBlock(argc, argv, MainBlockSeams{&Replace, &WindowReady});
}
