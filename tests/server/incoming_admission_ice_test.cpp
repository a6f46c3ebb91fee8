// A controller's "init" through the local service reaches the admission of a host whose
// real-time client runs on the real library: the host's own event handlers send exactly one offer
// and its candidates ("label" a number); the controller's real-time client, a helper program,
// answers through the service, and ICE connects over 127.0.0.1. The statistics report of the
// connected peer then gives the route "P2P".

#include "tests/server/relay_hub_fixture.h"

#include "server/incoming_admission.h"
#include "server/peer_message_envelope.h"
#include "server/rtc_admission_peers.h"
#include "server/rtc_client_event_handlers.h"
#include "tests/support/line_child_process.h"
#include "tests/support/sanitizer_slowdown.h"
#include "transport/peer.h"

#include <QFileInfo>
#include <mutex>
#include <sstream>

namespace {

using nlohmann::ordered_json;

std::string Base64(const QString& text) { return text.toUtf8().toBase64().toStdString(); }
QString Unbase64(const std::string& text) { return QString::fromUtf8(QByteArray::fromBase64(QByteArray::fromStdString(text))); }

bool IsConnected(int state) { return state == int(TWebrtcState::CONNECTED) || state == int(TWebrtcState::COMPLETED); }

class NoPromptWindow final : public IIncomingAdmissionWindow {
public:
    void BringAppToFront() override {}
    IncomingPromptAnswer ShowIncomingConnectionPrompt(const IncomingPromptRequest&) override { return {}; }
    void DisconnectAndCloseTab(const QString&) override {}
};

}  // namespace

class IncomingAdmissionIceTest : public RelayHubTest {
protected:
    void SetUp() override {
        RelayHubTest::SetUp();
        Control.reset();
        Rtc.reset();
        GV_NeedAuthToConn = false;
        GV_ConnectionRestricted = false;
        qputenv("ZRQUOL_ICE_ADDRESS", "127.0.0.1");
        qputenv("ZRQUOL_KEEPALIVE_MS", QByteArray::fromStdString(SanitizerScaledKeepAlive(100, 600, 1200)));
        RtcLibraryFolder = QFileInfo(QStringLiteral(ZR_CLIENT_PEER_HELPER)).absolutePath();
        Rtc = std::make_shared<TWebRtcClientVcl>();
        ASSERT_TRUE(Rtc->ReadyForConnection());
        Rtc->EditEvents([this](TWebRtcClientEvents& events) {
            events.OnStatusChanged = [this](const auto&, TWebrtcState state) {
                if (IsConnected(int(state)))
                    HostConnected = true;
            };
        });
    }
    void TearDown() override {
        if (Rtc)
            Rtc->SetEvents({});
        if (Helper) {
            Helper->send("quit");
            EXPECT_EQ(Helper->finish(SanitizerScaled(std::chrono::milliseconds(15000))), 0);
            Helper.reset();
        }
        Admission.reset();
        RelayHubTest::TearDown();
        qunsetenv("ZRQUOL_ICE_ADDRESS");
        qunsetenv("ZRQUOL_KEEPALIVE_MS");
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

    // The controller's side: the host's messages into the helper (kept in Received), the helper's
    // answer and candidates out as the controller's peer messages.
    void CarrySignalling(ScriptedSignallingClient& controller) {
        while (const auto frame = controller.awaitFrame(QStringLiteral("message"), {}, std::chrono::milliseconds(2))) {
            Received.push_back(*frame);
            const std::string type = frame->value("type", "");
            const ordered_json payload = ordered_json::parse(frame->value("payload", "{}"));
            if (type == "offer")
                Helper->send("remote offer " + Base64(QString::fromStdString(payload["sdp"])));
            else if (type == "candidate")
                Helper->send("cand " + std::to_string(payload["label"].get<int>()) + " " +
                             Base64(QString::fromStdString(payload["id"])) + " " + Base64(QString::fromStdString(payload["candidate"])));
        }
        for (const std::string& line : Helper->linesAfter(HelperLinesSeen, std::chrono::milliseconds(2))) {
            ++HelperLinesSeen;
            std::istringstream words(line);
            std::string kind;
            words >> kind;
            if (kind == "sdp") {
                std::string type, sdp;
                words >> type >> sdp;
                const ordered_json answer = {{"type", type}, {"sdp", Unbase64(sdp).toStdString()}};
                controller.send(controller.peerMessage(OwnId, QString::fromStdString(type), QString::fromStdString(answer.dump())));
            } else if (kind == "cand") {
                std::string label, mid, text;
                words >> label >> mid >> text;
                const ordered_json candidate = {{"label", std::stoi(label)}, {"id", Unbase64(mid).toStdString()},
                                                {"candidate", Unbase64(text).toStdString()}};
                controller.send(controller.peerMessage(OwnId, QStringLiteral("candidate"), QString::fromStdString(candidate.dump())));
            } else if (kind == "state") {
                int state = 0;
                words >> state;
                HelperConnected = HelperConnected || IsConnected(state);
            }
        }
    }

    QStringList routes() {
        std::lock_guard lock(RouteLock);
        return Routes;
    }

    NoPromptWindow PromptWindow;
    std::unique_ptr<RtcAdmissionPeers> Peers;
    std::unique_ptr<IncomingAdmission> Admission;
    std::unique_ptr<RtcClientEventHandlers> Handlers;
    std::unique_ptr<LineChildProcess> Helper;
    std::size_t HelperLinesSeen = 0;
    std::vector<ordered_json> Received;
    std::atomic<bool> HostConnected{false};
    bool HelperConnected = false;
    std::mutex RouteLock;
    QStringList Routes;
};

TEST_F(IncomingAdmissionIceTest, AnInitGetsOneOfferAndCandidatesAndIceConnectsAndTheReportGivesP2P) {
    WireTheHost();
    const auto controller = Installation();
    Service.grant(controller->id(), OwnId);

    Helper = std::make_unique<LineChildProcess>(ZR_CLIENT_PEER_HELPER, std::map<std::string, std::string>{});
    std::size_t from = 0;
    ASSERT_EQ(Helper->waitLine("loaded ", from), "loaded 1");
    Helper->send("start " + OwnId.toStdString() + " 40800001");
    ASSERT_EQ(Helper->waitLine("started ", from), "started 1");
    HelperLinesSeen = from;

    controller->send(controller->peerMessage(OwnId, QStringLiteral("init")));

    const bool connected = PumpUntil(
        [&] {
            CarrySignalling(*controller);
            return HostConnected.load() && HelperConnected;
        },
        SanitizerScaled(std::chrono::milliseconds(60000)));
    ASSERT_TRUE(connected) << "host " << HostConnected.load() << " controller " << HelperConnected;

    int offers = 0, candidates = 0;
    for (const ordered_json& frame : Received) {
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
