// The window's service work under a data root of the test's own, with the local supervisor as
// the service manager: the questions (and their 10-s time-out on the program's clock), the
// elevated copy that gets the password on its standard input, the real service stand-in installed
// and started, a service that cannot start, and the removal with and without the service's ACTDONE.

#include "foundation/global_vars.h"
#include "foundation/service_installation.h"
#include "foundation/service_utils.h"
#include "foundation/system_folders.h"
#include "platform/last_error.h"
#include "platform/pipe_server.h"
#include "tests/support/fake_elevation_broker.h"
#include "tests/support/file_helpers.h"
#include "tests/support/manual_clock.h"
#include "tests/support/poll_until.h"
#include "tests/support/program_log_capture.h"
#include "tests/support/recording_server_hooks.h"
#include "tests/support/recording_ui_hooks.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/service_test_folder.h"
#include "tests/support/xvfb_display.h"
#include "tests/ui/dialog_test_support.h"
#include "ui/kit/toggle_switch.h"
#include "ui/service/zandrex_service_control.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QMutex>
#include <QRegularExpression>
#include <csignal>
#include <thread>

using namespace std::chrono_literals;

namespace {

const QString kPassword = QStringLiteral("unattended-9");

bool CopyExecutable(const QString& from, const QString& to) {
    QFile::remove(to);
    return QFile::copy(from, to) &&
           QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                         QFileDevice::ReadOther | QFileDevice::ExeOther);
}

int WaitedForTheService(const QString& log) {
    const QRegularExpressionMatch waited = QRegularExpression(QStringLiteral("Service close all remote in (\\d+)ms")).match(log);
    return waited.hasMatch() ? waited.captured(1).toInt() : -1;
}

const QString kDisconnectToInstall = QStringLiteral("DisconnectFromGateway(%1)").arg(int(CT_TReasonsToDisconnect::toIstallService));

class ZandrexServiceControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        ProgramFolder = Folder.root() + QStringLiteral("/build");
        for (const QString& folder : {ProgramFolder, Folder.root() + QStringLiteral("/machine"), Folder.root() + QStringLiteral("/opt")})
            ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(CopyExecutable(TestProgram("zr_service_program_probe"), ProgramFolder + QStringLiteral("/ZandrexRemote")));
        ASSERT_TRUE(CopyExecutable(qEnvironmentVariable("ZR_BUILD_BIN") + QStringLiteral("/ZandrexRemoteService"),
                                   ProgramFolder + QStringLiteral("/ZandrexRemoteService")));
        GV_AppFileName = ProgramFolder + QStringLiteral("/ZandrexRemote");
        GV_ProgramDataFolder = Folder.root() + QStringLiteral("/machine/");
        GV_ServiceExeName = QStringLiteral("ZandrexRemoteService");
        GV_PID = int32_t(::getpid());
        GV_HostPassword = kPassword;
        GV_AppTerminating = false;
        GV_DebugMode = true;  // the waits' log lines are debug lines
        Reports = Folder.reportFolder();
        Switch.setChecked(true);
    }
    void TearDown() override {
        ServiceManager::current().stop(QLatin1String(kZandrexServiceName));
        // The programs the service started, and the service itself, ended by their ids.
        for (const QString& name : QDir(Reports).entryList(QDir::Files))
            EndIfOurs(name.toUInt());
        if (const auto record = Folder.record(QLatin1String(kZandrexServiceName)))
            EndIfOurs(record->processId);
        GV_AppTerminating = false;
        GV_MultiUser = false;
        GV_StartedAsService = false;
        GV_ProgramDataFolder = QString();
        GV_ProgramFilesPath = QString();
        GV_AppFileName = QString();
        GV_HostPassword = QString();
        GV_DebugMode = false;
    }
    void EndIfOurs(uint32_t processId) {
        const std::optional<ProcessEntry> process = ReadProcess(processId);
        if (processId == 0 || !process)
            return;
        if (!process->zombie && process->fullPath.startsWith(Folder.root()))
            ::kill(pid_t(processId), SIGKILL);
        ::waitpid(pid_t(processId), nullptr, 0);
    }

    // The parts a test records; questions answered from Answers in order (No once they run out).
    ServiceControlParts RecordingParts() {
        return {.ask = [this](const QString& title, const QString& text, int delayMs) {
                    Questions << title + QStringLiteral(" | ") + text + QStringLiteral(" | %1").arg(delayMs);
                    return !Answers.isEmpty() && Answers.takeFirst();
                },
                .showError = [this](const QString& title, const QString& text) { Shown << title + QStringLiteral(": ") + text; },
                .showWarning = [this](const QString& title, const QString& text, const QStringList& arguments) {
                    Shown << title + QStringLiteral(": ") + text + QStringLiteral(" [") + arguments.join(u',') + u']';
                },
                .disconnectFromGateway = [this](CT_TReasonsToDisconnect reason) {
                    Window << QStringLiteral("DisconnectFromGateway(%1)").arg(int(reason));
                    return true;
                },
                .reconnectSignalling = [this] { Window << QStringLiteral("reconnect"); },
                .busyBar = [this](bool shown) { Window << (shown ? QStringLiteral("busy") : QStringLiteral("idle")); },
                .bringToFront = [this] { Window << QStringLiteral("front"); },
                .restartProgram = [this] { Window << QStringLiteral("restart"); },
                .terminate = [this] { Window << QStringLiteral("terminate"); },
                .closePipeBridge = [this] { Window << QStringLiteral("closePipe"); },
                .isElevated = [this] { return Elevated; },
                .broker = &Broker};
    }

    QString serviceLog() const { return QString::fromUtf8(ReadWholeFile(Folder.root() + QStringLiteral("/machine/ZandrexService.log"))); }

    ServiceTestFolder Folder;
    RecordingServerHooks Server;
    RecordingUiHooks Ui;
    FakeElevationBroker Broker;
    ProgramLogCapture Log;
    ToggleSwitch Switch;
    QString ProgramFolder;
    QString Reports;  // where the program the service starts reports
    bool Elevated = true;
    QList<bool> Answers;
    QStringList Questions;
    QStringList Shown;
    QStringList Window;
};

TEST_F(ZandrexServiceControlTest, RefusingAnyQuestionInstallsNothing) {
    struct Case {
        const char* what;
        QString stored;       // the unattended password already stored
        QList<bool> answers;  // to the questions in order
        QString chosen;       // typed in the custom-password dialog
        QString caller;
        int questions;
        QString storedAfter;
        bool switchOn;        // afterwards
    };
    const Case cases[] = {
        {"no password, the user declines to set one", {}, {false}, QStringLiteral("never"), {}, 1, {}, false},
        {"no password, the dialog is cancelled", {}, {true}, {}, {}, 1, {}, false},
        {"a password, the closing question declined", kPassword, {false}, {}, {}, 1, kPassword, false},
        {"a new password, then the closing question declined", {}, {true, false}, QStringLiteral("chosen-1"), {}, 2,
         QStringLiteral("chosen-1"), false},
        {"a named caller keeps its switch", kPassword, {false}, {}, QStringLiteral("caller"), 1, kPassword, true},
        {"elevation declined", kPassword, {true, false}, {}, {}, 2, kPassword, false},
    };
    Elevated = false;
    for (const Case& c : cases) {
        Server.StoredPassword = c.stored;
        Ui.ChosenPassword = c.chosen;
        Answers = c.answers;
        Questions.clear();
        Switch.setChecked(true);
        ZandrexServiceControl control(nullptr, &Switch, RecordingParts());
        control.InstallaAvviaServizio(true, c.caller);
        EXPECT_EQ(Questions.size(), c.questions) << c.what << "\n" << Questions.join('\n').toStdString();
        EXPECT_FALSE(SU_ZandrexServiceExists()) << c.what;
        EXPECT_TRUE(Broker.requests.isEmpty()) << c.what;
        EXPECT_EQ(Switch.isChecked(), c.switchOn) << c.what;
        EXPECT_FALSE(GV_AppTerminating) << c.what;
        EXPECT_EQ(Server.StoredPassword, c.storedAfter) << c.what;
    }
    ASSERT_EQ(Questions.size(), 2);
    EXPECT_EQ(Questions.back(), "Notice | The program does not have sufficient privileges to perform this operation. Install "
                                "the service as an administrator? | 0");
}

TEST_F(ZandrexServiceControlTest, EachServiceQuestionClosesItselfAsNoAfterTenSeconds) {
    ManualClock clock;
    for (const QString& stored : {QString(), kPassword}) {
        Server.StoredPassword = stored;
        Switch.setChecked(true);
        ServiceControlParts parts = RecordingParts();
        parts.ask = {};  // the real question, on the program's clock
        ZandrexServiceControl control(nullptr, &Switch, parts);
        bool seen = false;
        bool stillOpenAtNineSeconds = false;
        dialog_test::onDialog(QStringLiteral("MessageForm"), [&](QWidget*) {
            seen = true;
            clock.advance(9s);
            dialog_test::pumpFor(100);
            stillOpenAtNineSeconds = dialog_test::shownForm(QStringLiteral("MessageForm")) != nullptr;
            clock.advance(1001ms);
        });
        control.InstallaAvviaServizio(true, {});
        EXPECT_TRUE(seen);
        EXPECT_TRUE(stillOpenAtNineSeconds);
        EXPECT_FALSE(Switch.isChecked());
        EXPECT_FALSE(SU_ZandrexServiceExists());
        EXPECT_TRUE(Ui.Journal.calls().contains("RequestClientCustomPassword") == false);
    }
}

TEST_F(ZandrexServiceControlTest, TheElevatedCopyGetsThePasswordOnItsInputNotItsCommandLine) {
    Elevated = false;
    Server.StoredPassword = kPassword;
    Answers = {true, true};
    GV_AppFileName = TestProgram("zr_installer_copy_probe");
    const QString report = Folder.root() + QStringLiteral("/copy.report");
    const ScopedEnvironment probeReport("ZR_PROBE_REPORT", report.toStdString());
    ZandrexServiceControl control(nullptr, &Switch, RecordingParts());
    control.InstallaAvviaServizio(true, {});

    ASSERT_EQ(Broker.requests.size(), 1);
    const QStringList arguments = Broker.requests.front().arguments;
    const QString folder = GetProgramFilesFolder() + QStringLiteral("ZandrexRemote/");
    EXPECT_EQ(arguments, (QStringList{"-INSTALLSERVICE", "-", ServiceInstallCheckA(folder), ServiceInstallCheckB(folder)}));
    EXPECT_FALSE(arguments.join(u' ').contains(kPassword));
    ASSERT_TRUE(PollUntil([&] { return QFile::exists(report); }, [] { std::this_thread::sleep_for(20ms); }, 30s));
    const QString written = QString::fromUtf8(ReadWholeFile(report));
    EXPECT_TRUE(written.contains(QStringLiteral("\nstdin=") + kPassword + u'\n')) << written.toStdString();
    EXPECT_EQ(Window, (QStringList{"closePipe", "terminate"}));
    EXPECT_FALSE(SU_ZandrexServiceExists()) << "the elevated copy installs, not this one";
}

TEST_F(ZandrexServiceControlTest, AFailedElevationIsReportedWithTheSystemText) {
    Elevated = false;
    Server.StoredPassword = kPassword;
    Broker.answer = FakeElevationBroker::Answer::Fail;
    Answers = {true, true};
    ZandrexServiceControl control(nullptr, &Switch, RecordingParts());
    control.InstallaAvviaServizio(true, {});
    ASSERT_EQ(Shown.size(), 1);
    EXPECT_EQ(Shown.front(), "Warning: Errore nell`esecuzione del processo con privilegi di amministratore: @1 [" +
                                 LastError::message(5) + "]");
    EXPECT_FALSE(Window.contains("terminate"));
    EXPECT_FALSE(Switch.isChecked());
}

TEST_F(ZandrexServiceControlTest, TheInstalledServiceStartsTheProgramAndRemovalClosesItAndRestarts) {
    XvfbDisplay display(320, 240);
    ASSERT_TRUE(display.started());
    ASSERT_TRUE(WriteWholeFile(Folder.root() + QStringLiteral("/machine/service.ini"),
                               "[Service]\nDisplay=" + display.name().toUtf8() + "\nUser=root\n"));
    Server.StoredPassword = kPassword;
    Answers = {true};
    ZandrexServiceControl control(nullptr, &Switch, RecordingParts());
    control.InstallaAvviaServizio(true, {});

    EXPECT_TRUE(Shown.isEmpty()) << Shown.join('\n').toStdString();
    EXPECT_EQ(Window, (QStringList{kDisconnectToInstall, "closePipe"}));
    EXPECT_TRUE(GV_AppTerminating);
    EXPECT_EQ(ReadWholeFile(Folder.root() + QStringLiteral("/machine/killbill.ini")).trimmed(), QByteArray::number(::getpid()));
    const QString installed = GV_ProgramFilesPath.get();
    EXPECT_EQ(installed, Folder.root() + QStringLiteral("/opt/ZandrexRemote/"));
    EXPECT_EQ(control.CheckServiceState(), 2);
    EXPECT_TRUE(Switch.isChecked());
    ASSERT_TRUE(PollUntil([&] { return !QDir(Reports).entryList(QDir::Files).isEmpty(); },
                          [] { std::this_thread::sleep_for(20ms); }, 30s))
        << serviceLog().toStdString();
    const QString started = QDir(Reports).entryList(QDir::Files).front();
    const QStringList report = QString::fromUtf8(ReadWholeFile(Reports + u'/' + started)).split(u'\n');
    EXPECT_EQ(report.value(0), "-SERVICE");
    EXPECT_EQ(report.value(1), display.name());
    EXPECT_EQ(ReadProcessImagePath(started.toUInt()), installed + QStringLiteral("ZandrexRemote")) << "the copy in the service folder runs";

    // Removal in multi-user mode: the service ends what it started and answers.
    GV_MultiUser = true;
    Window.clear();
    control.StoppaDisinstallaServizio(false);
    EXPECT_TRUE(WaitUntilEnded(started.toUInt()));
    const int waited = WaitedForTheService(Log.text());
    EXPECT_GE(waited, 0) << Log.text().toStdString();
    EXPECT_LT(waited, 15000) << "went on at ACTDONE";
    EXPECT_FALSE(SU_ZandrexServiceExists());
    EXPECT_FALSE(Switch.isChecked());
    EXPECT_EQ(Window, (QStringList{"busy", "idle", kDisconnectToInstall, "restart"}));
}

TEST_F(ZandrexServiceControlTest, AServiceThatDoesNotStartIsShownAndTheLinkComesBack) {
    // A service program that cannot run: the installation goes in, the start fails.
    ASSERT_TRUE(WriteWholeFile(ProgramFolder + QStringLiteral("/ZandrexRemoteService"), "not a program\n"));
    Server.StoredPassword = kPassword;
    Answers = {true};
    ZandrexServiceControl control(nullptr, &Switch, RecordingParts());
    control.InstallaAvviaServizio(true, {});

    EXPECT_TRUE(SU_ZandrexServiceExists());
    ASSERT_EQ(Shown.size(), 1) << "the service error, as for a failed installation";
    EXPECT_TRUE(Shown.front().startsWith("Warning: ")) << Shown.front().toStdString();
    EXPECT_FALSE(GV_AppTerminating);
    EXPECT_FALSE(Switch.isChecked());
    EXPECT_EQ(Window, (QStringList{kDisconnectToInstall, "reconnect"}));
}

TEST_F(ZandrexServiceControlTest, RemovalGoesOnAfterFifteenSecondsWithoutAnAnswer) {
    // A service that runs, and a pipe that takes the command and never answers.
    ASSERT_EQ(ServiceManager::current().install({QLatin1String(kZandrexServiceName), QLatin1String(kZandrexServiceDisplayName),
                                                 u'"' + TestProgram("zr_test_service") + u'"', {}}),
              0u);
    ASSERT_EQ(ServiceManager::current().start(QLatin1String(kZandrexServiceName)), 0u);
    ASSERT_TRUE(PollUntil([] { return SU_ServiceIsRunning(QString(), QLatin1String(kZandrexServiceName)); },
                          [] { std::this_thread::sleep_for(50ms); }, 30s));
    QMutex linesLock;
    QStringList lines;  // guarded by linesLock
    PipeServer silent({.pipeName = QStringLiteral("remotepipeservice"),
                       .events = {.dataIn = [&](int, const QString& text, bool) {
                           QMutexLocker lock(&linesLock);
                           lines << text;
                       }}});
    ASSERT_TRUE(silent.listen()) << silent.errorText().toStdString();
    ManualClock clock;
    clock.advanceWhenSleeping(std::this_thread::get_id());
    GV_MultiUser = true;
    ZandrexServiceControl control(nullptr, &Switch, RecordingParts());
    control.StoppaDisinstallaServizio(true);
    clock.advanceWhenSleeping({});

    // The line was written before the wait began; the pipe's own thread hands it over when it
    // next runs, which on a loaded machine may come after the hurried wait has ended.
    const auto joined = [&] {
        QMutexLocker lock(&linesLock);
        return lines.join(QString());
    };
    EXPECT_TRUE(PollUntil([&] { return joined().contains(QStringLiteral(R"("command":"CLOSEAREMOTE")")); },
                          [] { std::this_thread::sleep_for(20ms); }, 30s))
        << joined().toStdString();
    const int waited = WaitedForTheService(Log.text());
    EXPECT_GE(waited, 15000);
    EXPECT_LT(waited, 20000) << "the removal's limit, not the 20 s of a plain close";
    // The stop that follows runs on the same hurried clock, so its own bound may pass before the
    // process has gone on a loaded machine: the removal's end is checked where the clock is real.
    ASSERT_FALSE(Window.isEmpty());
    EXPECT_EQ(Window.back(), "restart");
}

TEST_F(ZandrexServiceControlTest, AServiceStartedInstanceAsksBeforeRemoval) {
    GV_StartedAsService = true;
    Switch.setChecked(false);
    ZandrexServiceControl control(nullptr, &Switch, RecordingParts());
    control.StoppaDisinstallaServizio(true);
    ASSERT_EQ(Questions.size(), 1);
    EXPECT_EQ(Questions.front(), "User action required | If you disable automatic start as a service, the program will "
                                 "close and reopen. Confirm? | 10000");
    EXPECT_TRUE(Switch.isChecked()) << "declined: the switch goes back on";
    EXPECT_TRUE(Window.isEmpty());
}

}  // namespace
