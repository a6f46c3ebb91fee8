// A host's real-time client on the real library behind a hub on the local service: a scripted
// controller, whose own real-time client is a helper program, answers the host's offer; its
// answer and candidates come back through the service, the dispatcher and the relay, and ICE
// connects over 127.0.0.1.

#include "tests/server/relay_hub_fixture.h"

#include "server/peer_message_envelope.h"
#include "server/signalling_frame_writers.h"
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

}  // namespace

class PeerMessageRelayIceTest : public RelayHubTest {
protected:
    void SetUp() override {
        RelayHubTest::SetUp();
        // The fake library goes before the real one is loaded.
        Control.reset();
        Rtc.reset();
        qputenv("ZRQUOL_ICE_ADDRESS", "127.0.0.1");
        qputenv("ZRQUOL_KEEPALIVE_MS", QByteArray::fromStdString(SanitizerScaledKeepAlive(100, 600, 1200)));
        RtcLibraryFolder = QFileInfo(QStringLiteral(ZR_CLIENT_PEER_HELPER)).absolutePath();
        Rtc = std::make_shared<TWebRtcClientVcl>();
        ASSERT_TRUE(Rtc->ReadyForConnection());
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
            events.OnStatusChanged = [this](const auto&, TWebrtcState state) {
                if (IsConnected(int(state)))
                    HostConnected = true;
            };
        });
    }
    void TearDown() override {
        {
            std::lock_guard lock(SendLock);
            ControllerId.clear();
        }
        if (Helper) {
            Helper->send("quit");
            EXPECT_EQ(Helper->finish(SanitizerScaled(std::chrono::milliseconds(15000))), 0);
            Helper.reset();
        }
        if (Rtc)
            Rtc->SetEvents({});
        RelayHubTest::TearDown();
        qunsetenv("ZRQUOL_ICE_ADDRESS");
        qunsetenv("ZRQUOL_KEEPALIVE_MS");
    }

    // From the library's threads; nothing once the test ends.
    void SendToController(const QString& type, const ordered_json& payload) {
        std::lock_guard lock(SendLock);
        if (!ControllerId.isEmpty() && Hub)
            Hub->SendToSocketServer(PrepareJSONMessage({.peer = ControllerId, .type = type, .payload = AsciiFrameText(payload)}));
    }

    // The controller's side: the host's messages into the helper, the helper's answer and
    // candidates out as the controller's peer messages.
    void CarrySignalling(ScriptedSignallingClient& controller) {
        while (const auto frame = controller.awaitFrame(QStringLiteral("message"), {}, std::chrono::milliseconds(2))) {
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

    std::mutex SendLock;  // guards ControllerId against the library's threads
    QString ControllerId;
    std::unique_ptr<LineChildProcess> Helper;
    std::size_t HelperLinesSeen = 0;
    std::atomic<bool> HostConnected{false};
    bool HelperConnected = false;
};

TEST_F(PeerMessageRelayIceTest, TheControllersAnswerAndCandidatesReachTheHeldPeerAndIceConnects) {
    LogInThroughTheRelay(nullptr);
    const auto controller = Installation();
    Service.grant(controller->id(), OwnId);
    {
        std::lock_guard lock(SendLock);
        ControllerId = controller->id();
    }

    Helper = std::make_unique<LineChildProcess>(ZR_CLIENT_PEER_HELPER, std::map<std::string, std::string>{});
    std::size_t from = 0;
    ASSERT_EQ(Helper->waitLine("loaded ", from), "loaded 1");
    Helper->send("start " + OwnId.toStdString() + " 40800001");
    ASSERT_EQ(Helper->waitLine("started ", from), "started 1");
    HelperLinesSeen = from;

    Rtc->SetActive(true);
    TPeerValues values;
    values.Device = QStringLiteral("PC");
    values.FullRemoteVersion = 40800001;
    ASSERT_TRUE(Rtc->AddPeer(controller->id(), Rtc->FindEndPoint(), true, values));
    Rtc->CreateOffer(controller->id());

    const bool connected = PumpUntil(
        [&] {
            CarrySignalling(*controller);
            return HostConnected.load() && HelperConnected;
        },
        SanitizerScaled(std::chrono::milliseconds(60000)));
    EXPECT_TRUE(connected) << "host " << HostConnected.load() << " controller " << HelperConnected;
    EXPECT_EQ(GV_LastPeer.get(), controller->id());
    EXPECT_TRUE(Viewers.Lines.isEmpty()) << "a held peer's messages never go to a viewer";
}
