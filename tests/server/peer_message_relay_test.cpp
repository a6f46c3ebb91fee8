// The relay of peer messages fed frames directly, over a real-time client on the fake library
// (its journal shows what reached a held peer), a recording viewer-links port and window, and a
// recorder of the frames sent back.

#include "server/peer_message_relay.h"

#include "foundation/global_vars.h"
#include "platform/desktop_attachment.h"
#include "tests/server/recording_peer_relay_window.h"
#include "tests/server/recording_viewer_links.h"
#include "tests/support/fake_rtc_library.h"
#include "tests/support/program_log_capture.h"
#include "tests/support/qt_gtest_printers.h"
#include "transport/peer.h"
#include "transport/webrtc_client_vcl.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>

namespace {

using nlohmann::ordered_json;

const QString kTarget = QStringLiteral("400500600");      // the host we are connecting to
const QString kController = QStringLiteral("700800900");  // a controller our client holds
const QString kViewerHost = QStringLiteral("321321321");  // a host with a viewer link already
const QString kStranger = QStringLiteral("123123123");

const QString kCandidate = QStringLiteral("candidate:1 1 UDP 2122260223 127.0.0.1 50000 typ host");

// A peer message as an installation writes it; `payload` is the member's JSON value.
QString Frame(const QString& from, const QString& type, const ordered_json& payload = "", const QString& device = QStringLiteral("PC")) {
    ordered_json frame = {{"msg", "message"},    {"from", from.toStdString()},     {"to", "100200300"},
                          {"type", type.toStdString()}, {"payload", payload}, {"computer_descr", "PC-1"},
                          {"device", device.toStdString()}, {"remoteguid", "guid-" + from.toStdString()}};
    return QString::fromStdString(frame.dump());
}

std::string PayloadText(const ordered_json& object) { return object.dump(); }

class RecordingHub final : public IRemoteMainForm {
public:
    void SendToSocketServer(const QString& msg) override { Sent << msg; }
    bool DisconnectFromGateway(CT_TReasonsToDisconnect) override { return true; }
    QStringList Sent;
};

}  // namespace

class PeerMessageRelayTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(NoXServers.isValid());
        DesktopAttachment::SetXSocketFolder(NoXServers.path());
        RtcLibraryFolder = QString::fromLocal8Bit(FakeRtcLibraryFolder());
        Client = std::make_shared<TWebRtcClientVcl>();
        ASSERT_TRUE(Client->ReadyForConnection());
        Rtc = AttachFakeRtcLibrary();
        ASSERT_NE(Rtc, nullptr);
        Client->SetActive(true);
        GV_IDRemote = QStringLiteral("100200300");
        Fresh();
        Relay = std::make_unique<PeerMessageRelay>(PeerMessageRelayParts{
            .window = &Window,
            .viewerLinks = &Viewers,
            .hub = &Hub,
            .rtcClient = Client,
            .admit = [this](const ReceivedPeerMessage& message) { Handed << QStringLiteral("admit ") + message.from; },
            .inviteToConnect = [this](const ReceivedPeerMessage& message) {
                Handed << QStringLiteral("invite %1 %2").arg(message.from, ::PayloadText(message, "code"));
            },
            .inviteToSession = [this](const ReceivedPeerMessage& message) {
                Handed << QStringLiteral("session invite %1 %2").arg(message.from, ::PayloadText(message, "note"));
            },
        });
    }
    void TearDown() override {
        Relay.reset();
        Client.reset();
        RtcLibraryFolder = QString();
        DesktopAttachment::SetXSocketFolder(QString());
        GV_NewConnectionParam = TNewConnectionParam{};
        GV_LastPeer = QString();
        GV_IDRemote = QString();
    }

    // A new outgoing attempt to the target, nothing recorded, the viewer host's link in place.
    void Fresh() {
        TNewConnectionParam attempt;
        attempt.IdTHost = kTarget;
        attempt.VideoQuality = VQ_Highest;
        GV_NewConnectionParam = attempt;
        GV_LastPeer = QString();
        Viewers.Viewers = {kViewerHost};
        Viewers.Lines.clear();
        Viewers.Delivers = true;
        Window.Calls.clear();
        Hub.Sent.clear();
        Handed.clear();
    }

    // A new call of the controller (a new connection in the fake library's journal).
    rtc_handle HoldController() {
        TPeerValues values;
        values.Device = QStringLiteral("PC");
        const auto peer = std::dynamic_pointer_cast<TPeer>(Client->AddPeer(kController, Client->FindEndPoint(), true, values));
        return peer ? peer->GetPc() : 0;
    }

    // Everything that left the relay, one short text each: what the held peer got, the viewer
    // lines, the window's calls, the frames sent back and what the later handlers got.
    QStringList Observed(rtc_handle pc) {
        QStringList seen;
        if (pc != 0) {
            const FakeRtcPeerConnection connection = Rtc->PeerConnection(pc);
            if (!connection.RemoteType.empty())
                seen << QStringLiteral("remote ") + QString::fromStdString(connection.RemoteType);
            for (std::size_t i = 0; i < Rtc->Calls("rtc_create_answer").size(); ++i)
                seen << QStringLiteral("answer created");
            for (const std::string& candidate : connection.RemoteCandidates)
                seen << QStringLiteral("candidate ") + QString::fromStdString(candidate);
        }
        for (const ViewerLine& line : Viewers.Lines)
            seen << QStringLiteral("viewer %1 %2").arg(line.type, line.hostId);
        seen << Window.Calls;
        for (const QString& sent : Hub.Sent) {
            const ordered_json frame = ordered_json::parse(sent.toStdString());
            seen << QStringLiteral("sent %1 to %2").arg(QString::fromStdString(frame["type"]), QString::fromStdString(frame["to"]));
        }
        seen << Handed;
        return seen;
    }

    QTemporaryDir NoXServers;
    std::shared_ptr<TWebRtcClientVcl> Client;
    FakeRtcState* Rtc = nullptr;
    RecordingViewerLinks Viewers;
    RecordingPeerRelayWindow Window;
    RecordingHub Hub;
    QStringList Handed;
    std::unique_ptr<PeerMessageRelay> Relay;
};

TEST_F(PeerMessageRelayTest, EachTypeReachesItsHandler) {
    const ordered_json candidate = {{"label", 1}, {"id", "video"}, {"candidate", kCandidate.toStdString()}};
    const ordered_json offer = {{"type", "offer"}, {"sdp", "v=0\r\n"}};
    const ordered_json answer = {{"type", "answer"}, {"sdp", "v=0\r\n"}};
    const QString appliedCandidate = QStringLiteral("candidate video|1|") + kCandidate;
    struct Case {
        const char* name;
        QString frame;
        QStringList observed;
        QString lastPeer;
        QString errorType;
        bool answered;
    } const cases[] = {
        {"a numeric label is applied as its decimal text", Frame(kController, "candidate", PayloadText(candidate)),
         {appliedCandidate}, kController, {}, false},
        {"a label given as text", Frame(kController, "candidate", R"({"label":"1","id":"video","candidate":")" + kCandidate.toStdString() + "\"}"),
         {appliedCandidate}, kController, {}, false},
        {"an offer of a held peer is answered", Frame(kController, "offer", PayloadText(offer)),
         {"remote offer", "answer created"}, kController, {}, false},
        {"an answer of a held peer is set", Frame(kController, "answer", PayloadText(answer)), {"remote answer"}, kController, {}, false},
        {"an unknown type from a held peer is ignored", Frame(kController, "future", PayloadText(offer)), {}, kController, {}, false},
        {"an offer of a held peer without its description", Frame(kController, "offer", R"({"type":"offer"})"), {}, kController, {}, false},
        {"an unknown type from the target is forwarded", Frame(kTarget, "future"), {"viewer future " + kTarget}, kTarget, {}, true},
        {"the target's refusal keeps its trailing blank and forwards nothing", Frame(kTarget, "notallowed"), {}, kTarget,
         "IDIPNOTALLOWED ", false},
        {"a refusal from anyone else changes nothing", Frame(kStranger, "notallowed"), {}, {}, {}, false},
        {"wake-on-LAN without confirmation", Frame(kStranger, "wol", R"({"mac_addresses":"AA-BB-CC-DD-EE-01|AA-BB-CC-DD-EE-02","giveSocketMsgBack":"0"})"),
         {"wake AA-BB-CC-DD-EE-01|AA-BB-CC-DD-EE-02"}, {}, {}, false},
        {"wake-on-LAN confirmed", Frame(kStranger, "wol", R"({"mac_addresses":"AA-BB-CC-DD-EE-01","giveSocketMsgBack":"1"})"),
         {"wake AA-BB-CC-DD-EE-01", "sent wolok to " + kStranger}, {}, {}, false},
        {"wake-on-LAN without addresses still confirms", Frame(kStranger, "wol", R"({"giveSocketMsgBack":"1"})"),
         {"sent wolok to " + kStranger}, {}, {}, false},
        {"the confirmation is shown", Frame(kTarget, "wolok"), {"wake-on-lan sent shown"}, {}, {}, false},
        {"a connection error closes the controller's prompt and the controller", Frame(kController, "conerr"),
         {"close prompt " + kController, "disconnect " + kController + " 2"}, {}, {}, false},
        {"init goes to the admission", Frame(kStranger, "init"), {"admit " + kStranger}, {}, {}, false},
        {"an invitation to connect", Frame(kStranger, "invite", R"({"code":"c0de"})"), {"invite " + kStranger + " c0de"}, {}, {}, false},
        {"an invitation to a session", Frame(kStranger, "session_invite", R"({"code":"c","note":"hi"})"),
         {"session invite " + kStranger + " hi"}, {}, {}, false},
        {"a mobile sender's embedded payload is read like a string one", Frame(kController, "candidate", candidate, QStringLiteral("IOS")),
         {appliedCandidate}, kController, {}, false},
        {"a mobile sender's string payload", Frame(kController, "candidate", PayloadText(candidate), QStringLiteral("IOS")),
         {appliedCandidate}, kController, {}, false},
        {"a mobile sender's payload after other text", Frame(kController, "candidate", "json: " + PayloadText(candidate), QStringLiteral("IOS")),
         {appliedCandidate}, kController, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        const rtc_handle pc = HoldController();
        ASSERT_NE(pc, 0u);
        Rtc->ClearJournal();
        Relay->DoOnPeerMessage(c.frame);
        EXPECT_EQ(Observed(pc), c.observed);
        EXPECT_EQ(GV_LastPeer.get(), c.lastPeer);
        const TNewConnectionParam attempt = GV_NewConnectionParam;
        EXPECT_EQ(attempt.ErrorType, c.errorType);
        EXPECT_EQ(attempt.ResponceReceived, c.answered);
        EXPECT_FALSE(attempt.Error);
    }
}

TEST_F(PeerMessageRelayTest, TheTargetsOfferAndCandidateReachTheViewerInOrderAndUnchanged) {
    const QString offer = Frame(kTarget, "offer", R"({"type":"offer","sdp":"v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\n"})");
    // Spacing, escapes and key order the relay never writes itself.
    const QString candidate = QStringLiteral("{ \"payload\":\"{\\\"label\\\":0}\", \"type\":\"candidate\",\"from\":\"%1\","
                                             "\"msg\":\"message\",\"x\":\"\\u00e9\\/\" }")
                                  .arg(kTarget);
    Relay->DoOnPeerMessage(offer);
    Relay->DoOnPeerMessage(candidate);
    ASSERT_EQ(Viewers.Lines.size(), 2);
    EXPECT_EQ(Viewers.Lines[0].text, offer);
    EXPECT_EQ(Viewers.Lines[1].text, candidate);
    const ViewerLine& first = Viewers.Lines[0];
    EXPECT_EQ(first.hostId, kTarget);
    EXPECT_EQ(first.device, QStringLiteral("PC"));
    EXPECT_EQ(first.guidHost, QStringLiteral("guid-") + kTarget);
    EXPECT_EQ(first.videoQuality, VQ_Highest);
    EXPECT_EQ(first.type, QStringLiteral("offer"));
    EXPECT_TRUE(GV_NewConnectionParam.get().ResponceReceived);
    EXPECT_EQ(GV_LastPeer.get(), kTarget);
}

TEST_F(PeerMessageRelayTest, OnlyALineAViewerGotAnswersTheAttemptAndOnlyTheTargetsFailsIt) {
    struct Case {
        const char* name;
        QString from;
        bool delivers;
        bool answeredBefore;
        bool answered;
        QString errorType;
    } const cases[] = {
        {"the target's line delivered", kTarget, true, false, true, {}},
        {"the target's line not delivered", kTarget, false, false, false, "NOVIEWER"},
        {"a later line of an answered attempt not delivered", kTarget, false, true, true, {}},
        {"another host's line delivered", kViewerHost, true, false, false, {}},
        {"another host's line not delivered", kViewerHost, false, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        GV_NewConnectionParam.update([&](TNewConnectionParam& attempt) { attempt.ResponceReceived = c.answeredBefore; });
        Viewers.Delivers = c.delivers;
        Relay->DoOnPeerMessage(Frame(c.from, "offer", R"({"type":"offer","sdp":"v=0"})"));
        EXPECT_EQ(Viewers.Lines.size(), 1);
        const TNewConnectionParam attempt = GV_NewConnectionParam;
        EXPECT_EQ(attempt.ResponceReceived, c.answered);
        EXPECT_EQ(attempt.ErrorType, c.errorType);
        EXPECT_EQ(attempt.Error, !c.errorType.isEmpty());
        EXPECT_EQ(GV_LastPeer.get(), c.from);
    }
}

TEST_F(PeerMessageRelayTest, AThirdIdReachesNoViewerAndIsLogged) {
    ProgramLogCapture log;
    Relay->DoOnPeerMessage(Frame(kStranger, "offer", R"({"type":"offer","sdp":"v=0"})"));
    Relay->DoOnPeerMessage(Frame(kStranger, "candidate", R"({"label":0,"id":"0","candidate":"c"})"));
    EXPECT_TRUE(Viewers.Lines.isEmpty());
    EXPECT_FALSE(GV_NewConnectionParam.get().ResponceReceived);
    EXPECT_TRUE(GV_LastPeer.get().isEmpty());
    EXPECT_TRUE(log.text().contains(QStringLiteral("[TPrimaryForm.DoOnPeerMessage]offer from ") + kStranger + QStringLiteral(" dropped")))
        << log.text().toStdString();
}

TEST_F(PeerMessageRelayTest, MalformedFramesAreLoggedAndChangeNothing) {
    ProgramLogCapture log;
    const rtc_handle pc = HoldController();
    Rtc->ClearJournal();
    const QString frames[] = {
        QStringLiteral("not json"),
        QStringLiteral("[\"message\"]"),
        QString(),
        QString(100000, QLatin1Char('{')),
        QStringLiteral("{\"msg\":\"message\",\"from\":400500600,\"type\":\"offer\",\"payload\":\"{}\"}"),
        QStringLiteral("{\"msg\":\"message\",\"from\":\"\",\"type\":\"offer\"}"),
        QStringLiteral("{\"msg\":\"message\",\"from\":\"400500600\",\"type\":null}"),
        Frame(kTarget, "offer", "no json"),
        Frame(kTarget, "offer", "[1,2]"),
        Frame(kTarget, "offer", ordered_json{{"type", "offer"}}),  // an embedded object from a computer
        Frame(kController, "candidate", "{\"label\":"),
        Frame(kStranger, "wol", "{\"mac_addresses\":\"AA\""),
    };
    for (const QString& frame : frames)
        Relay->DoOnPeerMessage(frame);
    EXPECT_EQ(Observed(pc), QStringList());
    const TNewConnectionParam attempt = GV_NewConnectionParam;
    EXPECT_FALSE(attempt.ResponceReceived);
    EXPECT_TRUE(attempt.ErrorType.isEmpty());
    EXPECT_TRUE(GV_LastPeer.get().isEmpty());
    const QString logged = log.text();
    EXPECT_EQ(logged.count(QStringLiteral(" Invalid JSON Message ")), 7) << logged.toStdString();
    EXPECT_EQ(logged.count(QStringLiteral("GetPayload EX")), 5) << logged.toStdString();
}

TEST_F(PeerMessageRelayTest, TheAttemptsOtherFieldsWrittenMeanwhileAreKept) {
    // The connection thread writes its own fields of the attempt while the viewer port holds the
    // main thread; the relay's answer must not undo them.
    std::atomic<bool> lastPeerSeen{false};
    Viewers.WhileSending = [&] {
        std::thread connectionThread([&] {
            lastPeerSeen = GV_LastPeer.get() == kTarget;
            GV_NewConnectionParam.update([](TNewConnectionParam& attempt) { attempt.Connected = true; });
        });
        connectionThread.join();
    };
    Relay->DoOnPeerMessage(Frame(kTarget, "offer", R"({"type":"offer","sdp":"v=0"})"));
    EXPECT_TRUE(lastPeerSeen.load());
    const TNewConnectionParam attempt = GV_NewConnectionParam;
    EXPECT_TRUE(attempt.ResponceReceived);
    EXPECT_TRUE(attempt.Connected);
}
