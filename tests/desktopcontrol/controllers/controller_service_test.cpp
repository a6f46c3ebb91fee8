// The controller service on its own, over the host's real client of a component pair: who is
// admitted and when the program hears of it, how a close and a removal end, and the probe that
// asks a controller for a sign of life, answered by the controller's real component.
#include "desktopcontrol/controllers/controller_service.h"

#include "desktopcontrol/main_thread_check.h"
#include "desktopcontrol/session/session_binding.h"
#include "desktopcontrol/session/session_event_table.h"
#include "desktopcontrol/session/session_log.h"
#include "tests/support/poll_until.h"
#include "transport/protocol/peer_codec.h"
#include "tests/support/session_component_pair.h"

#include <QCoreApplication>
#include <atomic>
#include <future>
#include <thread>

namespace {

using namespace std::chrono_literals;

// What the program was told, in order, and whether on the main thread.
struct TTold {
    std::mutex Lock;
    QStringList Events;
    QStringList OnMain;
    void Record(const QString& What) {
        std::lock_guard lock(Lock);
        Events.append(What);
        if (IsMainThread())
            OnMain.append(What);
    }
};

class Controllers : public SessionComponentPair {
protected:
    void SetUp() override {
        SessionComponentPair::SetUp();
        Binding.BindClient(Host.Client, [](TWebRtcClientVcl&) {}, [](TWebRtcClientVcl&, uint64_t) {});
        Events.Edit([told = Record](TZRTCDesktopControlEvents& events) {
            events.on<control_event::OnAddControl>([told](const control_event::OnAddControl& E) {
                told->Record("add " + E.ControlConnected->GetIdRemote());
            });
            events.on<control_event::OnDeleteControl>([told](const control_event::OnDeleteControl& E) {
                told->Record("delete " + E.ControlConnected->GetIdRemote());
            });
        });
        Rtc->ClearJournal();
    }
    void TearDown() override {
        Service.reset();
        SessionComponentPair::TearDown();
    }

    static IControlPCPtr Made(const QString& id) {
        TControlPCDescription description;
        description.id = id;
        description.Device = QStringLiteral("PC");
        description.FullVersionRemote = 40800001;
        return TControlPC::Create(description);
    }
    QStringList Told() const {
        std::lock_guard lock(Record->Lock);
        return Record->Events;
    }
    QStringList ToldOnMain() const {
        std::lock_guard lock(Record->Lock);
        return Record->OnMain;
    }
    static bool PumpUntil(const std::function<bool()>& done) {
        return PollUntil(done,
                         [] {
                             QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
                             std::this_thread::sleep_for(5ms);
                         },
                         10s);
    }
    std::vector<std::string> Sent() {
        std::vector<std::string> messages;
        for (const FakeRtcSent& sent : Rtc->SentMessages())
            messages.push_back(sent.Data);
        return messages;
    }

    const QString Held = QString::fromLatin1(kControllerId);  // a peer the host's client holds
    const QString Unheld = QStringLiteral("777888999");       // registered, but the client never had it
    std::shared_ptr<TTold> Record = std::make_shared<TTold>();
    std::atomic<int> LastRemovals{0};
    SessionLog Log;
    SessionEventTable Events;
    SessionBinding Binding{Log};
    std::unique_ptr<ControllerService> Service = std::make_unique<ControllerService>(
        SessionParts{Log, Events, Binding},
        ControllerService::TWiring{.LastControllerRemoved = [this] { ++LastRemovals; }});
};

// The entry is there when Admit returns; the program hears of a new controller once, on another
// thread, and not of one that replaces another of the same id.
TEST_F(Controllers, AnAdmittedControllerIsRegisteredAtOnceAndToldOnceOffTheCallersThread) {
    const IControlPCPtr first = Made(Held);
    Service->Admit(first);
    EXPECT_TRUE(Service->Registry().IsControl(Held));
    ASSERT_TRUE(PumpUntil([&] { return Told().contains("add " + Held); }));

    const IControlPCPtr second = Made(Held);
    Service->Admit(second);
    Service->Admit(nullptr);
    IControlPCPtr found;
    ASSERT_TRUE(Service->Registry().TryGetControl(Held, found));
    EXPECT_EQ(found, second);
    EXPECT_EQ(Service->Registry().Count(), 1);
    std::this_thread::sleep_for(100ms);  // room for a wrong second event to show
    EXPECT_EQ(Told(), QStringList{"add " + Held});
    EXPECT_TRUE(ToldOnMain().isEmpty());
}

TEST_F(Controllers, NothingIsAdmittedWithoutABoundClient) {
    Binding.BindClient(nullptr, [](TWebRtcClientVcl&) {}, [](TWebRtcClientVcl&, uint64_t) {});
    Service->Admit(Made(Held));
    EXPECT_EQ(Service->Registry().Count(), 0);
    Service->CloseCall(Held);
    EXPECT_TRUE(Host.Client->ContainPeer(Held));
}

// A sign of life clears the unanswered probes; the first end reason given holds; an id that is
// not registered changes nothing.
TEST_F(Controllers, SignsOfLifeAndEndReasonsReachOnlyRegisteredControllers) {
    const IControlPCPtr control = Made(Held);
    Service->Admit(control);
    control->SetNotAlive();
    control->IncAttempt();
    control->IncAttempt();
    Service->SetAlive(Unheld);
    Service->SetEndReason(Unheld, TControlEndReason::NoAnswer);
    EXPECT_FALSE(control->GetAlive());
    EXPECT_EQ(control->GetAttempt(), 2);

    Service->SetAlive(Held);
    EXPECT_TRUE(control->GetAlive());
    EXPECT_EQ(control->GetAttempt(), 0);
    Service->SetEndReason(Held, TControlEndReason::ControllerLeft);
    Service->MarkAllDisconnected();
    EXPECT_TRUE(control->GetDisconnected());
    EXPECT_EQ(control->GetEndReason(), TControlEndReason::ControllerLeft);
    EXPECT_TRUE(Service->Registry().IsControl(Held));  // marking removes nobody: the feed does
}

// A held peer's call is closed by the client and its controller waits, marked, for the feed; a
// controller the client never held leaves at once, and only the last one to leave stops the rest.
TEST_F(Controllers, ClosingAHeldCallMarksItsControllerAndAnUnheldOneLeavesAtOnce) {
    const IControlPCPtr held = Made(Held);
    const IControlPCPtr unheld = Made(Unheld);
    Service->Admit(held);
    Service->Admit(unheld);

    Service->CloseCall(Unheld);
    EXPECT_FALSE(Service->Registry().IsControl(Unheld));
    EXPECT_EQ(unheld->GetEndReason(), TControlEndReason::EndedOnThisComputer);
    EXPECT_TRUE(ToldOnMain().contains("delete " + Unheld));  // the test's thread is the main one
    EXPECT_EQ(LastRemovals.load(), 0);

    Service->CloseCall(Held);
    EXPECT_FALSE(Host.Client->ContainPeer(Held));
    EXPECT_TRUE(Service->Registry().IsControl(Held));
    EXPECT_TRUE(held->GetDisconnected());
    EXPECT_EQ(held->GetEndReason(), TControlEndReason::EndedOnThisComputer);
    EXPECT_FALSE(Told().contains("delete " + Held));

    ASSERT_EQ(Service->Registry().RemoveById(Held), held);
    Service->Removed(held);
    EXPECT_EQ(LastRemovals.load(), 1);
    EXPECT_TRUE(Told().contains("delete " + Held));
}

// Off the main thread a removal is told on the main thread, and the remover waits for that.
TEST_F(Controllers, ARemovalOffTheMainThreadWaitsUntilTheMainThreadHasToldIt) {
    Service->Admit(Made(Unheld));
    std::future<void> removed = std::async(std::launch::async, [&] { Service->CloseCall(Unheld); });
    // The stream stops first; the main thread runs no events yet, so the remover waits there.
    ASSERT_TRUE(PollUntil([&] { return LastRemovals.load() == 1; }, [] { std::this_thread::sleep_for(5ms); }, 10s));
    EXPECT_EQ(removed.wait_for(100ms), std::future_status::timeout);
    EXPECT_FALSE(Told().contains("delete " + Unheld));

    ASSERT_TRUE(PumpUntil([&] { return removed.wait_for(0ms) == std::future_status::ready; }));
    EXPECT_EQ(ToldOnMain(), QStringList{"delete " + Unheld});
}

// The probe goes to the controller as its liveness word, and the controller's component answers
// it: the answer reaches the host's program as the controller's contact, which is what the
// window's watch counts.
TEST_F(Controllers, AProbeIsAnsweredWithTheControllersContact) {
    auto contacts = std::make_shared<std::atomic<int>>(0);
    Host.Control->EditEvents([contacts, id = Held](TZRTCDesktopControlEvents& events) {
        events.on<control_event::OnPeerEvent>([contacts, id](const control_event::OnPeerEvent& E) {
            if (E.id == id && E.EventType == TPerrEvent::TPE_Msg)
                ++*contacts;
        });
    });
    EXPECT_FALSE(Service->Probe(Unheld));
    ASSERT_TRUE(Service->Probe(Held));
    ASSERT_FALSE(Sent().empty());
    EXPECT_EQ(Sent().front(), "0|ARUAL|");
    ASSERT_TRUE(PumpUntil([&] { return contacts->load() == 1; }));
}

// The controller's answer to the host's heartbeat is its sign of life: the host's own component
// hands it from its router to its controller service.
TEST_F(Controllers, TheHeartbeatAnswerOfAControllerMarksItAlive) {
    const IControlPCPtr control = Made(Held);
    Host.Control->Controllers().Admit(control);
    control->SetNotAlive();
    control->IncAttempt();
    ASSERT_TRUE(Controller.Peer->SendDataToPeer(EncodePeerMessage(peer_message::HeartBeatAnswer{})));
    ASSERT_TRUE(PumpUntil([&] { return control->GetAlive() && control->GetAttempt() == 0; }));
}

}  // namespace
