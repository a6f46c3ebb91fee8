// The admission of a controller's "init", fed through the real relay of peer messages: a scripted
// window whose modal prompt can run frames of its own (a repeated "init", a "conerr") before it
// answers, a recorder of the real-time client and session component with its 20 endpoint slots,
// and a recorder of the frames sent back.

#include "server/incoming_admission.h"

#include "foundation/deployment_endpoints.h"
#include "foundation/global_vars.h"
#include "server/connection_restriction.h"
#include "server/peer_message_relay.h"
#include "server/peer_values_reader.h"
#include "tests/server/recording_viewer_links.h"
#include "tests/support/qt_gtest_printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <deque>
#include <gtest/gtest.h>
#include <map>

namespace {

using nlohmann::ordered_json;

const QString kController = QStringLiteral("700800900");
const QString kAddress = QStringLiteral("203.0.113.7");

QString InitFrame(const QString& from, const std::map<std::string, std::string>& extra = {}) {
    ordered_json frame = {{"msg", "message"},          {"from", from.toStdString()},     {"to", "100200300"},
                          {"type", "init"},            {"payload", ""},                  {"computer_descr", "Front desk"},
                          {"ipaddress_public", kAddress.toStdString()}, {"device", "PC"}, {"fullremoteversion", "40800001"}};
    for (const auto& [key, value] : extra)
        frame[key] = value;
    return QString::fromStdString(frame.dump());
}

QString ConErrFrame(const QString& from) {
    return QString::fromStdString(ordered_json{{"msg", "message"}, {"from", from.toStdString()}, {"to", "100200300"}, {"type", "conerr"}}.dump());
}

class RecordingHub final : public IRemoteMainForm {
public:
    void SendToSocketServer(const QString& msg) override { Frames << msg; }
    bool DisconnectFromGateway(CT_TReasonsToDisconnect) override { return true; }
    // The types sent to `peer`, in order.
    QStringList typesTo(const QString& peer) const {
        QStringList types;
        for (const QString& frame : Frames) {
            const ordered_json object = ordered_json::parse(frame.toStdString());
            if (object.value("to", "") == peer.toStdString())
                types << QString::fromStdString(object.value("type", ""));
        }
        return types;
    }
    QStringList Frames;
};

// The real-time client and session component as far as the admission sees them.
class RecordingPeers final : public IAdmissionPeers {
public:
    int32_t CountPeer() override { return int32_t(Slots.size()); }
    bool ContainPeer(const QString& id) override { return Slots.contains(id); }
    void CloseCall(const QString& id) override {
        Calls << QStringLiteral("close ") + id;
        Slots.remove(id);
    }
    int32_t FindEndPoint() override {
        for (int32_t slot = 0; slot < IncomingAdmission::kEndpointSlots; ++slot)
            if (!Slots.values().contains(slot))
                return slot;
        return IncomingAdmission::kEndpointSlots;
    }
    bool AddPeer(const QString& id, int32_t endpoint, const TPeerValues& values, bool forceGdi) override {
        Calls << QStringLiteral("add %1 %2%3").arg(id).arg(endpoint).arg(forceGdi ? QStringLiteral(" gdi") : QString());
        Slots[id] = endpoint;
        Added[id] = values;
        return true;
    }
    void CreateOffer(const QString& id) override { Calls << QStringLiteral("offer ") + id; }

    QMap<QString, int32_t> Slots;
    QMap<QString, TPeerValues> Added;
    QStringList Calls;
};

// The main window: its prompt runs the next script (which may feed frames, as the modal loop
// does) and then answers; a "conerr" for the asking controller closes the newest prompt.
class ScriptedWindow final : public IIncomingAdmissionWindow, public IPeerRelayWindow {
public:
    using Script = std::function<IncomingPromptAnswer(const IncomingPromptRequest&)>;

    void BringAppToFront() override { Calls << QStringLiteral("front"); }
    IncomingPromptAnswer ShowIncomingConnectionPrompt(const IncomingPromptRequest& request) override {
        Requests.push_back(request);
        Open.push_back({request.idIncomingConnection, false});
        const std::size_t mine = Open.size() - 1;
        Script script = Scripts.empty() ? Script([](const auto&) { return IncomingPromptAnswer{}; }) : Scripts.front();
        if (!Scripts.empty())
            Scripts.pop_front();
        IncomingPromptAnswer answer = script(request);
        if (Open[mine].closed)
            answer.aborted = true;
        Open.pop_back();
        return answer;
    }
    void DisconnectAndCloseTab(const QString& hostId) override { Calls << QStringLiteral("DISEXT ") + hostId; }

    void wakeonlan(const QString&) override {}
    void ShowWakeOnLanSent() override {}
    void CloseIncomingConnectionPrompt(const QString& controllerId) override {
        if (!Open.empty() && Open.back().controller == controllerId)
            Open.back().closed = true;
    }
    void DisconnectControl(const QString& controllerId, CT_TReasonsToDisconnect) override {
        Calls << QStringLiteral("disconnect ") + controllerId;
    }

    struct OpenPrompt {
        QString controller;
        bool closed;
    };
    std::deque<Script> Scripts;
    std::vector<IncomingPromptRequest> Requests;
    std::vector<OpenPrompt> Open;
    QStringList Calls;
};

IncomingPromptAnswer Accept(bool files, bool onlyViewing, bool clipboard) {
    return {.allowFileSharing = files, .allowOnlyVieving = onlyViewing, .shareClipboard = clipboard, .aborted = false};
}

}  // namespace

class IncomingAdmissionTest : public ::testing::Test {
protected:
    void SetUp() override {
        GV_ConnectionRestricted = false;
        GV_RestrictedIDIP = QStringList();
        GV_NeedAuthToConn = false;
        GV_PrivateMode = false;
        GV_ShareFiles = true;
        GV_ShareClipboard = true;
        GV_AllowOnlyViewing = false;
        GV_IncomingVideoQuality = VQ_NONE;
        Relay = std::make_unique<PeerMessageRelay>(PeerMessageRelayParts{
            .window = &Window, .viewerLinks = &Viewers, .hub = &Hub, .admit = [this](const ReceivedPeerMessage& m) { Admission->Admit(m); }});
        Admission = std::make_unique<IncomingAdmission>(IncomingAdmissionParts{
            .window = &Window,
            .peers = &Peers,
            .hub = &Hub,
            .initializeClientRTCConnection =
                [this](bool activate, bool defaultServers, TVideoCodec codec) {
                    Activations << QStringLiteral("%1 %2 %3").arg(activate).arg(defaultServers).arg(int(codec));
                    return true;
                },
            .nativeLibraryFolder = LibraryFolder.path()});
    }
    void TearDown() override {
        GV_ConnectionRestricted = false;
        GV_RestrictedIDIP = QStringList();
        GV_NeedAuthToConn = false;
        GV_PrivateMode = false;
    }
    void Feed(const QString& frame) { Relay->DoOnPeerMessage(frame); }
    int Offers(const QString& id) const { return int(Peers.Calls.count(QStringLiteral("offer ") + id)); }

    QTemporaryDir LibraryFolder;
    RecordingHub Hub;
    RecordingPeers Peers;
    ScriptedWindow Window;
    RecordingViewerLinks Viewers;
    QStringList Activations;
    std::unique_ptr<IncomingAdmission> Admission;
    std::unique_ptr<PeerMessageRelay> Relay;
};

// The settings and the prompt decide: admitted with exactly one offer, or refused with
// "notallowed" and nothing touched.
TEST_F(IncomingAdmissionTest, RestrictionsAndPromptDecideAdmission) {
    using Script = ScriptedWindow::Script;
    const Script none;
    const Script accept = [](const auto&) { return Accept(true, false, true); };
    const Script refuse = [](const auto&) { return IncomingPromptAnswer{.aborted = true}; };
    const struct Case {
        const char* name;
        bool restricted;
        QStringList listed;
        bool needAuth;
        std::map<std::string, std::string> extra;
        Script prompt;
        bool promptShown;
        bool admitted;
    } cases[] = {
        {"switch off", false, {}, false, {}, none, false, true},
        {"identifier listed, address not", true, {QStringLiteral("700800900")}, false, {}, none, false, true},
        {"another address listed", true, {QStringLiteral("10.0.0.1")}, false, {{"ipaddress_public", "fe80::AB"}}, none, false, false},
        {"address listed, identifier not", true, {kAddress}, false, {}, none, false, true},
        {"address listed ignoring case", true, {QStringLiteral("FE80::ab")}, false, {{"ipaddress_public", "fe80::AB"}}, none, false, true},
        {"neither listed", true, {QStringLiteral("111222333")}, false, {}, none, false, false},
        {"a part of an entry is no match", true, {QStringLiteral("7008009001")}, false, {}, none, false, false},
        {"empty list with the switch on", true, {}, false, {}, none, false, false},
        {"prompt accepted", false, {}, true, {}, accept, true, true},
        {"prompt refused", false, {}, true, {}, refuse, true, false},
        {"prompt timed out (aborted)", false, {}, true, {}, Script(), true, false},
        {"invitation asks though the host does not", false, {}, false, {{"Invite", "1"}, {"NeedApprovation", "1"}}, refuse, true, false},
        {"invitation waives the host's approval", false, {}, true, {{"Invite", "1"}, {"NeedApprovation", "0"}}, none, false, true},
        {"approval option without invitation is ignored", false, {}, true, {{"NeedApprovation", "0"}}, accept, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Hub.Frames.clear();
        Peers = RecordingPeers();
        Window.Requests.clear();
        Window.Scripts.clear();
        if (c.prompt)
            Window.Scripts.push_back(c.prompt);
        GV_ConnectionRestricted = c.restricted;
        GV_RestrictedIDIP = c.listed;
        GV_NeedAuthToConn = c.needAuth;

        Feed(InitFrame(kController, c.extra));

        EXPECT_EQ(Window.Requests.size(), c.promptShown ? 1u : 0u);
        EXPECT_EQ(Offers(kController), c.admitted ? 1 : 0);
        EXPECT_EQ(Hub.typesTo(kController), c.admitted ? QStringList() : QStringList{QStringLiteral("notallowed")});
        if (!c.admitted) {
            EXPECT_TRUE(Peers.Calls.isEmpty()) << Peers.Calls.join(QLatin1Char(',')).toStdString();
        }
    }
}

TEST_F(IncomingAdmissionTest, TheAcceptedPromptsChoicesReachThePeerAndClearPrivateMode) {
    GV_NeedAuthToConn = true;
    GV_PrivateMode = true;
    GV_ShareFiles = true;
    GV_ShareClipboard = false;
    Window.Scripts.push_back([](const IncomingPromptRequest& request) {
        EXPECT_TRUE(request.allowFileSharing);
        EXPECT_FALSE(request.shareClipboard);
        EXPECT_EQ(request.pcNameIncomingConnection, QStringLiteral("Front desk"));
        EXPECT_EQ(request.ipIncomingConnection, kAddress);
        return Accept(false, true, true);
    });
    Feed(InitFrame(kController));

    ASSERT_TRUE(Peers.Added.contains(kController));
    const TPeerValues values = Peers.Added[kController];
    EXPECT_FALSE(values.ShareFiles);
    EXPECT_TRUE(values.AllowOnlyWieving);
    EXPECT_TRUE(values.ShareClipboard);
    EXPECT_FALSE(values.PrivateMode);
    EXPECT_EQ(Window.Calls.first(), QStringLiteral("DISEXT ") + kController);
    EXPECT_TRUE(Window.Calls.contains(QStringLiteral("front")));
}

TEST_F(IncomingAdmissionTest, WithoutPromptPrivateModeIsTheHosts) {
    GV_PrivateMode = true;
    Feed(InitFrame(kController));
    ASSERT_TRUE(Peers.Added.contains(kController));
    EXPECT_TRUE(Peers.Added[kController].PrivateMode);
}

TEST_F(IncomingAdmissionTest, ARepeatedInitDuringThePromptOpensASecondOneAndOnlyTheNewestCounts) {
    GV_NeedAuthToConn = true;
    // The first prompt's loop handles the repeated "init"; its own answer, an acceptance given
    // after the second prompt was refused, changes nothing.
    Window.Scripts.push_back([this](const auto&) {
        Feed(InitFrame(kController));
        return Accept(true, false, true);
    });
    Window.Scripts.push_back([](const auto&) { return Accept(true, false, true); });
    Feed(InitFrame(kController));

    EXPECT_EQ(Window.Requests.size(), 2u);
    EXPECT_EQ(Offers(kController), 1);
    EXPECT_EQ(Peers.Slots.size(), 1);
    EXPECT_TRUE(Hub.typesTo(kController).isEmpty());
}

TEST_F(IncomingAdmissionTest, AnOlderPromptsRefusalAfterTheNewestWasAcceptedSendsNothing) {
    GV_NeedAuthToConn = true;
    Window.Scripts.push_back([this](const auto&) {
        Feed(InitFrame(kController));
        return IncomingPromptAnswer{.aborted = true};
    });
    Window.Scripts.push_back([](const auto&) { return Accept(true, false, true); });
    Feed(InitFrame(kController));

    EXPECT_EQ(Offers(kController), 1);
    EXPECT_TRUE(Hub.typesTo(kController).isEmpty()) << Hub.Frames.join(QLatin1Char('\n')).toStdString();
}

TEST_F(IncomingAdmissionTest, AConErrClosesThePromptAsARefusal) {
    GV_NeedAuthToConn = true;
    Window.Scripts.push_back([this](const auto&) {
        Feed(ConErrFrame(kController));
        return Accept(true, false, true);  // what the user would have said, too late
    });
    Feed(InitFrame(kController));

    EXPECT_EQ(Offers(kController), 0);
    EXPECT_EQ(Hub.typesTo(kController), QStringList{QStringLiteral("notallowed")});
    EXPECT_TRUE(Window.Calls.contains(QStringLiteral("disconnect ") + kController));
}

TEST_F(IncomingAdmissionTest, ARepeatedControllerIsReplacedInItsSlotAndTheTwentyFirstGetsNothing) {
    for (int index = 0; index < IncomingAdmission::kEndpointSlots; ++index)
        Feed(InitFrame(QString::number(500000000 + index)));
    ASSERT_EQ(Peers.Slots.size(), IncomingAdmission::kEndpointSlots);
    EXPECT_EQ(Activations.size(), 1) << "only the first controller activates the client";

    const QString repeated = QStringLiteral("500000003");
    Peers.Calls.clear();
    Feed(InitFrame(repeated));
    EXPECT_EQ(Peers.Calls, (QStringList{QStringLiteral("close ") + repeated, QStringLiteral("add ") + repeated + QStringLiteral(" 3"),
                                        QStringLiteral("offer ") + repeated}));

    Peers.Calls.clear();
    Hub.Frames.clear();
    Feed(InitFrame(kController));
    EXPECT_TRUE(Peers.Calls.isEmpty()) << Peers.Calls.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(Hub.Frames.isEmpty()) << "a full table answers nothing";
}

TEST_F(IncomingAdmissionTest, RequestedQualityCodecAndDefaultServers) {
    const struct {
        const char* setting;
        TZRTCVideoQualty level;
    } qualities[] = {{"VQ_Poor", VQ_Poor},     {"VQ_Lower", VQ_Lower}, {"VQ_Medium", VQ_Medium}, {"VQ_Highest", VQ_Highest},
                     {"VQ_Ultra", VQ_Medium},  {"", VQ_Medium},        {"vq_poor", VQ_Medium}};
    for (const auto& q : qualities) {
        SCOPED_TRACE(q.setting);
        Feed(InitFrame(kController, {{"VideoSetting", q.setting}}));
        EXPECT_EQ(GV_IncomingVideoQuality.load(), q.level);
    }

    Peers = RecordingPeers();
    Activations.clear();
    DeploymentEndpoints endpoints = Deployment::endpoints();
    endpoints.globalSignallingHost = QStringLiteral("signal.example.test");
    Deployment::setEndpointsForTests(endpoints);
    GV_WebSocketHost = QStringLiteral("signal.example.test");
    Feed(InitFrame(kController, {{"UseDefaultICE", "0"}, {"VideoCodec", "VP9"}}));
    GV_WebSocketHost = QStringLiteral("regional.example.test");
    Peers = RecordingPeers();
    Feed(InitFrame(kController, {{"UseDefaultICE", "0"}}));
    Deployment::restoreEndpoints();
    EXPECT_EQ(Activations, (QStringList{QStringLiteral("1 0 %1").arg(int(TVideoCodec::VP9)), QStringLiteral("1 1 %1").arg(int(TVideoCodec::H264))}));
}

TEST_F(IncomingAdmissionTest, TheMarkerFileForcesPlainCapture) {
    Feed(InitFrame(kController));
    EXPECT_TRUE(Peers.Calls.contains(QStringLiteral("add ") + kController + QStringLiteral(" 0")));
    QFile marker(QDir(LibraryFolder.path()).filePath(QStringLiteral("ForceGDICapture")));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    Feed(InitFrame(kController));
    EXPECT_TRUE(Peers.Calls.contains(QStringLiteral("add ") + kController + QStringLiteral(" 0 gdi")));
    EXPECT_TRUE(GV_ForceGDICapture.load());
    GV_ForceGDICapture = false;
}

TEST(PeerValuesReader, FieldsDefaultsAndInvitation) {
    GV_ShareClipboard = true;
    GV_AllowOnlyViewing = true;
    GV_NeedAuthToConn = false;
    GV_PrivateMode = true;
    GV_ShareFiles = true;
    TPeerValues plain = GetIntPeeerMessage(QStringLiteral(
        R"({"from":"1","computer_name":"box","device":"IOS","remoteversion":"4.8","fullremoteversion":"x1","ShareClipboard":"0","videocodec":"AV1","session0":"1","remoteguid":"g"})"));
    EXPECT_EQ(plain.Computer_name, QStringLiteral("box"));
    EXPECT_EQ(plain.Device, QStringLiteral("IOS"));
    EXPECT_EQ(plain.FullRemoteVersion, 0);
    EXPECT_TRUE(plain.ShareClipboard) << "an option without Invite is the host's";
    EXPECT_TRUE(plain.PrivateMode);
    EXPECT_TRUE(plain.isSession0);
    EXPECT_EQ(plain.VideoCodec, TVideoCodec::AV1);
    EXPECT_EQ(plain.Guid, QStringLiteral("g"));

    TPeerValues invited = GetIntPeeerMessage(QStringLiteral(
        R"({"Invite":"1","ShareClipboard":"0","AllowOnlyVieving":"0","NeedApprovation":"1","AllowFileSharing":"yes","VideoCodec":"nonsense"})"));
    EXPECT_FALSE(invited.ShareClipboard);
    EXPECT_FALSE(invited.AllowOnlyWieving);
    EXPECT_TRUE(invited.NeedApprovation);
    EXPECT_FALSE(invited.ShareFiles);
    EXPECT_FALSE(invited.PrivateMode);
    EXPECT_EQ(invited.VideoCodec, TVideoCodec::H264);

    TPeerValues bare = GetIntPeeerMessage(QStringLiteral("not json"));
    EXPECT_EQ(bare.Device, QStringLiteral("PC"));
    EXPECT_EQ(bare.VersionRemote, QStringLiteral("0"));
    EXPECT_EQ(bare.VideoCodec, TVideoCodec::H264);
    GV_PrivateMode = false;
    GV_AllowOnlyViewing = false;
}
