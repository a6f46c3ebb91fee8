// The main window follows its session while logged in at the local service: a mode switch on its
// own Xvfb reaches it through RandR and the server records the new display settings; an injected
// second monitor reaches the server as a monitor count; an unlock while the session user is not
// known reads the user again and logs in anew; a logoff closes the bridge and ends the process,
// and the window ends its session registration when it goes.

#include "desktopcontrol/monitor_table.h"
#include "foundation/global_vars.h"
#include "platform/display_configuration.h"
#include "tests/support/fake_rtc_library.h"
#include "tests/support/qt_pump_until.h"
#include "tests/support/signalling_client/scripted_signalling_client.h"
#include "tests/support/x_command.h"
#include "tests/support/xvfb_display.h"
#include "tests/support/xvfb_test_modes.h"
#include "tests/ui/window_at_local_service_fixture.h"
#include "ui/connection_state_display.h"
#include "desktopcontrol/zrtc_desktop_control.h"
#include "ui/primary_form.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>

namespace {

using namespace std::chrono_literals;

// Session changes the test fires on the main thread, as logind's would arrive.
class FakeSessionEvents final : public ISessionEvents {
public:
    struct Record {
        uint32_t sessionId = 0;
        int registrations = 0;
        int unregistrations = 0;
        Handler handler;
    };
    explicit FakeSessionEvents(std::shared_ptr<Record> record) : FRecord(std::move(record)) {}
    bool registerFor(uint32_t sessionId, Handler handler) override {
        FRecord->sessionId = sessionId;
        ++FRecord->registrations;
        FRecord->handler = std::move(handler);
        return true;
    }
    void unregister() override {
        ++FRecord->unregistrations;
        FRecord->handler = nullptr;
    }
    QString errorText() const override { return {}; }

private:
    std::shared_ptr<Record> FRecord;
};

class PrimaryFormWindowEvents : public WindowAtLocalServiceTest {
protected:
    void SetUp() override {
        WindowAtLocalServiceTest::SetUp();
        ASSERT_TRUE(Xvfb.started());
        ASSERT_TRUE(AddTestModes(Xvfb.name()));
        GV_UserInfoSet = true;
        GV_SessionUserFound = true;
        GV_SessionID = 5;
    }
    void TearDown() override {
        GV_UserInfoSet = false;
        GV_SessionUserFound = false;
        GV_SessionID = 0;
        GV_LastMessageTime = 0;
        WindowAtLocalServiceTest::TearDown();
    }

    // The window logged in, with the test's display, session events and monitor list.
    std::unique_ptr<TPrimaryForm> LoggedInWindow(std::function<std::vector<ZRTCMonitor>()> monitors) {
        auto window = std::make_unique<TPrimaryForm>();
        WindowEventSeams seams;
        seams.sessionEvents = std::make_unique<FakeSessionEvents>(Session);
        seams.displayName = Xvfb.name();
        seams.monitors = std::move(monitors);
        seams.readSessionInfo = [this](bool onLogon) { SessionReads << onLogon; };
        seams.closePipe = [this] { Ends << QStringLiteral("close pipe"); };
        seams.endProcess = [this] { Ends << QStringLiteral("end"); };
        window->setWindowEventSeams(std::move(seams));
        PrimaryFormCreateSeams create;
        create.otherInstances.otherInstances = [] { return QStringList(); };
        create.endProcess = [] {};
        window->FormCreate(create);
        window->setCloseSeams({.endProcess = [] {}});
        window->show();
        EXPECT_TRUE(PumpQtUntil([&] { return window->GetClientStatus() == CT_TClientState::Connected; }, 30s));
        EXPECT_TRUE(PumpQtUntil([&] { return window->windowEvents()->watchingDisplay(); }, 30s));
        return window;
    }

    std::vector<ZRTCMonitor> DisplayMonitors() const {
        return BuildMonitorTable(IDisplayConfiguration::create(Xvfb.name())->monitors());
    }

    bool SwitchMode(const char* mode) {
        return RunXCommand(Xvfb.name(), QStringLiteral("xrandr"),
                           {QStringLiteral("--output"), QStringLiteral("screen"), QStringLiteral("--mode"),
                            QString::fromLatin1(mode)});
    }

    // The frames of `message` the service received after `after`, as JSON objects.
    std::vector<QJsonObject> Received(const QString& message, uint64_t after) {
        std::vector<QJsonObject> frames;
        for (const JournalEntry& entry : Service.journal().entriesFrom(after + 1)) {
            if (entry.kind != JournalKind::FrameIn)
                continue;
            const QJsonObject frame = QJsonDocument::fromJson(entry.text.toUtf8()).object();
            if (frame.value(QStringLiteral("msg")).toString() == message)
                frames.push_back(frame);
        }
        return frames;
    }

    static QString Text(const QJsonObject& frame, const char* key) {
        return frame.value(QLatin1String(key)).toVariant().toString();
    }

    XvfbDisplay Xvfb{1920, 1080};
    std::shared_ptr<FakeSessionEvents::Record> Session = std::make_shared<FakeSessionEvents::Record>();
    QList<bool> SessionReads;
    QStringList Ends;
};

TEST_F(PrimaryFormWindowEvents, AModeSwitchOnTheDisplayReachesTheServersDisplaySettings) {
    const std::unique_ptr<TPrimaryForm> window = LoggedInWindow([this] { return DisplayMonitors(); });
    GV_ScreenWidth = 1920;
    GV_ScreenHeight = 1080;
    GV_num_monitor = int32_t(DisplayMonitors().size());
    const uint64_t before = Service.journal().lastSequence();
    ASSERT_TRUE(SwitchMode("zr720p60"));
    ASSERT_TRUE(PumpQtUntil([&] { return !Received(QStringLiteral("updatedisplaysettings"), before).empty(); }, 30s));
    const QJsonObject frame = Received(QStringLiteral("updatedisplaysettings"), before).front();
    EXPECT_EQ(Text(frame, "screen_width"), QStringLiteral("1280"));
    EXPECT_EQ(Text(frame, "screen_height"), QStringLiteral("720"));
    EXPECT_EQ(GV_ScreenWidth.load(), 1280);
    EXPECT_EQ(GV_ScreenHeight.load(), 720);
}

TEST_F(PrimaryFormWindowEvents, AnInjectedSecondMonitorReachesTheServerAsTheMonitorCount) {
    std::atomic<bool> second{false};
    const std::unique_ptr<TPrimaryForm> window = LoggedInWindow([&] {
        std::vector<ZRTCMonitor> monitors = DisplayMonitors();
        if (second && !monitors.empty()) {
            ZRTCMonitor added = monitors.front();
            added.Primary = true;
            monitors.front().Primary = false;
            monitors.push_back(added);
        }
        return monitors;
    });
    GV_num_monitor = 1;
    const uint64_t before = Service.journal().lastSequence();
    second = true;
    // The injected list is read when the display reports a change.
    ASSERT_TRUE(SwitchMode("zr1080p59"));
    ASSERT_TRUE(PumpQtUntil([&] { return !Received(QStringLiteral("updatedisplaysettings"), before).empty(); }, 30s));
    const QJsonObject frame = Received(QStringLiteral("updatedisplaysettings"), before).front();
    EXPECT_EQ(Text(frame, "num_monitor"), QStringLiteral("2"));
    EXPECT_EQ(GV_num_monitor.load(), 2);
}

// A connected controller hears of the added monitor with the primary monitor's index, read from
// the display by the window's own session component, while the server records the new count.
TEST_F(PrimaryFormWindowEvents, AConnectedControllerHearsOfASecondMonitorWithThePrimaryIndex) {
    // The session component reads the display the session shows.
    struct DisplayForSession {
        explicit DisplayForSession(const QString& name) { qputenv("DISPLAY", name.toLocal8Bit()); }
        ~DisplayForSession() {
            if (before.isNull())
                qunsetenv("DISPLAY");
            else
                qputenv("DISPLAY", before);
        }
        QByteArray before = qgetenv("DISPLAY");
    } display(Xvfb.name());
    const std::unique_ptr<TPrimaryForm> window = LoggedInWindow({});
    GV_NeedAuthToConn = false;
    GV_ConnectionRestricted = false;
    ScriptedSignallingClient controller(
        SignallingClientOptions{.url = Service.signallingUrl(), .caFilePath = Service.caFilePath()});
    ASSERT_TRUE(controller.open());
    ASSERT_EQ(controller.login({}).result, QStringLiteral("authorized"));
    Service.grant(controller.id(), GV_IDRemote.get());
    controller.send(controller.peerMessage(GV_IDRemote.get(), QStringLiteral("init")));
    ASSERT_TRUE(PumpQtUntil([&] { return window->desktopControl()->GetControls().Count() == 1; }, 30s))
        << "the controller was never admitted";

    ASSERT_TRUE(RunXCommand(Xvfb.name(), QStringLiteral("xrandr"),
                            QString::fromLatin1("--setmonitor right 960/254x1080/286+960+0 none").split(' ')));
    const uint64_t before = Service.journal().lastSequence();
    ASSERT_TRUE(SwitchMode("zr1080p59"));
    const auto toldOfMonitors = [] {
        for (const FakeRtcSent& sent : AttachFakeRtcLibrary()->SentMessages())
            if (QString::fromStdString(sent.Data).contains(QStringLiteral("|MonCHA|2|")))
                return QString::fromStdString(sent.Data);
        return QString();
    };
    EXPECT_TRUE(PumpQtUntil([&] { return !toldOfMonitors().isEmpty(); }, 30s)) << "the controller was not told";
    EXPECT_TRUE(toldOfMonitors().endsWith(QStringLiteral("|MonCHA|2|%1|").arg(GV_ActiveMonitor.load())));
    ASSERT_TRUE(PumpQtUntil([&] { return !Received(QStringLiteral("updatedisplaysettings"), before).empty(); }, 30s));
    EXPECT_EQ(Text(Received(QStringLiteral("updatedisplaysettings"), before).front(), "num_monitor"),
              QStringLiteral("2"));
}

// Xvfb tells no screen change for a virtual monitor alone; the display's next change finds it.
TEST_F(PrimaryFormWindowEvents, AMonitorAddedOnTheDisplayIsCountedAtItsNextChange) {
    const std::unique_ptr<TPrimaryForm> window = LoggedInWindow([this] { return DisplayMonitors(); });
    GV_num_monitor = int32_t(DisplayMonitors().size());
    ASSERT_EQ(GV_num_monitor.load(), 1);
    ASSERT_TRUE(RunXCommand(Xvfb.name(), QStringLiteral("xrandr"),
                            QString::fromLatin1("--setmonitor right 960/254x1080/286+960+0 none").split(' ')));
    const uint64_t before = Service.journal().lastSequence();
    ASSERT_TRUE(SwitchMode("zr1080p59"));
    ASSERT_TRUE(PumpQtUntil([&] { return !Received(QStringLiteral("updatedisplaysettings"), before).empty(); }, 30s));
    EXPECT_EQ(Text(Received(QStringLiteral("updatedisplaysettings"), before).front(), "num_monitor"),
              QStringLiteral("2"));
}

TEST_F(PrimaryFormWindowEvents, AnUnlockWithTheUserUnknownReadsItAgainAndLogsInAnew) {
    const std::unique_ptr<TPrimaryForm> window = LoggedInWindow({});
    ASSERT_TRUE(Session->handler);
    EXPECT_EQ(Session->sessionId, 5u);
    const uint64_t before = Service.journal().lastSequence();

    Session->handler(SessionChange::Unlock);  // the user is known: nothing happens
    EXPECT_TRUE(SessionReads.isEmpty());

    GV_SessionUserFound = false;
    Session->handler(SessionChange::Unlock);
    EXPECT_EQ(SessionReads, QList<bool>{false});
    ASSERT_TRUE(PumpQtUntil([&] { return !Received(QStringLiteral("login"), before).empty(); }, 30s));
    EXPECT_TRUE(PumpQtUntil([&] { return window->GetClientStatus() == CT_TClientState::Connected; }, 30s));
    EXPECT_TRUE(Ends.isEmpty());
}

TEST_F(PrimaryFormWindowEvents, ALogoffClosesTheBridgeAndEndsTheProcessAndTheWindowUnregisters) {
    std::unique_ptr<TPrimaryForm> window = LoggedInWindow({});
    ASSERT_TRUE(Session->handler);
    Session->handler(SessionChange::Lock);
    EXPECT_TRUE(Ends.isEmpty());
    Session->handler(SessionChange::Logoff);
    EXPECT_EQ(Ends, (QStringList{QStringLiteral("close pipe"), QStringLiteral("end")}));
    window.reset();
    EXPECT_EQ(Session->unregistrations, 1);
}

}  // namespace
