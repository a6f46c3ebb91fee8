// The client's events that are not commands, as the session component takes them: input events
// (view-only controllers, text that is no UTF-8), clipboard, file-drop and chat texts, connection
// states with the viewer steps, cursor shapes, and the privacy state read at every local frame.

#include "desktopcontrol/received_peer_bytes.h"
#include "desktopcontrol/win_viewer_interface.h"
#include "tests/support/desktop_control_fixture.h"
#include "tests/support/fake_peer.h"
#include "tests/support/qt_gtest_printers.h"
#include "tests/support/null_win_viewer.h"

#include <QImage>
#include <mutex>
#include <thread>

namespace {

// A viewer as the handlers see it: the status, the peer, the cursor record, what it was told.
class RecordingViewer final : public NullWinViewer {
public:
    std::mutex Lock;  // guards everything below
    ViewerStatus CurrentStatus = ViewerStatus::Connected;
    std::shared_ptr<TPeer> Peer;
    std::vector<TReasonsToDisconnect> ToldDisconnected;
    int Failures = 0;
    TScreenInfoIcon Cursor;
    int CursorWrites = 0;

    ViewerStatus Status() override {
        std::lock_guard lock(Lock);
        return CurrentStatus;
    }
    void DisconnectedByTheHost(TReasonsToDisconnect Reason) override {
        std::lock_guard lock(Lock);
        ToldDisconnected.push_back(Reason);
        CurrentStatus = ViewerStatus::DisconnectedByHost;
    }
    void ConnectionFailed() override {
        std::lock_guard lock(Lock);
        ++Failures;
    }
    void SetPeer(std::shared_ptr<TPeer> Value) override {
        std::lock_guard lock(Lock);
        Peer = std::move(Value);
    }
    std::shared_ptr<TPeer> GetPeer() override {
        std::lock_guard lock(Lock);
        return Peer;
    }
    TScreenInfoIcon ScreeCursroInfo() override {
        std::lock_guard lock(Lock);
        return Cursor;
    }
    void SetScreeCursroInfo(const TScreenInfoIcon& Value) override {
        std::lock_guard lock(Lock);
        Cursor = Value;
        ++CursorWrites;
    }
    void SetScreeCursroInfo(const QString& Name, bool Custom, bool Changed, bool IconChanged, QPoint Position, bool fIcon,
                            uint32_t xHotspot, uint32_t yHotspot) override {
        std::lock_guard lock(Lock);
        Cursor.Name = Name;
        Cursor.Custom = Custom;
        Cursor.Changed = Changed;
        Cursor.IconChanged = IconChanged;
        Cursor.Position = Position;
        Cursor.IconInfo = {fIcon, xHotspot, yHotspot};
        ++CursorWrites;
    }

    void SetStatus(ViewerStatus Value) override {
        std::lock_guard lock(Lock);
        CurrentStatus = Value;
    }
};

struct RaisedEvents {
    std::mutex Lock;  // guards everything below
    std::vector<std::pair<QString, TPerrEvent>> PeerEvents;
    std::vector<std::pair<QString, QString>> Clipboards;  // format, text
    std::vector<std::pair<QString, QString>> Chats;       // peer, text
    std::vector<std::pair<QString, TPeerConnectionStatus>> Statuses;
};

class PeerEventsTest : public DesktopControlFixture {
protected:
    void SetUp() override {
        DesktopControlFixture::SetUp();
        LogEverything();
        Control->EditEvents([this](TZRTCDesktopControlEvents& events) {
            events.on<control_event::OnPeerEvent>([this](const control_event::OnPeerEvent& E) {
                std::lock_guard lock(Raised.Lock);
                Raised.PeerEvents.emplace_back(E.id, E.EventType);
            });
            events.on<control_event::OnReceiveClipboard>([this](const control_event::OnReceiveClipboard& E) {
                std::lock_guard lock(Raised.Lock);
                Raised.Clipboards.emplace_back(E.ClipbrdFormat, E.Values);
            });
            events.on<control_event::OnReceiveChatMessage>([this](const control_event::OnReceiveChatMessage& E) {
                std::lock_guard lock(Raised.Lock);
                Raised.Chats.emplace_back(E.idPeer, E.Msg);
            });
            events.on<control_event::OnPeerConnectionStatusChange>(
                [this](const control_event::OnPeerConnectionStatusChange& E) {
                    std::lock_guard lock(Raised.Lock);
                    Raised.Statuses.emplace_back(E.id, E.State);
                });
        });
    }
    // A controller this side hosts, unless `role` says this side controls it.
    static std::shared_ptr<FakePeer> Peer(const QString& id, const QString& device = QStringLiteral("PC"),
                                          int32_t version = 40800001, bool onlyViewing = false,
                                          TPeerType role = TPType_Control) {
        auto peer = std::make_shared<FakePeer>(id, device, version, role);
        peer->UpdateInfo([&](TPeerInfo& info) { info.OnlyWieving = onlyViewing; });
        return peer;
    }
    // A bound client and a viewer registered for `id` (controller side).
    std::shared_ptr<RecordingViewer> RegisterViewer(const QString& id) {
        if (!Control->ClientWebRTC())
            Control->SetClientWebRTC(MakeClient());
        auto viewer = std::make_shared<RecordingViewer>();
        EXPECT_TRUE(Control->AddDViewer(id, viewer));
        return viewer;
    }
    RaisedEvents Raised;
};

TEST_F(PeerEventsTest, InputEventsOfViewOnlyControllersAndHostsAreDroppedAndStillCountAsContact) {
    const struct {
        const char* name;
        const char* id;
        bool onlyViewing;
        QByteArray data;
        const char* lastAction;  // IDControlLastAction afterwards
        bool raised;             // OnPeerEvent(TPE_DeskEvent)
        TPeerType role = TPType_Control;
    } rows[] = {
        {"controller", "c1", false, "|Mouse|Move|1|2|", "c1", true},
        {"view-only controller", "v1", true, "|Mouse|Move|3|4|", "c1", true},
        {"no UTF-8", "c2", false, QByteArray("|Key|Down|\xff\xfe|", 14), "c1", false},
        {"empty", "c3", false, QByteArray(), "c1", false},
        {"second controller", "c4", false, "|Mouse|Move|5|6|", "c4", true},
        // This side's host, whatever it claims about rights: its input never lands here.
        {"host", "h1", false, "|Mouse|Move|7|8|", "c4", true, TPType_Host},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        {
            std::lock_guard lock(Raised.Lock);
            Raised.PeerEvents.clear();
        }
        Control->ClientWebRTCReceiveDesktopEvent(
            Peer(QLatin1String(row.id), QStringLiteral("PC"), 40800001, row.onlyViewing, row.role), row.data);
        EXPECT_EQ(Control->IDControlLastAction(), QLatin1String(row.lastAction));
        std::lock_guard lock(Raised.Lock);
        EXPECT_EQ(Raised.PeerEvents.size(), row.raised ? 1u : 0u);
        if (row.raised)
            EXPECT_EQ(Raised.PeerEvents.front(), std::make_pair(QString::fromLatin1(row.id), TPerrEvent::TPE_DeskEvent));
    }
    EXPECT_TRUE(LogShows(QStringLiteral("[ClientWebRTCReceiveDesktopEvent] Invalid UTF-8: ")));
}

TEST_F(PeerEventsTest, AnUnreadableInputEventIsLoggedByItsVerbAndLengthNeverItsCharacters) {
    // The characters of key events are what the controller's user types, a password among them.
    const QByteArray texts[] = {
        "|Key|Press|65|s3cr3t",
        "|Key|Down|99999999999|s3cr3t|US|",
        "|KeySPE|Down|70000|s3cr3t|00000407",
    };
    const auto controller = Peer(QStringLiteral("c1"));
    for (const QByteArray& text : texts)
        Control->ClientWebRTCReceiveDesktopEvent(controller, text);
    EXPECT_TRUE(LogShows(QStringLiteral("[TTDesktopEvent.DoDesktopEvent]: |Key| of 32 characters EX Key is not a valid "
                                        "integer value")));
    EXPECT_TRUE(LogShows(QStringLiteral("[TTDesktopEvent.DoDesktopEvent]: |KeySPE| of 34 characters EX key code 70000 "
                                        "out of range")));
    EXPECT_FALSE(LogText().contains(QLatin1String("s3cr3t"))) << LogText().toStdString();
}

TEST_F(PeerEventsTest, ClipboardTextsAreReadByTheSendersVersion) {
    const QString text = QStringLiteral("h\u00e9 \u20ac");
    const QByteArray utf8 = text.toUtf8();
    const QByteArray utf16(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    const struct {
        const char* name;
        int32_t version;
        QByteArray data;
    } rows[] = {
        {"unknown version", 0, utf8},
        {"40301001", 40301001, utf8},
        {"40301002", 40301002, utf16},
        {"ours", 40800001, utf16},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        {
            std::lock_guard lock(Raised.Lock);
            Raised.Clipboards.clear();
        }
        Control->ClientWebRTCReceiveCliBoard(Peer(QStringLiteral("h1"), QStringLiteral("PC"), row.version), row.data);
        std::lock_guard lock(Raised.Lock);
        ASSERT_EQ(Raised.Clipboards.size(), 1u);
        EXPECT_EQ(Raised.Clipboards.front(), std::make_pair(QStringLiteral("CLIPTXT"), text));
    }
    // An empty text is not reported; a file-drop list is UTF-16 from any version, a chat UTF-8.
    {
        std::lock_guard lock(Raised.Lock);
        Raised.Clipboards.clear();
    }
    Control->ClientWebRTCReceiveCliBoard(Peer(QStringLiteral("h1")), QByteArray());
    Control->ClientWebRTCReceiveCliBoardHDROP(Peer(QStringLiteral("h1"), QStringLiteral("PC"), 40301001), utf16);
    Control->ClientWebRTCReceiveChatMessage(Peer(QStringLiteral("h1"), QStringLiteral("PC"), 40800001), utf8);
    std::lock_guard lock(Raised.Lock);
    ASSERT_EQ(Raised.Clipboards.size(), 1u);
    EXPECT_EQ(Raised.Clipboards.front(), std::make_pair(QStringLiteral("CLIPFILE"), text));
    ASSERT_EQ(Raised.Chats.size(), 1u);
    EXPECT_EQ(Raised.Chats.front(), std::make_pair(QStringLiteral("h1"), text));
}

TEST_F(PeerEventsTest, ConnectionStatesReachThePeerTheEventAndTheViewersOfMobileHosts) {
    const struct {
        const char* name;
        const char* device;
        TWebrtcState state;
        bool viewerPeerInSession0;
        bool changes;                 // status written and event raised
        TPeerConnectionStatus status;
        bool toldDisconnected;        // DisconnectedByTheHost(toDisconnect)
        bool failed;                  // ConnectionFailed
    } rows[] = {
        {"PC disconnected", "PC", TWebrtcState::DISCONNECTED, false, true, pcDISCONNECTED, false, false},
        {"IOS disconnected", "IOS", TWebrtcState::DISCONNECTED, false, true, pcDISCONNECTED, true, false},
        {"AND closed", "AND", TWebrtcState::CLOSED, false, true, pcCLOSED, true, false},
        {"IOS connected", "IOS", TWebrtcState::CONNECTED, false, true, pcCONNECTED, false, false},
        {"IOS checking", "IOS", TWebrtcState::CHECKING, false, true, pcCHECKING, false, false},
        {"IOS new", "IOS", TWebrtcState::RNEW, false, true, pcNEW, false, false},
        {"IOS completed", "IOS", TWebrtcState::COMPLETED, false, true, pcCOMPLETED, false, false},
        {"IOS connecting", "IOS", TWebrtcState::CONNECTING, false, true, pcCONNECTING, false, false},
        {"IOS failed", "IOS", TWebrtcState::FAILED, false, true, pcFAILED, false, true},
        {"IOS failed in session 0", "IOS", TWebrtcState::FAILED, true, true, pcFAILED, true, true},
        {"PC failed in session 0", "PC", TWebrtcState::FAILED, true, true, pcFAILED, false, true},
        {"IOS max", "IOS", TWebrtcState::MAX, false, false, pcCHECKING, false, false},
    };
    const auto client = MakeClient();
    Control->SetClientWebRTC(client);
    int row_number = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QString id = QStringLiteral("h%1").arg(++row_number);
        const auto viewer = RegisterViewer(id);
        if (row.viewerPeerInSession0) {
            const auto viewerPeer = AddPeer(*client, id);
            ASSERT_NE(viewerPeer, nullptr);
            viewerPeer->UpdateInfo([](TPeerInfo& info) { info.IsSession0 = true; });
            viewer->SetPeer(viewerPeer);
            std::lock_guard lock(Raised.Lock);
            Raised.Statuses.clear();  // the new peer's own first state
        }
        const auto sender = Peer(id, QLatin1String(row.device));
        sender->UpdateInfo([](TPeerInfo& info) { info.ConnectionStatus = pcCHECKING; });
        Control->ClientWebRTCStatusChanged(sender, row.state);
        EXPECT_EQ(sender->GetConnectionStatus(), row.changes ? row.status : pcCHECKING);
        {
            std::lock_guard lock(Raised.Lock);
            EXPECT_EQ(Raised.Statuses.size(), row.changes ? 1u : 0u);
            if (row.changes && !Raised.Statuses.empty())
                EXPECT_EQ(Raised.Statuses.front(), std::make_pair(id, row.status));
            Raised.Statuses.clear();
        }
        std::lock_guard lock(viewer->Lock);
        EXPECT_EQ(viewer->ToldDisconnected,
                  row.toldDisconnected ? std::vector{TReasonsToDisconnect::toDisconnect} : std::vector<TReasonsToDisconnect>{});
        EXPECT_EQ(viewer->CurrentStatus, row.toldDisconnected ? ViewerStatus::DisconnectedByHost : ViewerStatus::Connected);
        EXPECT_EQ(viewer->Failures, row.failed ? 1 : 0);
    }
    // A viewer without a peer gets the sender; without a viewer a mobile host's end is only logged.
    const auto viewer = RegisterViewer(QStringLiteral("777888999"));
    const auto peer = AddPeer(*client, QStringLiteral("777888999"));
    Control->ClientWebRTCStatusChanged(peer, TWebrtcState::CONNECTED);
    EXPECT_EQ(viewer->GetPeer(), peer);
    Control->ClientWebRTCStatusChanged(Peer(QStringLiteral("555"), QStringLiteral("IOS")), TWebrtcState::CLOSED);
    EXPECT_TRUE(LogShows(QStringLiteral("[ClientWebRTCOnStatusChanged]: DView not found 555")));
    EXPECT_TRUE(LogShows(QStringLiteral("[ClientWebRTCOnStatusChanged] DISCONNECTED h2 : IOS")));
    EndComponent(client);
}

QByteArray CursorPacket(const QByteArray& png, uint8_t xHigh, uint8_t xLow, uint8_t yHigh, uint8_t yLow) {
    QByteArray packet("CUSTOM");
    packet.append(char(xHigh)).append(char(xLow)).append(char(yHigh)).append(char(yLow));
    return packet + png;
}

TEST_F(PeerEventsTest, ACursorShapeIsTakenOnceAndAShortPacketIsBadData) {
    const auto viewer = RegisterViewer(QStringLiteral("h1"));
    {
        std::lock_guard lock(viewer->Lock);
        viewer->Cursor.Position = QPoint(40, 50);
    }
    const auto host = Peer(QStringLiteral("h1"), QStringLiteral("PC"), 40800001, false, TPType_Host);
    const QByteArray png("\x89PNG\r\n\x1a\n-first-image", 20);

    Control->ClientWebRTCReceiveCustomScreenIcon(host, CursorPacket(QByteArray(), 0, 1, 0, 2));  // 10 bytes
    EXPECT_TRUE(LogShows(QStringLiteral("[ClientWebRTCReceiveCustomScreenIcon] bad data 10")));
    Control->ClientWebRTCReceiveCustomScreenIcon(host, CursorPacket(png, 1, 2, 0, 5));
    {
        std::lock_guard lock(viewer->Lock);
        EXPECT_EQ(viewer->Cursor.Name, QStringLiteral("CUSTOM"));
        EXPECT_EQ(viewer->Cursor.IconInfo.xHotspot, 258u);
        EXPECT_EQ(viewer->Cursor.IconInfo.yHotspot, 5u);
        EXPECT_EQ(viewer->Cursor.Position, QPoint(40, 50));
        EXPECT_TRUE(viewer->Cursor.Custom && viewer->Cursor.Changed && viewer->Cursor.IconChanged);
        EXPECT_EQ(viewer->Cursor.Img, png);
    }
    const int writes = viewer->CursorWrites;
    Control->ClientWebRTCReceiveCustomScreenIcon(host, CursorPacket(png, 9, 9, 9, 9));  // the same image
    Control->ClientWebRTCReceiveCustomScreenIcon(Peer(QStringLiteral("other")), CursorPacket(png + "x", 0, 0, 0, 0));
    // A controller of this computer that carries the host's id.
    Control->ClientWebRTCReceiveCustomScreenIcon(Peer(QStringLiteral("h1")), CursorPacket(png + "y", 0, 0, 0, 0));
    EXPECT_EQ(viewer->CursorWrites, writes);
    Control->ClientWebRTCReceiveCustomScreenIcon(host, CursorPacket(png + "x", 0, 0, 0, 0));
    std::lock_guard lock(viewer->Lock);
    EXPECT_EQ(viewer->Cursor.Img, png + "x");
    EXPECT_EQ(viewer->Cursor.IconInfo.xHotspot, 0u);
}

TEST(CursorShapePacket, TheHeaderIsReadHighByteFirst) {
    EXPECT_FALSE(ReadCursorShapePacket(QByteArray(10, 'x')));
    EXPECT_FALSE(ReadCursorShapePacket(QByteArray()));
    const auto packet = ReadCursorShapePacket(QByteArray("CUSTOM\xff\xfe\x00\x01P", 11));
    ASSERT_TRUE(packet);
    EXPECT_EQ(packet->XHotspot, 65534u);
    EXPECT_EQ(packet->YHotspot, 1u);
    EXPECT_EQ(packet->Png, QByteArray("P"));
}

// Frames of this host's own screen: the privacy screen's state is read at each, and a change is
// told once to every controller.
TEST_F(PeerEventsTest, AChangedPrivacyStateIsToldOnceToEveryController) {
    const auto client = MakeClient();
    Control->SetClientWebRTC(client);
    client->SetCameraId(999);
    AdmitController(*client, QStringLiteral("c1"));
    AdmitController(*client, QStringLiteral("c2"));
    ASSERT_TRUE(PumpUntil([&] { return Control->GetControls().Count() == 2; }));
    ASSERT_NE(client->LocalVideoTrack(), 0u);
    const std::vector<uint8_t> frame(64, 7);
    size_t framesRead = Rtc()->Calls("rtc_get_blackScreen_status").size();
    // Frames arrive on the library's thread; each is read once the client's pool thread takes it.
    auto deliver = [&](int count) {
        std::thread([&] {
            for (int i = 0; i < count; ++i)
                Rtc()->DeliverFrame(client->LocalVideoTrack(), frame.data(), 4, 4);
        }).join();
        framesRead += size_t(count);
        EXPECT_TRUE(PumpUntil([&] { return Rtc()->Calls("rtc_get_blackScreen_status").size() >= framesRead; }));
    };
    auto told = [&](const char* line) { return SentTexts().count(QLatin1String(line)); };

    deliver(3);  // the privacy screen is off, as the component assumes at first
    EXPECT_EQ(told("|PRVMode|1|") + told("|PRVMode|0|"), 0);
    {
        std::lock_guard lock(Rtc()->Lock);
        Rtc()->BlackScreen = true;
    }
    deliver(1);
    EXPECT_TRUE(PumpUntil([&] { return told("|PRVMode|1|") == 2; }));
    deliver(5);
    {
        std::lock_guard lock(Rtc()->Lock);
        Rtc()->BlackScreen = false;
    }
    deliver(1);
    EXPECT_TRUE(PumpUntil([&] { return told("|PRVMode|0|") == 2; }));
    EXPECT_EQ(told("|PRVMode|1|"), 2);
    EXPECT_TRUE(LogShows(QStringLiteral("[ClientWebRTCRenderFrame] _PrivactMode Status changed to 1")));
    EndComponent(client);
}

}  // namespace
