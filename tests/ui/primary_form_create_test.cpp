// The main window's creation and first show, offscreen, against the local service: the steps log
// in their order, old logs go, the link logs in, and the question about other instances ends the
// start or ends the others.

#include "foundation/global_vars.h"
#include "server/network_settings.h"
#include "server/server_hub.h"
#include "server/signalling_traffic_log.h"
#include "tests/support/fake_rtc_library.h"
#include "tests/support/manual_clock.h"
#include "tests/support/qt_pump_until.h"
#include "transport/webrtc_client_vcl.h"
#include "tests/support/program_log_capture.h"
#include "tests/support/recording_companion_hooks.h"
#include "foundation/ini_file.h"
#include "tools/localservice/local_service.h"
#include "tools/localservice/sconf_writer.h"
#include "tests/ui/window_at_local_service_fixture.h"
#include "ui/primary_form.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>

namespace {

using namespace std::chrono_literals;

bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 20s) {
    return PumpQtUntil(done, timeout);
}

void AgeFile(const QString& path, qint64 seconds) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const timespec when{QDateTime::currentSecsSinceEpoch() - seconds, 0};
    const timespec times[2] = {when, when};
    ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

class PrimaryFormCreate : public WindowAtLocalServiceTest {
protected:
    // No other instance unless a test says so.
    PrimaryFormCreateSeams Alone() {
        PrimaryFormCreateSeams seams;
        seams.otherInstances.otherInstances = [] { return QStringList(); };
        seams.endProcess = [this] { ++Ends; };
        return seams;
    }

    bool LoggedIn() {
        for (const ServiceComputer& computer : Service.computers())
            if (computer.online)
                return true;
        return false;
    }

    // A window made, shown and logged in at the service, whose close ends nothing but the test's count.
    std::unique_ptr<TPrimaryForm> LoggedInWindow(PrimaryFormCloseSeams seams = {}) {
        auto window = std::make_unique<TPrimaryForm>();
        window->FormCreate(Alone());
        seams.endProcess = [this] { ++Ends; };
        window->setCloseSeams(std::move(seams));
        window->show();
        EXPECT_TRUE(PumpUntil([&] { return LoggedIn(); })) << "the window never logged in";
        return window;
    }

    int Ends = 0;
};

TEST_F(PrimaryFormCreate, TheStepsLogInTheirOrderAndTheFirstShowSelectsTheHomePage) {
    AgeFile(Logs.filePath(QStringLiteral("old.log")), 8 * 86400 + 60);
    AgeFile(Logs.filePath(QStringLiteral("recent.log")), 7 * 86400 + 60);
    {
        TPrimaryForm window;
        window.FormCreate(Alone());
        const QString log = Captured.text();
        const QStringList steps = {
            "start", "initialize varibles", "ClearOldLog", "LF_ImpostaLingua", "closeOtherIstancesBeforeStart",
            "SetVideoRecorderDLLPath", "GV_ProgramLogPath", "GF_GetIDRemote", "GF_GetGuidRemote", "GV_Device_GUID",
            "SystemMetrics info", "BEFORE LoadCustomProgramSettings", "AFTER LoadCustomProgramSettings",
            "SetVarPreventSystemSleepDuringConnection", "GF_ConfigureCaptionBarIcon", "installing custom fonts",
            "PrimaryForm.ConnectToGateway", "StartSocketConnection", "END", "create and start alla threads"};
        qsizetype at = 0;
        for (const QString& step : steps) {
            const qsizetype found = log.indexOf(QStringLiteral("[TPrimaryForm.FormCreate]") , at);
            ASSERT_GE(found, 0) << step.toStdString();
            at = log.indexOf(step, found);
            ASSERT_GE(at, 0) << "after the previous step: " << step.toStdString() << "\n" << log.toStdString();
        }
        EXPECT_EQ(Ends, 0);
        EXPECT_FALSE(QFile::exists(Logs.filePath(QStringLiteral("old.log"))));
        EXPECT_TRUE(QFile::exists(Logs.filePath(QStringLiteral("recent.log"))));

        window.show();
        const PrimaryFormWidgets& w = window.widgets();
        EXPECT_EQ(w.PGV_Main->currentWidget(), w.Page_Home);
        EXPECT_TRUE(w.scGPCharGlyphButton_ControlloRemoto->isChecked());
        EXPECT_EQ(w.scGPPageViewer_BodyOpzioni->currentWidget(), w.scGPPageViewerPage_Settings);
        EXPECT_TRUE(Captured.text().contains(QStringLiteral("[TPrimaryForm.FormShow] first show")));
        EXPECT_EQ(w.scGPCharGlyphButton_Computer->parentWidget(), static_cast<QWidget*>(w.ed_IDTargetHost));
        EXPECT_EQ(w.scGPCharGlyphButton_LockHomePassword->parentWidget(), static_cast<QWidget*>(w.scGPPasswordEdit_HomeConnect));

        // The signalling link the creation opened logs in at the local service.
        ASSERT_NE(window.serverHub(), nullptr);
        EXPECT_TRUE(PumpUntil([&] { return LoggedIn(); })) << "the window never logged in";
    }
    EXPECT_TRUE(PumpUntil([&] { return !LoggedIn(); })) << "the window's link outlived it";
}

// A "-WBSLOG" file at start-up: the day's trace of the signalling socket beside the program log,
// holding the login the window sent; without it no trace is written.
TEST_F(PrimaryFormCreate, TheWebSocketLogSwitchTracesTheSignallingSocketToTheDaysFile) {
    const QString trace = SignallingTrafficLog::fileName(GV_ProgramLogPath.get(), QDate::currentDate());
    for (const bool switched : {false, true}) {
        SCOPED_TRACE(switched ? "with -WBSLOG" : "without -WBSLOG");
        GV_WebSocketLog = switched;
        {
            auto window = LoggedInWindow();
            if (switched)
                EXPECT_TRUE(PumpUntil([&] {
                    QFile file(trace);
                    return file.open(QIODevice::ReadOnly) && file.readAll().contains("\"msg\":\"login\"");
                })) << "no login in the trace";
            else
                EXPECT_FALSE(QFile::exists(trace));
        }
        EXPECT_TRUE(PumpUntil([&] { return !LoggedIn(); }));
    }
    GV_WebSocketLog = false;
}

TEST_F(PrimaryFormCreate, ClosingWithActiveConnectionsAsksAndYesDisconnectsTheViewersAndLeavesTheGateway) {
    int viewers = 2;
    QStringList asked;
    bool answer = false;
    int disconnectRequests = 0;
    RecordingCompanionHooks companions;
    PrimaryFormCloseSeams seams;
    seams.consoleAgent = {.agentRunning = [] { return true; }, .iniPath = ProgramFolder.filePath(QStringLiteral("zrch.ini"))};
    seams.viewerCount = [&] { return viewers; };
    seams.sendDisconnectToViewers = [&] {
        ++disconnectRequests;
        // The two stand-ins go one after the other, a little later.
        QTimer::singleShot(100, [&] { --viewers; });
        QTimer::singleShot(300, [&] { --viewers; });
    };
    auto window = LoggedInWindow(std::move(seams));
    window->setQuestions([&](const QString& title, const QString& text) {
        asked << title + QLatin1Char('|') + text;
        return answer;
    });

    // A peer alone makes the close ask.
    viewers = 0;
    ASSERT_NE(window->rtcClient(), nullptr);
    if (!window->rtcClient()->Active())
        window->rtcClient()->SetActive(true);
    TPeerValues values;
    values.Device = QStringLiteral("PC");
    ASSERT_NE(window->rtcClient()->AddPeer(QStringLiteral("123456789"), window->rtcClient()->FindEndPoint(), false, values),
              nullptr);
    ASSERT_EQ(window->rtcClient()->CountPeer(), 1);
    EXPECT_FALSE(window->close());
    viewers = 2;
    EXPECT_FALSE(window->close());
    EXPECT_EQ(asked, QStringList(2, "Warning|There are active connections. Close the program anyway?"));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(disconnectRequests, 0);
    EXPECT_EQ(Ends, 0);
    EXPECT_TRUE(window->serverHub()->isConnected());

    // The window's threads run until the close leaves the gateway.
    const auto watchdog = window->threads().held(WindowThreadSlot::ControlIfPipeProgramIsActive);
    const auto inbox = window->threads().held(WindowThreadSlot::StartInboxViewerProgramAndSincronizeInvite);
    ASSERT_TRUE(watchdog && inbox);
    EXPECT_FALSE(watchdog->StopRequested());
    EXPECT_FALSE(inbox->StopRequested());

    answer = true;
    window->close();
    EXPECT_TRUE(watchdog->StopRequested());
    EXPECT_TRUE(inbox->StopRequested());
    EXPECT_EQ(disconnectRequests, 1);
    EXPECT_EQ(viewers, 0) << "the close went on before the viewers had gone";
    EXPECT_EQ(Ends, 1);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(window->terminating());
    EXPECT_TRUE(PumpUntil([&] { return !LoggedIn(); })) << "the service still sees the window";
    // The wallpaper came back before the pipe bridge was asked to close; the console agent reads
    // that the program is gone.
    const QStringList calls = companions.Journal.calls();
    EXPECT_TRUE(calls.contains(QStringLiteral("ShowHideWallpaper(false)")));
    EXPECT_EQ(calls.filter(QStringLiteral("ClosePipe")).size(), 1);
    EXPECT_LT(calls.indexOf(QStringLiteral("ShowHideWallpaper(false)")), calls.indexOf(QStringLiteral("ClosePipe")));
    EXPECT_EQ(IniFile(ProgramFolder.filePath(QStringLiteral("zrch.ini"))).ReadString("CH", "CHCO", "unset"), "0");
    EXPECT_TRUE(Captured.text().contains(QStringLiteral("[TPrimaryForm.FormCloseQuery] - call to console START")));
}

TEST_F(PrimaryFormCreate, AServiceStartedInstanceOnlyHidesAndShowsTheBalloon) {
    GV_StartedAsService = true;
    QStringList balloons;
    PrimaryFormCloseSeams seams;
    seams.balloon = [&](const QString&, const QString& text) { balloons << text; };
    auto window = LoggedInWindow(std::move(seams));
    EXPECT_FALSE(window->close());
    GV_StartedAsService = false;
    EXPECT_FALSE(window->isVisible());
    ASSERT_EQ(balloons.size(), 1);
    EXPECT_TRUE(balloons.front().endsWith(QStringLiteral(" running as service and minimized"))) << balloons.front().toStdString();
    EXPECT_EQ(Ends, 0);
    EXPECT_TRUE(window->serverHub()->isConnected());

    // Once the program is terminating (a service installation sets the flag), the close goes on.
    GV_StartedAsService = true;
    GV_AppTerminating = true;
    window->close();
    GV_StartedAsService = false;
    EXPECT_EQ(balloons.size(), 1);
    EXPECT_EQ(Ends, 1);
    EXPECT_TRUE(PumpUntil([&] { return !LoggedIn(); }));
}

TEST_F(PrimaryFormCreate, ACloseWhileASaveHangsEndsTheProcessAfterFiveSecondsWithoutLeaving) {
    auto window = LoggedInWindow();
    window->setWaitForCloseApp(true);
    ManualClock clock;
    clock.advanceWhenSleeping(std::this_thread::get_id());
    const auto before = clock.now();
    EXPECT_FALSE(window->close());
    EXPECT_EQ(Ends, 1);
    EXPECT_GE(clock.now() - before, PrimaryFormCloseSeams::kSaveWait);
    EXPECT_LT(clock.now() - before, PrimaryFormCloseSeams::kSaveWait + 500ms);
    EXPECT_TRUE(window->serverHub()->isConnected()) << "the gateway was left";
    clock.advanceWhenSleeping({});
    // The window's threads read the clock until they end with the window: it goes first.
    window.reset();
}

TEST_F(PrimaryFormCreate, ASaveThatEndsInTimeLetsTheCloseGoOn) {
    auto window = LoggedInWindow();
    window->setWaitForCloseApp(true);
    QTimer::singleShot(200, [&] { window->setWaitForCloseApp(false); });
    window->close();
    EXPECT_EQ(Ends, 1);
    EXPECT_TRUE(Captured.text().contains(QStringLiteral("[TPrimaryForm.FormCloseQuery] end other tasks ")));
    EXPECT_TRUE(PumpUntil([&] { return !LoggedIn(); }));
}

struct InstancesCase {
    const char* name;
    bool answerYes;
    bool serviceInstalled;
    bool ends;              // the start ends here
    QStringList terminated;  // the instances told TERMINATE
};

TEST_F(PrimaryFormCreate, OtherInstancesEndThisStartOrAreEnded) {
    const InstancesCase cases[] = {
        {"No", false, false, true, {}},
        {"Yes, no service", true, false, false, {"101", "202"}},
        {"Yes, service", true, true, true, {}},
    };
    for (const InstancesCase& c : cases) {
        Ends = 0;
        PrimaryFormCreateSeams seams = Alone();
        QStringList asked, terminated, throughService;
        std::chrono::milliseconds waited{0};
        seams.otherInstances.otherInstances = [] { return QStringList{"101", "202"}; };
        seams.otherInstances.askToClose = [&](const QString& name) {
            asked << name;
            return c.answerYes;
        };
        if (c.serviceInstalled)
            seams.otherInstances.startInSessionThroughService = [&](const QString& pid) {
                throughService << pid;
                return true;
            };
        seams.otherInstances.sendTerminate = [&](const QString& pid) {
            terminated << pid;
            return true;
        };
        seams.otherInstances.wait = [&](std::chrono::milliseconds duration) { waited += duration; };
        TPrimaryForm window;
        window.FormCreate(seams);
        EXPECT_EQ(asked.size(), 1) << c.name;
        EXPECT_EQ(Ends, c.ends ? 1 : 0) << c.name;
        EXPECT_EQ(terminated, c.terminated) << c.name;
        EXPECT_EQ(throughService, c.serviceInstalled ? QStringList{"101"} : QStringList()) << c.name;
        EXPECT_EQ(waited, c.terminated.isEmpty() ? 0ms : 3000ms) << c.name;
        // An ended start opens no link.
        EXPECT_EQ(window.serverHub() != nullptr, !c.ends) << c.name;
    }
}

}  // namespace
