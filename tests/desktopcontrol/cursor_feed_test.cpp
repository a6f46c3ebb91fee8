// The cursor feed on a virtual display with two monitors side by side, the right one streamed:
// what each controller is sent as the pointer moves, changes shape, hides and as Caps Lock
// toggles, and how controllers that are gone leave. The client runs over the fake library, which
// keeps what the feed sent.
#include "desktopcontrol/zrtc_desktop_control.h"

#include "foundation/cursor_table.h"
#include "foundation/main_thread_call.h"
#include "platform/x_monitor_list.h"
#include "tests/support/desktop_control_fixture.h"
#include "tests/support/manual_clock.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/x_command.h"
#include "tests/support/x_cursor_client.h"
#include "tests/support/xvfb_display.h"

#include <QCoreApplication>
#include <QImage>
#include <QRegularExpression>

namespace {

using namespace std::chrono_literals;

class CursorFeed : public DesktopControlFixture {
protected:
    CursorFeed() { PumpLimit = std::chrono::seconds(15); }
    void SetUp() override {
        ASSERT_TRUE(Xvfb.started());
        Display = std::make_unique<ScopedEnvironment>("DISPLAY", Xvfb.name().toStdString());
        ASSERT_TRUE(RunXCommand(Xvfb.name(), QStringLiteral("xrandr"),
                                {"--setmonitor", "left", "1920/508x1080/286+0+0", "none"}));
        ASSERT_TRUE(RunXCommand(Xvfb.name(), QStringLiteral("xrandr"),
                                {"--setmonitor", "right", "1920/508x1080/286+1920+0", "none"}));
        const std::vector<MonitorArea> monitors = ListXMonitors(Xvfb.name().toStdString());
        for (size_t i = 0; i < monitors.size(); ++i)
            if (monitors[i] == MonitorArea{1920, 0, 1920, 1080})
                Streamed = int32_t(i);
        ASSERT_GE(Streamed, 0);
        ASSERT_EQ(UT_LoadOEMCursorList2(), 15);
        Pointer = std::make_unique<XCursorClient>(Xvfb.name());
        ASSERT_TRUE(Pointer->opened());
        ASSERT_TRUE(Pointer->showThemed("left_ptr"));
        Pointer->movePointer(2000, 500);
        DesktopControlFixture::SetUp();
        RunOnMainThreadAndWait([] {});  // prepares the hand-over to this (the main) thread
        Client = MakeClient();
        Control->SetClientWebRTC(Client);
        LogEverything();
        Control->EditEvents([this](TZRTCDesktopControlEvents& events) {
            events.on<control_event::OnDeleteControl>([this](const control_event::OnDeleteControl& E) {
                std::lock_guard lock(DeletedLock);
                Deleted.append(E.ControlConnected->GetIdRemote());
            });
        });
    }
    void TearDown() override {
        EndComponent(Client);
        Control.reset();
        DesktopControlFixture::TearDown();
        Pointer.reset();
        Display.reset();
    }

    // A controller whose connection is up, unless `connected` says it is still being made.
    void Admit(const QString& id, bool connected = true) {
        TPeerValues values;
        values.Device = QStringLiteral("PC");
        const auto peer = Control->AddPeer(id, Client->FindEndPoint(), true, Streamed, values, false);
        ASSERT_NE(peer, nullptr);
        if (connected)
            Connected(*peer);
    }
    void Connected(IPeer& peer) {
        Rtc()->DeliverIceState(peer.GetPc(), RTC_ICE_CONNECTED);
        ASSERT_TRUE(PumpUntil([&] { return PeerConnectionUp(peer.GetConnectionStatus()); }));
    }
    // What the library took, by tag: the position messages ('0') and the image packets ('6').
    std::vector<std::string> Sent(char tag) {
        std::vector<std::string> found;
        for (const FakeRtcSent& sent : Rtc()->SentMessages())
            if (!sent.Data.empty() && sent.Data[0] == tag)
                found.push_back(sent.Data.substr(1));
        return found;
    }
    QStringList Positions() {
        QStringList texts;
        for (const std::string& text : Sent('0'))
            if (text.rfind("|Mouse|Position|", 0) == 0)
                texts.append(QString::fromStdString(text));
        return texts;
    }
    // Waits for a position message that starts with Prefix, sent after the first `after` ones.
    bool PositionSent(const QString& Prefix, qsizetype after = 0) {
        return PumpUntil([&] {
            const QStringList texts = Positions();
            for (qsizetype i = after; i < texts.size(); ++i)
                if (texts[i].startsWith(Prefix))
                    return true;
            return false;
        });
    }
    QStringList DeletedIds() {
        std::lock_guard lock(DeletedLock);
        return Deleted;
    }

    XvfbDisplay Xvfb{3840, 1080};
    ScopedEnvironment Theme{"XCURSOR_THEME", "Adwaita"};
    ScopedEnvironment Size{"XCURSOR_SIZE", "32"};
    std::unique_ptr<ScopedEnvironment> Display;
    std::unique_ptr<XCursorClient> Pointer;
    std::shared_ptr<TWebRtcClientVcl> Client;
    int32_t Streamed = -1;
    std::mutex DeletedLock;
    QStringList Deleted;
};

TEST_F(CursorFeed, PositionsAreRelativeToTheStreamedMonitorAndAStillPointerSendsNothing) {
    Admit(QStringLiteral("c1"));
    ASSERT_TRUE(Pointer->showThemed("hand2"));
    Pointer->movePointer(1930, 20);
    ASSERT_TRUE(PositionSent(QStringLiteral("|Mouse|Position|10|20|OCR_HAND|")));
    const QString last = Positions().last();
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^\|Mouse\|Position\|10\|20\|OCR_HAND\|N?o?GUI\|0\|[01]\|[01]\|1\|$)"))
                    .match(last)
                    .hasMatch())
        << last.toStdString();

    // Still: pass after pass, nothing more (a second of passes).
    const qsizetype count = Positions().size();
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(Positions().size(), count);

    Pointer->movePointer(100, 100);
    ASSERT_TRUE(PositionSent(QStringLiteral("|Mouse|Position|-1820|100|OCR_HAND|"), count));
}

TEST_F(CursorFeed, ACustomPointerSendsItsImageFirstAndAHiddenOneIsNone) {
    Admit(QStringLiteral("c1"));
    std::vector<uint32_t> pixels(16 * 16, 0xFF2040C0u);
    Pointer->showImage(16, 16, 3, 12, pixels);
    Pointer->movePointer(1950, 40);
    ASSERT_TRUE(PositionSent(QStringLiteral("|Mouse|Position|30|40|CUSTOM|")));
    const std::vector<std::string> icons = Sent('6');
    ASSERT_FALSE(icons.empty());
    const QByteArray packet = QByteArray::fromStdString(icons.back());
    ASSERT_GT(packet.size(), 10);
    EXPECT_EQ(packet.left(6), QByteArray("CUSTOM"));
    EXPECT_EQ(packet.mid(6, 4), QByteArray("\x00\x03\x00\x0C", 4));  // 3 and 12, high byte first
    const QImage image = QImage::fromData(packet.mid(10), "PNG");
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(16, 16));

    const qsizetype count = Positions().size();
    Pointer->showImage(16, 16, 0, 0, std::vector<uint32_t>(16 * 16, 0u));
    ASSERT_TRUE(PositionSent(QStringLiteral("|Mouse|Position|30|40|OCR_NONE|"), count));
}

TEST_F(CursorFeed, CapsLockAloneSendsTheNewState) {
    Admit(QStringLiteral("c1"));
    Pointer->movePointer(1921, 1);
    ASSERT_TRUE(PositionSent(QStringLiteral("|Mouse|Position|1|1|")));
    ASSERT_EQ(Positions().last().split(QLatin1Char('|')).value(8), QStringLiteral("0"));
    const qsizetype count = Positions().size();
    ASSERT_TRUE(RunXCommand(Xvfb.name(), QStringLiteral("xdotool"), {"key", "Caps_Lock"}));
    ASSERT_TRUE(PumpUntil([&] {
        const QStringList texts = Positions();
        return texts.size() > count && texts.last().split(QLatin1Char('|')).value(8) == QStringLiteral("1");
    }));
    EXPECT_TRUE(Positions().last().startsWith(QStringLiteral("|Mouse|Position|1|1|")));
}

TEST_F(CursorFeed, AControllerAMessageDoesNotReachIsClosedAndRemovedStoppingTheStream) {
    Admit(QStringLiteral("c1"));
    {
        std::lock_guard lock(Rtc()->Lock);
        Rtc()->AcceptSends = false;
    }
    Pointer->movePointer(2500, 300);
    ASSERT_TRUE(PumpUntil([&] { return DeletedIds().contains(QStringLiteral("c1")); }));
    EXPECT_EQ(Control->GetControls().Count(), 0);
    EXPECT_FALSE(Control->InStreaming());
    EXPECT_FALSE(Client->ContainPeer(QStringLiteral("c1")));
    EXPECT_TRUE(LogShows(QStringLiteral("close connection with control c1 because fail to send msg")));
    {
        std::lock_guard lock(Rtc()->Lock);
        Rtc()->AcceptSends = true;
    }
}

// A connection slow to come up (over a relay, on a busy computer) is no failed one: its controller
// is told the change once it is up, and nothing was sent to wait for the channels meanwhile.
TEST_F(CursorFeed, AControllerStillConnectingIsToldOnceItsConnectionIsUp) {
    {
        std::lock_guard lock(Rtc()->Lock);
        Rtc()->AcceptSends = false;  // as the library does while the channels are not open
    }
    Admit(QStringLiteral("c1"), false);
    TWebRtcClientVcl::TPeerRef peer;
    ASSERT_TRUE(Client->GetPeer(QStringLiteral("c1"), peer));
    ASSERT_NE(peer, nullptr);
    Pointer->movePointer(2100, 100);
    std::this_thread::sleep_for(4s);  // beyond a send's time-out of 3 s
    EXPECT_TRUE(DeletedIds().isEmpty());
    {
        std::lock_guard lock(Rtc()->Lock);
        Rtc()->AcceptSends = true;
    }
    Connected(*peer);
    EXPECT_TRUE(PositionSent(QStringLiteral("|Mouse|Position|180|100|")));
    EXPECT_EQ(Control->GetControls().Count(), 1);
}

// The controllers' ages on a clock the test moves. The clock is put out of use after the test but
// never freed: a log line queued during the tear-down may still read it on the log's own thread.
class CursorFeedOnManualClock : public CursorFeed {
protected:
    void TearDown() override {
        CursorFeed::TearDown();
        Clock::setClock(nullptr);
    }
    static ManualClock& KeptClock() {
        static std::vector<std::unique_ptr<ManualClock>> clocks;
        clocks.push_back(std::make_unique<ManualClock>());
        return *clocks.back();
    }
    ManualClock& clock = KeptClock();
};

TEST_F(CursorFeedOnManualClock, AControllerTheClientLostStaysForItsFirstFiveSeconds) {
    Admit(QStringLiteral("c1"));
    Client->CloseCall(QStringLiteral("c1"), false);
    for (int step = 0; step < 5; ++step) {
        Pointer->movePointer(2000 + step * 10, 300);
        clock.advance(900ms);
    }
    EXPECT_EQ(Control->GetControls().Count(), 1);
    EXPECT_TRUE(DeletedIds().isEmpty());
    clock.advance(1s);
    Pointer->movePointer(2200, 300);
    ASSERT_TRUE(PumpUntil([&] { return DeletedIds().contains(QStringLiteral("c1")); }));
    EXPECT_EQ(Control->GetControls().Count(), 0);
    EXPECT_FALSE(Control->InStreaming());
}

TEST_F(CursorFeedOnManualClock, AControllerTheClientLostLeavesAlsoWhileThePointerIsStill) {
    Admit(QStringLiteral("c1"));
    ASSERT_TRUE(PositionSent(QStringLiteral("|Mouse|Position|")));  // the pointer read once
    Client->CloseCall(QStringLiteral("c1"), false);
    clock.advance(6s);
    ASSERT_TRUE(PumpUntil([&] { return DeletedIds().contains(QStringLiteral("c1")); }));
    EXPECT_EQ(Control->GetControls().Count(), 0);
    EXPECT_FALSE(Control->InStreaming());
}

// The session ends on the main thread while its feed runs: by the time the end returns the feed's
// thread is gone, its X connection with it, and nothing of it reads the session afterwards (the
// sanitizers' runs of this test watch for the rest).
TEST_F(CursorFeed, ASessionThatEndsWhileItsFeedRunsLeavesNoFeedBehind) {
    Admit(QStringLiteral("c1"));
    Pointer->movePointer(2100, 100);
    ASSERT_TRUE(PositionSent(QStringLiteral("|Mouse|Position|180|100|")));
    const auto feed = Control->CursorFeed();
    ASSERT_FALSE(feed->IsTerminated());
    // The main thread holds the last reference between two passes (a pass holds one for itself).
    ASSERT_TRUE(PumpUntil([&] { return Control.use_count() == 1; }));
    const std::weak_ptr<TZRTCDesktopControl> component = Control;
    Control.reset();
    ASSERT_TRUE(component.expired());
    EXPECT_TRUE(feed->IsTerminated());
    EXPECT_EQ(DeletedIds(), QStringList()) << "the session's end tells the program of no removal";
}

TEST_F(CursorFeed, ALostDisplayEndsTheFeedAndTheProcessGoesOn) {
    Admit(QStringLiteral("c1"));
    Pointer->movePointer(2100, 100);
    ASSERT_TRUE(PositionSent(QStringLiteral("|Mouse|Position|180|100|")));
    const auto feed = Control->CursorFeed();
    Pointer.reset();
    Xvfb.kill();
    ASSERT_TRUE(PumpUntil([&] { return feed->IsTerminated(); }));
    EXPECT_TRUE(LogShows(QStringLiteral("display lost, feed ends")));
    EXPECT_EQ(Control->GetControls().Count(), 1);
}

}  // namespace
