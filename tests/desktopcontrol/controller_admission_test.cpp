// Controllers admitted, streamed to, closed and removed, over a real client on the fake library.
// The display is one that does not exist, so the cursor feed reads no pointer and sends nothing:
// what shows here is the registry, the stream and the events.
#include "desktopcontrol/zrtc_desktop_control.h"

#include "desktopcontrol/main_thread_check.h"
#include "foundation/main_thread_call.h"
#include "tests/support/desktop_control_fixture.h"
#include "tests/support/scoped_environment.h"

#include <QCoreApplication>
#include <QThread>
#include <future>

namespace {

using namespace std::chrono_literals;

class ControllerAdmission : public DesktopControlFixture {
protected:
    void SetUp() override {
        DesktopControlFixture::SetUp();
        RunOnMainThreadAndWait([] {});  // prepares the hand-over to this (the main) thread
        Client = MakeClient();
        Control->SetClientWebRTC(Client);
        LogEverything();
        // The handlers share the record with the test: a held-back event may still be running on
        // its thread when the test ends.
        Control->EditEvents([seen = Seen, heldBack = HeldBack](TZRTCDesktopControlEvents& events) {
            events.on<control_event::OnAddControl>([seen, heldBack](const control_event::OnAddControl& E) {
                seen->Record(QStringLiteral("add ") + E.ControlConnected->GetIdRemote(), IsMainThread());
                heldBack.wait();
            });
            events.on<control_event::OnDeleteControl>([seen](const control_event::OnDeleteControl& E) {
                seen->Record(QStringLiteral("delete ") + E.ControlConnected->GetIdRemote(), IsMainThread());
            });
            events.on<control_event::OnStartStreaming>([seen](const control_event::OnStartStreaming& E) {
                seen->Record(QStringLiteral("start %1").arg(E.ActiveMonitor), false);
            });
            events.on<control_event::OnStopStreaming>(
                [seen](const control_event::OnStopStreaming&) { seen->Record(QStringLiteral("stop"), false); });
        });
    }
    void TearDown() override {
        Release.set_value();
        EndComponent(Client);
        Control.reset();
        DesktopControlFixture::TearDown();
    }

    struct TEventsSeen {
        std::mutex Lock;
        QStringList Happened;
        QStringList OnMain;
        void Record(const QString& what, bool onMain) {
            std::lock_guard lock(Lock);
            Happened.append(what);
            if (onMain)
                OnMain.append(what);
        }
    };
    QStringList EventsSeen() {
        std::lock_guard lock(Seen->Lock);
        return Seen->Happened;
    }
    QStringList EventsOnMain() {
        std::lock_guard lock(Seen->Lock);
        return Seen->OnMain;
    }
    std::shared_ptr<IPeer> Admit(const QString& id, bool isControl = true) {
        TPeerValues values;
        values.Device = QStringLiteral("PC");
        values.Computer_name = QStringLiteral("desk-") + id;
        return Control->AddPeer(id, Client->FindEndPoint(), isControl, 1, values, false);
    }
    // A pass of the current feed has visited a registered controller since the log was last read
    // this far: the missing display makes each such pass log its failed pointer read.
    bool FeedPassedWithControllers() {
        const qsizetype start = LogText().count(QStringLiteral("UT_GetMouseCursorInfo2 failed"));
        return PumpUntil([&] { return LogText().count(QStringLiteral("UT_GetMouseCursorInfo2 failed")) > start + 1; });
    }
    int Closes(int last) {
        int count = 0;
        for (const std::string& line : Rtc()->JournalLines())
            count += line.rfind("rtc_close ", 0) == 0 && line.find("last=" + std::to_string(last)) != std::string::npos;
        return count;
    }

    ScopedEnvironment NoDisplay{"DISPLAY", std::string(":987")};
    std::promise<void> Release;
    std::shared_future<void> HeldBack = Release.get_future().share();
    std::shared_ptr<TWebRtcClientVcl> Client;
    std::shared_ptr<TEventsSeen> Seen = std::make_shared<TEventsSeen>();
};

TEST_F(ControllerAdmission, TheFirstControllerIsRegisteredBeforeTheFeedRunsEvenWithTheEventHeldBack) {
    ASSERT_NE(Admit(QStringLiteral("c1")), nullptr);
    EXPECT_EQ(Control->GetControls().Count(), 1);
    EXPECT_TRUE(Control->InStreaming());
    const auto feed = Control->CursorFeed();
    ASSERT_NE(feed, nullptr);
    ASSERT_TRUE(FeedPassedWithControllers());
    EXPECT_FALSE(feed->IsTerminated());
    EXPECT_EQ(Control->GetControls().Count(), 1);
    ASSERT_TRUE(PumpUntil([&] { return EventsSeen().contains(QStringLiteral("add c1")); }));
    EXPECT_TRUE(EventsOnMain().isEmpty());
    EXPECT_TRUE(EventsSeen().contains(QStringLiteral("start 1")));
    EXPECT_TRUE(LogShows(QStringLiteral("[TZRTCDesktopControl.AddPeer] AddControl c1")));
    EXPECT_TRUE(LogShows(QStringLiteral("[TZRTCDesktopControl.AddPeer] Start streaming ")));

    // The same id again: replaced, no event, no restart.
    ASSERT_NE(Admit(QStringLiteral("c1")), nullptr);
    EXPECT_EQ(Control->GetControls().Count(), 1);
    EXPECT_EQ(Control->CursorFeed(), feed);
    EXPECT_TRUE(LogShows(QStringLiteral("[TZRTCDesktopControl.AddPeer] InStreaming ")));
    EXPECT_EQ(EventsSeen().count(QStringLiteral("add c1")), 1);
    EXPECT_EQ(EventsSeen().count(QStringLiteral("start 1")), 1);
}

TEST_F(ControllerAdmission, APeerThatDoesNotControlIsOnlyTheClients) {
    ASSERT_NE(Admit(QStringLiteral("v1"), false), nullptr);
    EXPECT_TRUE(Client->ContainPeer(QStringLiteral("v1")));
    EXPECT_EQ(Control->GetControls().Count(), 0);
    EXPECT_FALSE(Control->InStreaming());
    EXPECT_EQ(Control->CursorFeed(), nullptr);
    EXPECT_TRUE(LogShows(QStringLiteral("[TZRTCDesktopControl.AddPeer] v1")));
}

TEST_F(ControllerAdmission, ClosingTheOnlyControllerFlagsTheLastConnectionAndTheFeedRemovesIt) {
    ASSERT_NE(Admit(QStringLiteral("c1")), nullptr);
    const int before = Closes(1);
    const auto started = std::chrono::steady_clock::now();
    Control->ReqCloseCall(QStringLiteral("c1"));
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);  // handed to a thread of its own
    ASSERT_TRUE(PumpUntil([&] { return EventsSeen().contains(QStringLiteral("delete c1")); }));
    EXPECT_EQ(Closes(1), before + 1);
    EXPECT_FALSE(Client->ContainPeer(QStringLiteral("c1")));
    EXPECT_EQ(Control->GetControls().Count(), 0);
    EXPECT_FALSE(Control->InStreaming());
    EXPECT_TRUE(EventsOnMain().contains(QStringLiteral("delete c1")));
    const QStringList seen = EventsSeen();
    EXPECT_LT(seen.indexOf(QStringLiteral("stop")), seen.indexOf(QStringLiteral("delete c1")));
}

TEST_F(ControllerAdmission, APeerTheClientDoesNotHoldIsRemovedAtOnceStoppingTheStreamFirst) {
    ASSERT_NE(Admit(QStringLiteral("c1")), nullptr);
    Client->CloseCall(QStringLiteral("c1"), false);
    Control->ReqCloseCall(QStringLiteral("c1"));
    ASSERT_TRUE(PumpUntil([&] { return EventsSeen().contains(QStringLiteral("delete c1")); }));
    EXPECT_TRUE(LogShows(QStringLiteral("[ReqCloseCall] peer not found c1")));
    EXPECT_EQ(Control->GetControls().Count(), 0);
    EXPECT_FALSE(Control->InStreaming());
    const QStringList seen = EventsSeen();
    EXPECT_LT(seen.indexOf(QStringLiteral("stop")), seen.indexOf(QStringLiteral("delete c1")));
    EXPECT_TRUE(EventsOnMain().contains(QStringLiteral("delete c1")));
}

TEST_F(ControllerAdmission, OneOfTwoControllersClosedKeepsTheStream) {
    ASSERT_NE(Admit(QStringLiteral("c1")), nullptr);
    ASSERT_NE(Admit(QStringLiteral("c2")), nullptr);
    const int before = Closes(0);
    Control->ReqCloseCall(QStringLiteral("c1"));
    ASSERT_TRUE(PumpUntil([&] { return EventsSeen().contains(QStringLiteral("delete c1")); }));
    EXPECT_EQ(Closes(0), before + 1);
    EXPECT_EQ(Control->GetControls().Count(), 1);
    EXPECT_TRUE(Control->InStreaming());
    EXPECT_FALSE(EventsSeen().contains(QStringLiteral("stop")));
}

TEST_F(ControllerAdmission, ARestartKeepsBothControllersAndTheStreamWithANewFeed) {
    ASSERT_NE(Admit(QStringLiteral("c1")), nullptr);
    ASSERT_NE(Admit(QStringLiteral("c2")), nullptr);
    const auto first = Control->CursorFeed();
    Control->RestartStreaming();
    const auto second = Control->CursorFeed();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    ASSERT_TRUE(PumpUntil([&] { return first->IsTerminated(); }));
    ASSERT_TRUE(FeedPassedWithControllers());
    EXPECT_FALSE(second->IsTerminated());
    EXPECT_EQ(Control->GetControls().Count(), 2);
    EXPECT_TRUE(Control->InStreaming());
    EXPECT_FALSE(EventsSeen().filter(QStringLiteral("delete")).size() > 0);
    EXPECT_EQ(EventsSeen().count(QStringLiteral("stop")), 1);
    EXPECT_EQ(EventsSeen().count(QStringLiteral("start 1")), 2);
}

TEST_F(ControllerAdmission, RemoveAllControlsLetsTheFeedRemoveEveryOneAndStopTheStream) {
    ASSERT_NE(Admit(QStringLiteral("c1")), nullptr);
    ASSERT_NE(Admit(QStringLiteral("c2")), nullptr);
    Control->Disconnect();
    ASSERT_TRUE(PumpUntil([&] { return EventsSeen().filter(QStringLiteral("delete")).size() == 2; }));
    EXPECT_EQ(Control->GetControls().Count(), 0);
    EXPECT_FALSE(Control->InStreaming());
    EXPECT_EQ(EventsOnMain().size(), 2);
    ASSERT_TRUE(PumpUntil([&] { return Control->CursorFeed()->IsTerminated(); }));
}

TEST_F(ControllerAdmission, StopStreamingWhileIdleStillTellsItsHandler) {
    Control->StopStreaming();
    EXPECT_EQ(EventsSeen(), QStringList{QStringLiteral("stop")});
    EXPECT_EQ(Control->GetControls().Count(), 0);
}

TEST_F(ControllerAdmission, TheComponentGoesWhileItsFeedRuns) {
    ASSERT_NE(Admit(QStringLiteral("c1")), nullptr);
    const auto feed = Control->CursorFeed();
    ASSERT_TRUE(FeedPassedWithControllers());
    Control.reset();
    ASSERT_TRUE(PumpUntil([&] { return feed->IsTerminated(); }));
    EXPECT_TRUE(EventsOnMain().isEmpty());
}

TEST_F(ControllerAdmission, WithoutViewersTheControllerSideClosingFindsNone) {
    EXPECT_EQ(Control->getViewer(QStringLiteral("h1")), nullptr);
    EXPECT_EQ(Control->CloseViewerCall(QStringLiteral("h1"), true), nullptr);
    EXPECT_FALSE(Control->ResetCalltoReconnect(QStringLiteral("h1"), true));
    Control->HostCloseConnection(QStringLiteral("h1"), TReasonsToDisconnect::toDisconnect);
    EXPECT_TRUE(LogShows(QStringLiteral("[ClientWebRTCReceiveData]: DView not found h1")));
    EXPECT_TRUE(LogShows(QStringLiteral("[CloseCall]: Perr h1 not found")));
    EXPECT_TRUE(LogShows(QStringLiteral("[ResetCalltoReconnect]: Perr h1 not found")));
}

}  // namespace
