// A host's real-time client on the real library behind a hub on the local service: a scripted
// controller, whose own real-time client is a helper program, answers the host's offer; its
// answer and candidates come back through the service, the dispatcher and the relay, and ICE
// connects over 127.0.0.1.

#include "tests/server/loopback_ice_fixture.h"

#include "server/peer_message_envelope.h"
#include "server/signalling_frame_writers.h"
#include "transport/peer.h"

#include <mutex>

namespace {

using nlohmann::ordered_json;

}  // namespace

class PeerMessageRelayIceTest : public LoopbackIceTest {
protected:
    void SetUp() override {
        LoopbackIceTest::SetUp();
        // What the host's own handlers of these events will do: each description and candidate
        // leaves at once as a peer message to the controller.
        Rtc->EditEvents([this](TWebRtcClientEvents& events) {
            events.OnSdpCreateSuccess = [this](const auto&, const QString& type, const QString& sdp) {
                SendToController(type, ordered_json{{"type", type.toStdString()}, {"sdp", sdp.toStdString()}});
            };
            events.OnIceCandidate = [this](const auto&, int label, const QString& mid, const QString& text) {
                SendToController(QStringLiteral("candidate"),
                                 ordered_json{{"label", label}, {"id", mid.toStdString()}, {"candidate", text.toStdString()}});
            };
        });
        WatchHostState();
    }
    void TearDown() override {
        {
            std::lock_guard lock(SendLock);
            ControllerId.clear();
        }
        LoopbackIceTest::TearDown();
    }

    // From the library's threads; nothing once the test ends.
    void SendToController(const QString& type, const ordered_json& payload) {
        std::lock_guard lock(SendLock);
        if (!ControllerId.isEmpty() && Hub)
            Hub->SendToSocketServer(PrepareJSONMessage({.peer = ControllerId, .type = type, .payload = AsciiFrameText(payload)}));
    }

    std::mutex SendLock;  // guards ControllerId against the library's threads
    QString ControllerId;
};

TEST_F(PeerMessageRelayIceTest, TheControllersAnswerAndCandidatesReachTheHeldPeerAndIceConnects) {
    LogInThroughTheRelay(nullptr);
    const auto controller = Installation();
    Service.grant(controller->id(), OwnId);
    {
        std::lock_guard lock(SendLock);
        ControllerId = controller->id();
    }
    StartControllerClient();

    Rtc->SetActive(true);
    TPeerValues values;
    values.Device = QStringLiteral("PC");
    values.FullRemoteVersion = 40800001;
    ASSERT_TRUE(Rtc->AddPeer(controller->id(), Rtc->FindEndPoint(), true, values));
    Rtc->CreateOffer(controller->id());

    EXPECT_TRUE(ConnectThroughService(*controller)) << "host " << HostConnected.load() << " controller " << ControllerClient.connected();
    EXPECT_EQ(GV_LastPeer.get(), controller->id());
    EXPECT_TRUE(Viewers.Lines.isEmpty()) << "a held peer's messages never go to a viewer";
}
