// A controller's "init" through the local service reaches the admission of a host whose
// real-time client runs on the real library: the host's own event handlers send exactly one offer
// and its candidates ("label" a number); the controller's real-time client, a helper program,
// answers through the service, and ICE connects over 127.0.0.1. The statistics report of the
// connected peer then gives the route "P2P".

#include "tests/server/loopback_ice_fixture.h"

#include "server/incoming_admission.h"
#include "server/peer_message_envelope.h"
#include "server/rtc_admission_peers.h"
#include "server/rtc_client_event_handlers.h"
#include "transport/peer.h"

#include <mutex>

namespace {

using nlohmann::ordered_json;

class NoPromptWindow final : public IIncomingAdmissionWindow {
public:
    void BringAppToFront() override {}
    IncomingPromptAnswer ShowIncomingConnectionPrompt(const IncomingPromptRequest&) override { return {}; }
    void DisconnectAndCloseTab(const QString&) override {}
};

}  // namespace

class IncomingAdmissionIceTest : public LoopbackIceTest {
protected:
    void SetUp() override {
        LoopbackIceTest::SetUp();
        GV_NeedAuthToConn = false;
        GV_ConnectionRestricted = false;
        WatchHostState();
    }
    void TearDown() override {
        if (Rtc)
            Rtc->SetEvents({});
        Admission.reset();
        LoopbackIceTest::TearDown();
    }

    // The hub logged in, the relay handing "init" to the admission over the real client, and the
    // host's own event handlers bound to it.
    void WireTheHost() {
        LogInThroughTheRelay(nullptr);
        Peers = std::make_unique<RtcAdmissionPeers>(Rtc, [this](const QString& id, int32_t endpoint, const TPeerValues& values, bool) {
            return Rtc->AddPeer(id, endpoint, true, values) != nullptr;
        });
        Admission = std::make_unique<IncomingAdmission>(IncomingAdmissionParts{
            .window = &PromptWindow,
            .peers = Peers.get(),
            .hub = Hub.get(),
            .initializeClientRTCConnection =
                [this](bool activate, bool, TVideoCodec) {
                    Rtc->SetActive(activate);
                    return true;
                }});
        Relay = std::make_unique<PeerMessageRelay>(PeerMessageRelayParts{.window = &RelayWindow,
                                                                         .viewerLinks = &Viewers,
                                                                         .hub = Hub.get(),
                                                                         .rtcClient = Rtc,
                                                                         .admit = [this](const ReceivedPeerMessage& m) { Admission->Admit(m); }});
        Handlers = std::make_unique<RtcClientEventHandlers>(RtcClientEventHandlersParts{
            .hub = Hub.get(), .setRemoteCandidateType = [this](const QString& peer, const QString& route) {
                std::lock_guard lock(RouteLock);
                Routes << peer + QLatin1Char(' ') + route;
            }});
        Handlers->Bind(*Rtc);
    }

    QStringList routes() {
        std::lock_guard lock(RouteLock);
        return Routes;
    }

    NoPromptWindow PromptWindow;
    std::unique_ptr<RtcAdmissionPeers> Peers;
    std::unique_ptr<IncomingAdmission> Admission;
    std::unique_ptr<RtcClientEventHandlers> Handlers;
    std::mutex RouteLock;
    QStringList Routes;
};

TEST_F(IncomingAdmissionIceTest, AnInitGetsOneOfferAndCandidatesAndIceConnectsAndTheReportGivesP2P) {
    WireTheHost();
    const auto controller = Installation();
    Service.grant(controller->id(), OwnId);

    StartControllerClient();

    controller->send(controller->peerMessage(OwnId, QStringLiteral("init")));

    ASSERT_TRUE(ConnectThroughService(*controller)) << "host " << HostConnected.load() << " controller " << ControllerClient.connected();

    int offers = 0, candidates = 0;
    for (const ordered_json& frame : ControllerClient.received()) {
        const std::string type = frame.value("type", "");
        const ordered_json payload = ordered_json::parse(frame.value("payload", "{}"));
        offers += type == "offer";
        if (type == "candidate") {
            ++candidates;
            EXPECT_TRUE(payload["label"].is_number_integer()) << payload.dump();
        }
    }
    EXPECT_EQ(offers, 1);
    EXPECT_GE(candidates, 1);
    EXPECT_EQ(Rtc->CountPeer(), 1);

    // Every item goes through the handler; only the report item sets the route.
    Rtc->GetStats(controller->id());
    ASSERT_TRUE(PumpUntil([&] { return !routes().isEmpty(); }, SanitizerScaled(std::chrono::milliseconds(20000))));
    EXPECT_EQ(routes(), QStringList{controller->id() + QStringLiteral(" P2P")});
    Handlers->Unbind(*Rtc);
}

TEST_F(IncomingAdmissionIceTest, ADescriptionWithLineBreaksAndNonAsciiTextArrivesUnchanged) {
    WireTheHost();
    const auto observer = Installation();
    Service.grant(observer->id(), OwnId);
    const QString sdp = QStringLiteral("v=0\r\ns=Bürö ✓ 𝄞 \"quoted\" \\ back\r\nt=0 0\r\n");
    Handlers->rtcClientSdpCreateSuccess(observer->id(), QStringLiteral("offer"), sdp);
    const auto frame = observer->awaitFrame(QStringLiteral("message"), QStringLiteral("offer"), SanitizerScaled(std::chrono::milliseconds(15000)));
    ASSERT_TRUE(frame);
    const ordered_json payload = ordered_json::parse(frame->value("payload", "{}"));
    EXPECT_EQ(QString::fromStdString(payload.value("sdp", "")), sdp);
    Handlers->Unbind(*Rtc);
}
