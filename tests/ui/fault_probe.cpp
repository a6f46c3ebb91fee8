// The program as the exception-handler tests run it: a real application object of ours, the
// program's logs in the folder named by ZR_PROBE_LOGS ("program.log", "errors.log"), its switches
// read from its own command line, and one action: ZR_PROBE_ACTION, and in the copies it starts
// ZR_PROBE_COPY_ACTION:
//   button        a push button "BT_connetti" whose click handler throws "connection broke"
//   unnamed       the same from a push button without a name
//   nosender      the handler called without a sender ("nothing to blame")
//   aged-button   the button after a minute of the program's clock has passed since the start
//   restart       GF_RestartProgram without -CUIA
//   wait          runs until killed (two minutes at most)
// ZR_PROBE_NO_ERROR_LOG=1 leaves the last-error log out. Every copy first logs, forced,
// "probe started <pid> <arguments>".

#include "foundation/app_exception_handler.h"
#include "foundation/command_line_switches.h"
#include "foundation/global_vars.h"
#include "foundation/program_log.h"
#include "foundation/program_restart.h"
#include "foundation/txt_file_log.h"
#include "tests/support/manual_clock.h"
#include "ui/exception_reporting_application.h"

#include <QPushButton>
#include <QTimer>
#include <stdexcept>
#include <unistd.h>

namespace {

void OpenLogs() {
    const QString folder = qEnvironmentVariable("ZR_PROBE_LOGS") + QLatin1Char('/');
    GV_MainLog = new TTxtFileLog(folder + QStringLiteral("program"), QStringLiteral(".log"), false);
    if (qEnvironmentVariable("ZR_PROBE_NO_ERROR_LOG") != QLatin1String("1"))
        GV_ErrorLog = new TTxtFileLog(folder + QStringLiteral("errors"), QStringLiteral(".log"), false);
}

QPushButton* FaultyButton(const QString& name) {
    auto* button = new QPushButton(QStringLiteral("Connect"));
    button->setObjectName(name);
    QObject::connect(button, &QPushButton::clicked, [] { throw std::runtime_error("connection broke"); });
    return button;
}

void Act(const QString& action) {
    if (action == QLatin1String("button") || action == QLatin1String("unnamed")) {
        QPushButton* button = FaultyButton(action == QLatin1String("button") ? QStringLiteral("BT_connetti") : QString());
        QMetaObject::invokeMethod(button, &QPushButton::click, Qt::QueuedConnection);
    } else if (action == QLatin1String("aged-button")) {
        static ManualClock clock;
        GF_MarkProcessStart();
        clock.advance(kRestartLoopGuard + std::chrono::seconds(1));
        QMetaObject::invokeMethod(FaultyButton(QStringLiteral("BT_connetti")), &QPushButton::click, Qt::QueuedConnection);
    } else if (action == QLatin1String("nosender")) {
        QTimer::singleShot(0, [] { AppExceptionHandler(nullptr, QStringLiteral("nothing to blame")); });
    } else if (action == QLatin1String("restart")) {
        QTimer::singleShot(0, [] { GF_RestartProgram(false); });
    }
    QTimer::singleShot(120000, qApp, &QCoreApplication::quit);
}

}  // namespace

int main(int argc, char** argv) {
    ExceptionReportingApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    const QString self = arguments.takeFirst();
    GF_SetCommandLine(self, arguments);
    GF_ReadCommandLineSwitches();
    GV_PID = int32_t(::getpid());
    OpenLogs();
    GF_WriteLog(QStringLiteral("probe started %1 %2").arg(::getpid()).arg(arguments.join(QLatin1Char(' '))), true);
    const QString action = qEnvironmentVariable("ZR_PROBE_ACTION");
    // The copies this process starts inherit their own action.
    qputenv("ZR_PROBE_ACTION", qgetenv("ZR_PROBE_COPY_ACTION"));
    Act(action);
    return app.exec();
}
