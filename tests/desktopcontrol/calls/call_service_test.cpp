// The call service on its own, bound to the controller's real client of a component pair: a call
// to a host closed or reset, and what becomes of the viewer this side holds for that host.
#include "desktopcontrol/calls/call_service.h"

#include "desktopcontrol/session/session_binding.h"
#include "desktopcontrol/session/session_event_table.h"
#include "desktopcontrol/session/session_log.h"
#include "tests/support/null_win_viewer.h"
#include "tests/support/session_component_pair.h"

namespace {

class Calls : public SessionComponentPair {
protected:
    void SetUp() override {
        SessionComponentPair::SetUp();
        // Only what the controller's side sends is looked at: the host's component, which would
        // close its own end of the call on the word, hears nothing.
        Host.Control->SetClientWebRTC(nullptr);
        Binding.BindClient(Controller.Client, [](TWebRtcClientVcl&) {}, [](TWebRtcClientVcl&, uint64_t) {});
        Rtc->ClearJournal();
    }
    void TearDown() override {
        Service.reset();
        SessionComponentPair::TearDown();
    }
    // How many closing words ("|Exec|CCall|") went out so far.
    int ClosesSent() {
        int count = 0;
        for (const FakeRtcSent& sent : Rtc->SentMessages())
            count += sent.Data.find("|Exec|CCall|") != std::string::npos ? 1 : 0;
        return count;
    }

    const QString HostId = QString::fromLatin1(kHostId);  // the host the controller's client holds
    const std::shared_ptr<IWinViewer> Viewer = std::make_shared<NullWinViewer>();
    SessionLog Log;
    SessionEventTable Events;
    SessionBinding Binding{Log};
    std::unique_ptr<CallService> Service = std::make_unique<CallService>(
        SessionParts{Log, Events, Binding},
        CallService::TWiring{.AdmitController = [](const IControlPCPtr&) {},
                             .InStreaming = [] { return false; },
                             .StartStreaming = [](int32_t) {}});
};

// One viewer per host; closing the call tells the host once, ends the client's call and hands the
// viewer back to the caller, so a second close finds nothing and tells nobody.
TEST_F(Calls, ClosingACallTellsTheHostOnceAndHandsBackItsViewer) {
    ASSERT_TRUE(Service->AddViewer(HostId, Viewer));
    EXPECT_FALSE(Service->AddViewer(HostId, std::make_shared<NullWinViewer>()));
    EXPECT_EQ(Service->ViewerCount(), 1);

    EXPECT_EQ(Service->CloseViewerCall(HostId, true), Viewer);
    EXPECT_EQ(ClosesSent(), 1);
    EXPECT_FALSE(Controller.Client->ContainPeer(HostId));
    EXPECT_EQ(Service->Viewer(HostId), nullptr);
    EXPECT_EQ(Service->ViewerCount(), 0);

    EXPECT_EQ(Service->CloseViewerCall(HostId, true), nullptr);
    EXPECT_EQ(ClosesSent(), 1);
}

// A reset for a reconnection tells the host the same way but keeps the viewer, which the
// reconnection finds again.
TEST_F(Calls, AResetForAReconnectionKeepsTheViewer) {
    ASSERT_TRUE(Service->AddViewer(HostId, Viewer));
    EXPECT_FALSE(Service->ResetCallToReconnect(HostId, true));
    EXPECT_EQ(ClosesSent(), 1);
    EXPECT_EQ(Service->Viewer(HostId), Viewer);
}

// Without a bound client no viewer is registered or found, and nothing is closed.
TEST_F(Calls, WithoutABoundClientThereAreNoViewers) {
    ASSERT_TRUE(Service->AddViewer(HostId, Viewer));
    Binding.BindClient(nullptr, [](TWebRtcClientVcl&) {}, [](TWebRtcClientVcl&, uint64_t) {});
    EXPECT_EQ(Service->Viewer(HostId), nullptr);
    EXPECT_EQ(Service->ViewerCount(), 0);
    EXPECT_FALSE(Service->AddViewer(QStringLiteral("999"), Viewer));
    EXPECT_EQ(Service->CloseViewerCall(HostId, true), nullptr);
    EXPECT_EQ(ClosesSent(), 0);
}

}  // namespace
