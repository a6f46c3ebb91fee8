// The program's main block with the start decision's routines replaced, for the start-up tests.
// ZR_PROBE_ROUTINES, "key=value" pairs joined by ";", says what the routines answer:
//   sessionuser=1|0      the session's user is known (default 1)
//   system=1|0           the process plays the system account (default 0)
//   elevate=started|refused|failed   the elevated start (refused: 1223; failed: error 2)
//   debugger=0|1         a debugger is attached
//   handover=none|found|error|found-wait|real   the wake-up of a running instance; found-wait prints
//                        "HANDOVER <pid>" and answers "found" after a line arrives on standard input;
//                        real keeps the program's own hand-over
//   update=none|started|throw        the console-ordered update
//   install=refused|installed        the service installation
//   needelevate=0|1      the automatic elevation is due
// Each routine prints "CALL <name>" when called; the installation also prints the description
// and organisation stored by then ("STORED <description>|<organisation>"). Once the window exists
// the probe prints "WINDOW visible=<0|1> width=<w> design=<GV_MainFormWidth>", then
// "PLACED <x> <y> <width> <height> minimum=<narrowest width of its layout>" (its frame on the
// screen), and ends its message loop, unless ZR_PROBE_STAY=1 keeps it running until a termination signal.
// ZR_PROBE_RESOURCES names a compiled resource bundle the probe carries as if built in (a partner's
// rebranding values, for one).
// ZR_PROBE_QUESTION=yes|no|timeout answers the program's next question dialog as a user would:
// the probe prints "QUESTION <title>|<text>" once the dialog shows, then clicks its confirm or its
// abort button, or (timeout) moves the program's clock 20 s on and leaves the dialog to close
// itself, printing "CLOCK +20s".

#include "foundation/db_user.h"
#include "foundation/global_vars.h"
#include "platform/clock.h"
#include "ui/main_block.h"
#include "ui/primary_form.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMap>
#include <QResource>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <stdexcept>
#include <string>
#include <thread>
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

// The system clock, moved on by the probe when a question is to time out.
class JumpingClock final : public IClock {
public:
    TimePoint now() const override { return std::chrono::steady_clock::now() + offset(); }
    QDateTime currentDateTime() const override {
        return QDateTime::currentDateTime().addMSecs(std::chrono::duration_cast<std::chrono::milliseconds>(offset()).count());
    }
    void sleepFor(std::chrono::milliseconds duration) override { std::this_thread::sleep_for(duration); }
    void jump(std::chrono::milliseconds step) { FOffset += step.count(); }

private:
    std::chrono::milliseconds offset() const { return std::chrono::milliseconds(FOffset.load()); }
    std::atomic<int64_t> FOffset{0};
};

JumpingClock& ProbeClock() {
    static JumpingClock clock;
    return clock;
}

// Watches for the program's question dialog and answers it once, from inside its modal loop.
void AnswerTheNextQuestion(const QString& answer) {
    if (answer.isEmpty())
        return;
    auto* timer = new QTimer(qApp);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        for (QWidget* form : QApplication::topLevelWidgets()) {
            if (!form->isVisible() || form->objectName() != QLatin1String("MessageForm"))
                continue;
            const auto* text = form->findChild<QLabel*>(QStringLiteral("MessageLabel"));
            Print(QStringLiteral("QUESTION ") + form->windowTitle() + QLatin1Char('|') + (text ? text->text() : QString()));
            timer->stop();
            timer->deleteLater();
            if (answer == QLatin1String("timeout")) {
                ProbeClock().jump(std::chrono::milliseconds(20001));
                Print(QStringLiteral("CLOCK +20s"));
                return;
            }
            const QString button = answer == QLatin1String("yes") ? QStringLiteral("OkButton") : QStringLiteral("btnAnnulla");
            if (auto* click = form->findChild<QAbstractButton*>(button))
                click->click();
            return;
        }
    });
    timer->start();
}

void Replace(StartDecisionFlags& flags, StartDecisionRoutines& routines) {
    const QMap<QString, QString> a = Answers();
    AnswerTheNextQuestion(qEnvironmentVariable("ZR_PROBE_QUESTION"));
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
    if (a.value(QStringLiteral("handover")) != QLatin1String("real")) {
        routines.WakeUpandStartRemoteSessionAsSystem = [handOver](bool& error) {
            return handOver("WakeUpandStartRemoteSessionAsSystem", error);
        };
        routines.WakeUpandStartRemoteSessionAsUser = [handOver](bool& error) {
            return handOver("WakeUpandStartRemoteSessionAsUser", error);
        };
    }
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
    const QRect frame = window.frameGeometry();
    Print(QStringLiteral("PLACED %1 %2 %3 %4 minimum=%5")
              .arg(frame.x())
              .arg(frame.y())
              .arg(frame.width())
              .arg(frame.height())
              .arg(window.minimumSizeHint().width()));
    if (qEnvironmentVariable("ZR_PROBE_STAY") != QLatin1String("1"))
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
}

}  // namespace

int main(int argc, char* argv[]) {
    if (!qEnvironmentVariable("ZR_PROBE_QUESTION").isEmpty())
        Clock::setClock(&ProbeClock());
    const QString resources = qEnvironmentVariable("ZR_PROBE_RESOURCES");
    if (!resources.isEmpty() && !QResource::registerResource(resources))
        Print(QStringLiteral("RESOURCES NOT REGISTERED ") + resources);
    GF_RunMainBlock(argc, argv, MainBlockSeams{&Replace, &WindowReady});
}
