// A controller's "init" through the local service reaches the admission of a host wired as the
// main window wires it: the real-time client on the real library, prepared at login and
// activated for the first controller by the real activation, the controller handed to the session
// component, which streams the host's screen (a private Xvfb display), and the host's own event
// handlers sending the description and candidates. The host sends exactly one offer and its
// candidates ("label" a number); the controller's real-time client, a helper program, answers
// through the service, ICE connects over 127.0.0.1 and the screen's frames reach the controller.
// The statistics report of the connected peer then gives the route "P2P".

#include "tests/server/loopback_ice_fixture.h"

#include "server/client_rtc_activation.h"
#include "server/incoming_admission.h"
#include "server/peer_message_envelope.h"
#include "server/rtc_admission_peers.h"
#include "server/rtc_client_event_handlers.h"
#include "tests/support/fake_drop_path_source.h"
#include "tests/support/fake_input_injector.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/x_screen_painter.h"
#include "tests/support/xvfb_display.h"

#include <algorithm>
#include <mutex>
#include <optional>

namespace {

using nlohmann::ordered_json;

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 360;
// The painted screen as the controller's helper reports a frame: its size and the colour of its
// centre (remote_frame_summary.h).
const std::string kPaintedScreen = "frame 640 360 192 0 0";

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
        // The library captures the display named in the environment, read as streaming starts.
        ASSERT_TRUE(Xvfb.started());
        ScreenDisplay.emplace("DISPLAY", Xvfb.name().toStdString());
        LoopbackIceTest::SetUp();
        ASSERT_TRUE(Painter.opened());
        Painter.fill(0, 0, kScreenWidth, kScreenHeight, 230, 30, 30);
        GV_NeedAuthToConn = false;
        GV_ConnectionRestricted = false;
        GV_IncomingVideoQuality = VQ_NONE;
        // The main window's reading of the screen at its start.
        GV_ScreenWidth = kScreenWidth;
        GV_ScreenHeight = kScreenHeight;
    }
    void TearDown() override {
        if (Rtc)
            RtcClientEventHandlers::Unbind(*Rtc);
        Relay.reset();
        Admission.reset();
        Peers.reset();
        Messages.reset();
        LetTheSessionComponentGo();
        LoopbackIceTest::TearDown();
        GV_ScreenWidth = 0;
        GV_ScreenHeight = 0;
        GV_IncomingVideoQuality = VQ_NONE;
    }

    // The host as the main window wires it: the session component bound to the client, the
    // dispatcher preparing both at login, the relay handing "init" to the admission, which
    // activates the client through the real activation and adds the controller through the
    // component; the host's own event handlers bound last.
    void WireTheHost() {
        Control = TZRTCDesktopControl::Create({.InputInjector = std::make_shared<FakeInputInjector>(),
                                               .DropPathSource = std::make_shared<FakeDropPathSource>()});
        Control->SetClientWebRTC(Rtc);
        Control->EditEvents([this](TZRTCDesktopControlEvents& events) {
            events.on<control_event::OnStartStreaming>(
                [this](const control_event::OnStartStreaming&) { ++StreamsStarted; });
        });
        Activation = std::make_unique<ClientRtcActivation>(ClientRtcActivationParts{.rtcClient = Rtc, .programFolder = ProgramFolder.path()});
        LogInThroughTheRelay(Control, [this](bool activate, bool defaultServers) {
            Activation->InitializeClientRTCConnection(activate, defaultServers, TVideoCodec::VP8);
        });
        Peers = std::make_unique<RtcAdmissionPeers>(Rtc, RtcAdmissionPeers::ThroughSession(*Control));
        Admission = std::make_unique<IncomingAdmission>(IncomingAdmissionParts{
            .window = &PromptWindow,
            .peers = Peers.get(),
            .hub = Hub.get(),
            .initializeClientRTCConnection = [this](bool activate, bool defaultServers,
                                                    TVideoCodec codec) { return Activation->InitializeClientRTCConnection(activate, defaultServers, codec); },
            .nativeLibraryFolder = RtcLibraryFolder});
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
        CountStatisticsItems();
        WatchHostState();
    }

    // Each statistics item once the host's handler had it: the plain ones, and the report.
    void CountStatisticsItems() {
        Rtc->EditEvents([this](TWebRtcClientEvents& events) {
            events.OnGetStats = [this, handler = events.OnGetStats](const auto& sender, const QString& id, int64_t ts, const QString& type,
                                                                     const QString& key, const QString& value) {
                if (handler)
                    handler(sender, id, ts, type, key, value);
                ++(type == QLatin1String("report") && key == QLatin1String("report") ? ReportItems : PlainItems);
            };
        });
    }

    // The component goes first and its cursor feed is seen to end: the feed holds the client for
    // a pass, and the client must not go on the feed's thread.
    void LetTheSessionComponentGo() {
        if (!Control)
            return;
        const auto feed = Control->CursorFeed();
        Control.reset();
        if (feed)
            EXPECT_TRUE(PumpUntil([&] { return feed->IsTerminated(); }, SanitizerScaled(std::chrono::milliseconds(20000))));
    }

    bool ControllerSees(ScriptedSignallingClient& controller, const std::string& frame) {
        return CarryUntil(
            controller,
            [&] {
                const std::vector<std::string> frames = ControllerClient.frames();
                return std::find(frames.begin(), frames.end(), frame) != frames.end();
            },
            std::chrono::milliseconds(30000));
    }

    QStringList routes() {
        std::lock_guard lock(RouteLock);
        return Routes;
    }

    XvfbDisplay Xvfb{kScreenWidth, kScreenHeight};
    std::optional<ScopedEnvironment> ScreenDisplay;
    XScreenPainter Painter{Xvfb.name()};
    NoPromptWindow PromptWindow;
    std::unique_ptr<ClientRtcActivation> Activation;
    std::unique_ptr<RtcAdmissionPeers> Peers;
    std::unique_ptr<IncomingAdmission> Admission;
    std::unique_ptr<RtcClientEventHandlers> Handlers;
    std::atomic<int> StreamsStarted{0};
    std::atomic<int> PlainItems{0};
    std::atomic<int> ReportItems{0};
    std::mutex RouteLock;
    QStringList Routes;
};

TEST_F(IncomingAdmissionIceTest, AnInitGetsOneOfferAndCandidatesIceConnectsAndTheScreenStreams) {
    WireTheHost();
    ASSERT_TRUE(Control->Connected()) << "the login answer prepares the session component";
    EXPECT_FALSE(Rtc->Active()) << "the login only prepares the client; the first controller activates it";
    const auto controller = Installation();
    ASSERT_TRUE(GrantByWhereIsHost(*controller));
    StartControllerClient();

    controller->send(controller->peerMessage(OwnId, QStringLiteral("init"), {}));
    ASSERT_TRUE(ConnectThroughService(*controller)) << "host " << HostConnected.load() << " controller " << ControllerClient.connected();

    EXPECT_TRUE(Rtc->Active());
    EXPECT_EQ(ControllerClient.receivedOfType("offer"), 1);
    EXPECT_GE(ControllerClient.receivedOfType("candidate"), 1);
    for (const ordered_json& frame : ControllerClient.received()) {
        if (frame.value("type", "") != "candidate")
            continue;
        const ordered_json payload = ordered_json::parse(frame.value("payload", "{}"));
        EXPECT_TRUE(payload["label"].is_number_integer()) << payload.dump();
    }
    EXPECT_EQ(Rtc->CountPeer(), 1);
    EXPECT_EQ(Control->GetControls().Count(), 1);
    EXPECT_TRUE(Control->InStreaming());
    EXPECT_EQ(StreamsStarted.load(), 1);

    // The host's screen, as painted, reaches the controller's client.
    EXPECT_TRUE(ControllerSees(*controller, kPaintedScreen))
        << "last frame: " << (ControllerClient.frames().empty() ? "none" : ControllerClient.frames().back());
    EXPECT_EQ(ControllerClient.receivedOfType("offer"), 1) << "one offer for one \"init\"";

    // Every statistics item goes through the handler; only the report item, which comes last,
    // sets the route.
    Rtc->GetStats(controller->id());
    ASSERT_TRUE(PumpUntil([&] { return ReportItems.load() == 1; }, SanitizerScaled(std::chrono::milliseconds(20000))));
    EXPECT_GT(PlainItems.load(), 0);
    EXPECT_EQ(routes(), QStringList{controller->id() + QStringLiteral(" P2P")});
}

TEST_F(IncomingAdmissionIceTest, ADescriptionWithLineBreaksAndNonAsciiTextArrivesUnchanged) {
    WireTheHost();
    const auto observer = Installation();
    ASSERT_TRUE(GrantByWhereIsHost(*observer));
    const QString sdp = QStringLiteral("v=0\r\ns=Bürö ✓ 𝄞 \"quoted\" \\ back\r\nt=0 0\r\n");
    Handlers->rtcClientSdpCreateSuccess(observer->id(), QStringLiteral("offer"), sdp);
    const auto frame = observer->awaitFrame(QStringLiteral("message"), QStringLiteral("offer"), SanitizerScaled(std::chrono::milliseconds(15000)));
    ASSERT_TRUE(frame);
    const ordered_json payload = ordered_json::parse(frame->value("payload", "{}"));
    EXPECT_EQ(QString::fromStdString(payload.value("sdp", "")), sdp);
}
