// A viewer's connection states and its watchdog on the replaceable clock: each tick is one call
// of ControlConnectionStatus after the clock moved a second, so every timeline runs the same way
// on a loaded machine. The viewer is real (offscreen, with its panel), its peer a real client's
// over the fake library, its session component a stand-in that counts the calls reset.

#include "tests/support/fake_rtc_client_fixture.h"
#include "tests/support/manual_clock.h"
#include "tests/support/null_desktop_control.h"
#include "tests/ui/dialog_test_support.h"
#include "ui/viewer/paint_panel.h"
#include "ui/viewer/zrtc_win_viewer.h"

#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

const QString kHost = QStringLiteral("123456789");

class CountingDesktopControl final : public NullDesktopControl {
public:
    std::atomic<int> Resets{0};
    bool ResetCalltoReconnect(const QString&, bool SendClosingMSG) override {
        EXPECT_FALSE(SendClosingMSG);
        ++Resets;
        return true;
    }
};

class ViewerStatesTest : public FakeRtcClientFixture {
protected:
    void SetUp() override {
        FakeRtcClientFixture::SetUp();
        ASSERT_TRUE(NoSettings.isValid());
        Viewer = std::make_unique<TZRTCWinViewer>(nullptr, true, NoSettings.filePath(QStringLiteral("SConf.ini")));
        Viewer->resize(320, 200);
        Viewer->SetIdRemoteHost(kHost);
        Viewer->SetHostPC(THostPC{._device = QStringLiteral("PC")});
        Peer = AddPeer(kHost);
        Viewer->SetPeer(Peer);
        Viewer->SetDesktopControl(Control);
        TWinViewerEvents events;
        events.OnReconnection = [this](IWinViewer*, int32_t attempt) {
            Attempts.push_back(attempt);
            HandlerThreads.push_back(std::this_thread::get_id());
        };
        events.OnStatusChanging = [this](IWinViewer*, ViewerStatus, ViewerStatus next, bool& canChange) {
            canChange = next != Refused;
            HandlerThreads.push_back(std::this_thread::get_id());
        };
        Viewer->SetEvents(events);
    }
    void TearDown() override {
        Viewer.reset();
        FakeRtcClientFixture::TearDown();
    }
    // One watchdog tick, a second after the last: true when the watchdog is to end. A connection
    // the tick made has started the viewer's own watchdog, which would tick beside the test's
    // ticks at the next second: it is ended, so that each second is one tick on any machine.
    bool Tick() {
        Clock.advance(std::chrono::milliseconds(1000));
        const bool ends = Viewer->ControlConnectionStatus();
        Viewer->StopWatchdog();
        return ends;
    }
    int Queries() {
        EXPECT_TRUE(Viewer->Session().FlushRequests(std::chrono::seconds(20)));
        int count = 0;
        for (const FakeRtcSent& sent : Rtc->SentMessages())
            count += sent.Data == "0|QGUIS|";
        return count;
    }

    ManualClock Clock;
    QTemporaryDir NoSettings;
    std::shared_ptr<CountingDesktopControl> Control = std::make_shared<CountingDesktopControl>();
    std::unique_ptr<TZRTCWinViewer> Viewer;
    std::shared_ptr<TPeer> Peer;
    std::vector<int32_t> Attempts;
    std::vector<std::thread::id> HandlerThreads;  // where the owner's handlers ran
    ViewerStatus Refused = ViewerStatus::Unknow;
};

TEST_F(ViewerStatesTest, ConnectingAsksForTheDesktopAfterThreeSecondsAndGivesUpAfterTwoMinutes) {
    Viewer->SetStatus(ViewerStatus::Connecting);
    for (int second = 1; second <= 121; ++second) {
        EXPECT_FALSE(Tick());
        // The first tick starts the stopwatch; from more than 3 s on every tick asks.
        EXPECT_EQ(Queries(), std::max(0, second - 4)) << second;
        EXPECT_EQ(Viewer->Status(), ViewerStatus::Connecting) << second;
    }
    EXPECT_FALSE(Tick());
    EXPECT_EQ(Viewer->Status(), ViewerStatus::Disconnected);
    EXPECT_EQ(Queries(), 117);
}

TEST_F(ViewerStatesTest, DisconnectedRetriesAfterFourSecondsOnlyWhileFewAttemptsWereMade) {
    Viewer->SetStatus(ViewerStatus::Disconnected);
    Viewer->Session().ReconnectAttempt = 4;
    for (int i = 0; i < 10; ++i)
        Tick();
    EXPECT_EQ(Viewer->Status(), ViewerStatus::Disconnected);
    EXPECT_EQ(Control->Resets, 1);
    EXPECT_TRUE(Attempts.empty());

    Viewer->Session().ReconnectAttempt = 3;
    Viewer->Session()._TimerDownReconnect.Reset();
    Tick();  // resets the call, starts the wait
    for (int i = 0; i < 4; ++i)
        Tick();
    EXPECT_EQ(Viewer->Status(), ViewerStatus::Disconnected);
    Tick();
    EXPECT_EQ(Viewer->Status(), ViewerStatus::TryToReconnect);
    EXPECT_EQ(Control->Resets, 2);
}

TEST_F(ViewerStatesTest, TheTimedWaitsCountDownAndThenReconnect) {
    const struct {
        const char* name;
        TReasonsToDisconnect reason;
        bool serviceInstalled;
        int seconds;
    } rows[] = {
        {"update, service installed", TReasonsToDisconnect::toUpdate, true, 60},
        {"update without the service", TReasonsToDisconnect::toUpdate, false, 30},
        {"restart", TReasonsToDisconnect::toRestart, false, 15},
        {"service installation", TReasonsToDisconnect::toIstallService, false, 30},
        {"system restart", TReasonsToDisconnect::toRestartSystem, false, 60},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Viewer->SetHostPC(THostPC{._service_installed = row.serviceInstalled, ._device = QStringLiteral("PC")});
        Viewer->DisconnectedByTheHost(row.reason);
        const ViewerStatus waiting = Viewer->Status();
        const int resets = Control->Resets;
        EXPECT_FALSE(Viewer->ControlConnectionStatus());  // the first tick: the wait starts
        EXPECT_EQ(Viewer->Panel()->CounterMsg(), QString::number(row.seconds));
        for (int second = 1; second <= row.seconds; ++second) {
            EXPECT_FALSE(Tick());
            EXPECT_EQ(Viewer->Status(), waiting) << second;
            EXPECT_EQ(Viewer->Panel()->CounterMsg(), QString::number(row.seconds - second)) << second;
        }
        EXPECT_FALSE(Tick());
        EXPECT_EQ(Viewer->Status(), ViewerStatus::TryToReconnect);
        EXPECT_EQ(Control->Resets, resets + 1);
        EXPECT_EQ(Viewer->Session()._SecStartReconnectAttempt, 0);
    }
}

TEST_F(ViewerStatesTest, ADisplayChangeReconnectsAtTheNextTickAndTheHostsCloseEndsTheWatchdog) {
    Viewer->DisconnectedByTheHost(TReasonsToDisconnect::toChangeDisplaySettings);
    EXPECT_EQ(Viewer->Status(), ViewerStatus::DisconnectedToChangeDisplaySettings);
    EXPECT_FALSE(Tick());
    EXPECT_EQ(Viewer->Status(), ViewerStatus::TryToReconnect);
    EXPECT_EQ(Control->Resets, 1);
    Viewer->DisconnectedByTheHost(TReasonsToDisconnect::toDisconnect);
    EXPECT_EQ(Viewer->Status(), ViewerStatus::DisconnectedByHost);
    EXPECT_TRUE(Tick());
    for (const ViewerStatus ending : {ViewerStatus::Disconnecting, ViewerStatus::AutoConnectionFailed}) {
        Viewer->SetStatus(ending);
        EXPECT_TRUE(Tick());
    }
}

TEST_F(ViewerStatesTest, AttemptsComeAtOnceThenEveryTwentySecondsWithTheirMessages) {
    Viewer->SetStatus(ViewerStatus::TryToReconnect);
    EXPECT_EQ(Viewer->Session()._SecStartReconnectAttempt, 0);
    Tick();
    EXPECT_EQ(Attempts, std::vector<int32_t>{1});
    EXPECT_EQ(Viewer->Panel()->AttemptMSG(), QStringLiteral("First attempt"));
    EXPECT_EQ(Viewer->Session()._SecStartReconnectAttempt, 20);
    std::vector<int> ticksOfAttempts;
    for (int tick = 2; tick <= 70; ++tick) {
        const size_t before = Attempts.size();
        Tick();
        if (Attempts.size() > before)
            ticksOfAttempts.push_back(tick);
    }
    // Each attempt sets the status again, which zeroes the stopwatch; the next tick starts it.
    EXPECT_EQ(ticksOfAttempts, (std::vector<int>{23, 45, 67}));
    EXPECT_EQ(Attempts, (std::vector<int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(Viewer->Panel()->AttemptMSG(), QStringLiteral("Attempt in progress"));
    EXPECT_EQ(Viewer->Status(), ViewerStatus::TryToReconnect);

    // The first frame ends it: attempts cleared, the host asked for its modes once.
    int modeRequests = 0;
    Viewer->SetStatus(ViewerStatus::Connected);
    ASSERT_TRUE(Viewer->Session().FlushRequests(std::chrono::seconds(20)));
    for (const FakeRtcSent& sent : Rtc->SentMessages())
        modeRequests += sent.Data == "0|RMonRes|";
    EXPECT_EQ(modeRequests, 1);
    EXPECT_EQ(Viewer->GetConnectionAttempt(), 0);
}

// A host whose peer is gone by the time of an attempt is called anew through the session
// component, and the attempt is its last contact; a peer still held is left to its own call.
TEST_F(ViewerStatesTest, AnAttemptWithoutAPeerCallsAnewAndMarksTheContact) {
    for (const bool peerGone : {true, false}) {
        SCOPED_TRACE(peerGone ? "peer gone" : "peer held");
        Viewer->SetPeer(peerGone ? nullptr : Peer);
        Viewer->SetLastContact(QDateTime());
        const int resets = Control->Resets;
        const size_t attempts = Attempts.size();
        Viewer->SetStatus(ViewerStatus::TryToReconnect);
        Viewer->Session()._SecStartReconnectAttempt = 0;
        Tick();
        EXPECT_EQ(Attempts.size(), attempts + 1);
        EXPECT_EQ(Control->Resets, resets + (peerGone ? 1 : 0));
        EXPECT_EQ(Viewer->LastContact(), peerGone ? Clock.currentDateTime() : QDateTime());
    }
}

TEST_F(ViewerStatesTest, AMacHostIsRetriedEveryThirtySeconds) {
    Viewer->SetHostPC(THostPC{._device = QStringLiteral("MAC")});
    Viewer->SetStatus(ViewerStatus::TryToReconnect);
    Tick();
    EXPECT_EQ(Viewer->Session()._SecStartReconnectAttempt, 30);
    for (int tick = 2; tick <= 33; ++tick)
        Tick();
    EXPECT_EQ(Attempts, (std::vector<int32_t>{1, 2}));
}

TEST_F(ViewerStatesTest, ConnectedWithoutFramesFreezesOnlyAnActivePcHostOrASessionZeroPeer) {
    const struct {
        const char* name;
        const char* device;
        bool active;
        bool session0;
        bool freezes;
    } rows[] = {
        {"a PC host", "PC", true, false, true},
        {"an inactive viewer", "PC", false, false, false},
        {"a MAC host", "MAC", true, false, false},
        {"a MAC host's session-0 peer", "MAC", true, true, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Viewer->SetHostPC(THostPC{._device = QString::fromLatin1(row.device)});
        Viewer->SetActive(row.active);
        Peer->UpdateInfo([&](TPeerInfo& info) { info.IsSession0 = row.session0; });
        Viewer->Session()._TimeStartWithoutFrame.Reset();
        Viewer->SetStatus(ViewerStatus::Connected);
        const int queries = Queries();
        for (int tick = 0; tick < 10 && Viewer->Status() == ViewerStatus::Connected; ++tick)
            Tick();
        EXPECT_EQ(Viewer->Status() == ViewerStatus::Freezed, row.freezes);
        // A PC host is asked for its desktop from the second second without frames on.
        EXPECT_EQ(Queries() > queries, row.freezes && QLatin1String(row.device) == QLatin1String("PC"));
        if (row.freezes) {
            const int resets = Control->Resets;
            Tick();
            EXPECT_EQ(Viewer->Status(), ViewerStatus::TryToReconnect);
            EXPECT_EQ(Control->Resets, resets + 1);
        }
    }
}

TEST_F(ViewerStatesTest, ARefusedChangeKeepsTheStatusButTheBookkeepingIsDone) {
    Viewer->SetStatus(ViewerStatus::Connected);
    Viewer->Session().ReconnectAttempt = 2;
    Refused = ViewerStatus::TryToReconnect;
    Viewer->SetStatus(ViewerStatus::TryToReconnect);
    EXPECT_EQ(Viewer->Status(), ViewerStatus::Connected);
    EXPECT_TRUE(Viewer->Session()._reconnecting);
    Refused = ViewerStatus::Connected;
    Viewer->SetStatus(ViewerStatus::Connected);
    EXPECT_EQ(Viewer->GetConnectionAttempt(), 0);
    EXPECT_FALSE(Viewer->Session()._reconnecting);
}

TEST_F(ViewerStatesTest, WithoutASessionComponentTheWaitsStillCountDown) {
    Viewer->SetDesktopControl({});
    Viewer->SetStatus(ViewerStatus::Disconnected);
    for (int i = 0; i < 10; ++i)
        Tick();
    EXPECT_EQ(Viewer->Status(), ViewerStatus::Disconnected);
    Viewer->DisconnectedByTheHost(TReasonsToDisconnect::toRestart);
    Tick();
    EXPECT_EQ(Viewer->Panel()->CounterMsg(), QStringLiteral("15"));
    EXPECT_EQ(Control->Resets, 0);
}

// The watchdog ticks on the session's executor, on the clock; what it asks of the window (the
// status, the attempts) reaches the window and its owner on the window's thread; a viewer released
// meanwhile waits until the tick is left.
TEST_F(ViewerStatesTest, TheWatchdogTicksOnTheClockAndEndsWithItsViewer) {
    Viewer->Connect(kHost, ViewerStatus::TryToReconnect);
    // The first tick needs a second of the clock: without it nothing happens.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(Attempts.empty());
    std::atomic<bool> moving{true};
    std::thread mover([&] {
        while (moving) {
            Clock.advance(std::chrono::milliseconds(50));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    EXPECT_TRUE(dialog_test::waitPumping([&] { return Attempts.size() >= 2; }));
    EXPECT_GE(HandlerThreads.size(), 2u);
    for (const std::thread::id thread : HandlerThreads)
        EXPECT_EQ(thread, std::this_thread::get_id());
    Viewer.reset();  // while the watchdog ticks
    moving = false;
    mover.join();
}

}  // namespace
