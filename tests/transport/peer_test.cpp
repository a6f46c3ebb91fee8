#include "transport/peer.h"

#include "tests/support/client_event_sink.h"
#include "tests/support/fake_rtc_client_fixture.h"
#include "transport/message_identifier.h"

#include <QStringEncoder>
#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;

std::string Raw(const char* bytes, size_t size) { return std::string(bytes, size); }
QByteArray Utf16(const QString& text) { return QStringEncoder(QStringEncoder::Utf16LE)(text); }
std::string PieceMessage(QChar marker, const QString& piece) {
    const QByteArray bytes = QByteArray("C\0", 2) + Utf16(marker + piece);
    return bytes.toStdString();
}

// Every event of the client, recorded as "event|payload" (list type in front of FOO lists).
class PeerTest : public FakeRtcClientFixture {
protected:
    void SetUp() override {
        FakeRtcClientFixture::SetUp();
        RouteReceivedEvents(*Client, [this](const char* event, const QByteArray& payload, const auto& sender) {
            record(sender, event, payload);
        });
    }

    void record(const TWebRtcClientVcl::TPeerRef& sender, const char* event, const QByteArray& payload) {
        EXPECT_EQ(sender, Peer);
        Events.push_back(std::string(event) + "|" + payload.toStdString());
    }

    std::shared_ptr<TPeer> Peer;
    Lines Events;
};

TEST_F(PeerTest, CreationOpensThreeChannelsAndCopiesWhatIsKnownOfTheRemoteSide) {
    std::vector<TWebrtcState> states;
    Client->EditEvents([&](TWebRtcClientEvents& events) {
        events.OnStatusChanged = [&](const auto&, TWebrtcState state) { states.push_back(state); };
    });
    TPeerValues values;
    values.Device = QStringLiteral("MAC");
    values.Computer_name = QStringLiteral("studio");
    values.Computer_descr = QStringLiteral("front desk");
    values.Ipaddress_lan = QStringLiteral("10.0.0.2");
    values.Ipaddress_public = QStringLiteral("203.0.113.9");
    values.Organization_name = QStringLiteral("Acme");
    values.VersionRemote = QStringLiteral("4.8.0.1");
    values.FullRemoteVersion = 40800001;
    values.ShareClipboard = false;
    values.ShareFiles = true;
    values.AllowOnlyWieving = true;
    values.NeedApprovation = true;
    values.PrivateMode = true;
    values.isSession0 = true;
    values.Guid = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
    Peer = AddPeer(QStringLiteral("987654321"), true, values);
    ASSERT_TRUE(Peer);

    const Lines channels = Rtc->Calls("rtc_create_datachannel");
    ASSERT_EQ(channels.size(), 3u);
    const std::string pc = "pc=" + std::to_string(Peer->GetPc());
    EXPECT_EQ(channels[0].rfind("rtc_create_datachannel " + pc + " label=DataChannel_987654321 ordered=1 priority=3", 0), 0u);
    EXPECT_EQ(channels[1].rfind("rtc_create_datachannel " + pc + " label=DataChannelDE_987654321 ordered=1 priority=3", 0), 0u);
    EXPECT_EQ(channels[2].rfind("rtc_create_datachannel " + pc + " label=DataChannelFB_987654321 ordered=1 priority=0", 0), 0u);
    EXPECT_EQ(Rtc->Calls("rtc_add_stream").size(), 1u);
    EXPECT_EQ(states, std::vector<TWebrtcState>{TWebrtcState::CONNECTING});

    EXPECT_EQ(Peer->GetIdPeer(), QStringLiteral("987654321"));
    EXPECT_EQ(Peer->GetDevice(), QStringLiteral("MAC"));
    EXPECT_EQ(Peer->GetPeerType(), TPType_Control);
    EXPECT_EQ(Peer->GetConnectionStatus(), pcNEW);
    const TPeerInfo info = Peer->Info();
    EXPECT_EQ(info.Computer_name, values.Computer_name);
    EXPECT_EQ(info.Computer_descr, values.Computer_descr);
    EXPECT_EQ(info.Ipaddress_lan, values.Ipaddress_lan);
    EXPECT_EQ(info.Ipaddress_public, values.Ipaddress_public);
    EXPECT_EQ(info.Organization_name, values.Organization_name);
    EXPECT_EQ(info.VersionRemote, values.VersionRemote);
    EXPECT_EQ(info.FullversionRemote, 40800001);
    EXPECT_FALSE(info.ShareClipboard);
    EXPECT_TRUE(info.ShareFiles);
    EXPECT_TRUE(info.OnlyWieving);
    EXPECT_TRUE(info.NeedApprovation);
    EXPECT_TRUE(info.PrivateMode);
    EXPECT_TRUE(info.IsSession0);
    EXPECT_EQ(info.Guid, values.Guid);
    EXPECT_EQ(Peer->GetClient(), Client.get());
}

TEST_F(PeerTest, IceStatesAreMappedInTheNativeOrder) {
    Peer = AddPeer(QStringLiteral("1"));
    std::vector<TWebrtcState> states;
    Client->EditEvents([&](TWebRtcClientEvents& events) {
        events.OnStatusChanged = [&](const auto&, TWebrtcState state) { states.push_back(state); };
    });
    for (int32_t native : {0, 1, 2, 3, 4, 5, 6, 7, 8, -1})
        Rtc->DeliverIceState(Peer->GetPc(), native);
    EXPECT_EQ(states, (std::vector<TWebrtcState>{TWebrtcState::RNEW, TWebrtcState::CHECKING, TWebrtcState::CONNECTED,
                                                 TWebrtcState::COMPLETED, TWebrtcState::FAILED,
                                                 TWebrtcState::DISCONNECTED, TWebrtcState::CLOSED, TWebrtcState::MAX}));
}

TEST_F(PeerTest, EveryTagRoutesToItsEvent) {
    TPeerValues values;
    values.FullRemoteVersion = 40504004;
    Peer = AddPeer(QStringLiteral("1"), false, values);
    const std::string id = "k20250305140709042";
    const struct {
        std::string message;
        std::string event;  // empty: dropped
    } cases[] = {
        {"0h\xC3\xA9llo |CMD|", "Data|h\xC3\xA9llo |CMD|"},
        {Raw("1\0\x01\xFF", 4), "DataByte|" + Raw("\0\x01\xFF", 3)},
        {"2La\r\nb\r\n", "FilesList|a\r\nb\r\n"},
        {"2Rx\r\n", "FilesToDelete|x\r\n"},
        {"2Dy\r\n", "FilesDeleted|y\r\n"},
        {"2Sz\r\n", "FilesToSend|z\r\n"},
        {"2Qq\r\n", "FilesList|Qq\r\n"},
        {"2", "FilesList|"},
        {"3\x05\x06", "DesktopEvent|\x05\x06"},
        {"4clip", "CliBoard|clip"},
        {"5chat", "ChatMessage|chat"},
        {"6icon", "CustomScreenIcon|icon"},
        {"7L#a#b", "FilesListFOO|L|#a#b"},
        {"7X#a", ""},
        {"7", ""},
        {"8" + id + "002003000004dataSUM", "FileToPrint|" + id + "|2|3|4|SUM|data"},
        {"8" + id + "001001000000WHOLE REST", "FileToPrint|" + id + "|1|1|0|WHOLE REST|"},
        {"8" + id + "001001000099short", ""},
        {"9drop", "CliBoardHDROP|drop"},
        {"Aabc", ""},
        {"\xFF" "abc", ""},
    };
    for (const auto& c : cases) {
        Events.clear();
        Rtc->DeliverMessage(Peer->DataChannel(), c.message);
        if (c.event.empty())
            EXPECT_TRUE(Events.empty()) << c.message;
        else
            EXPECT_EQ(Events, Lines{c.event}) << c.message;
    }
    // An empty message reaches no one either.
    Events.clear();
    Rtc->DeliverMessage(Peer->DataChannel(), "");
    EXPECT_TRUE(Events.empty());
}

TEST_F(PeerTest, AClipboardMessageFromANewerPeerLosesOneMoreByte) {
    const struct {
        int32_t version;
        std::string event;
    } cases[] = {{40504004, "CliBoard|\x01payload"}, {40504005, "CliBoard|payload"}, {0, "CliBoard|\x01payload"}};
    for (const auto& c : cases) {
        TPeerValues values;
        values.FullRemoteVersion = c.version;
        Peer = AddPeer(QStringLiteral("clip%1").arg(c.version), false, values);
        Events.clear();
        Rtc->DeliverMessage(Peer->DataChannel(), "4\x01payload");
        EXPECT_EQ(Events, Lines{c.event}) << c.version;
    }
}

TEST_F(PeerTest, ClipboardTextInThreePiecesRaisesOneEventWithTheWholeTextOnTheLastPiece) {
    Peer = AddPeer(QStringLiteral("1"));
    Rtc->DeliverMessage(Peer->DataChannel(), PieceMessage(QLatin1Char('C'), QStringLiteral("Grüße ")));
    Rtc->DeliverMessage(Peer->DataChannel(), PieceMessage(QLatin1Char('C'), QStringLiteral("aus ")));
    EXPECT_EQ(Peer->Info().ClipboardCache, QStringLiteral("Grüße aus "));
    EXPECT_TRUE(Events.empty());
    Rtc->DeliverMessage(Peer->DataChannel(), PieceMessage(QLatin1Char('E'), QStringLiteral("Wien")));
    EXPECT_EQ(Events, (Lines{"CliBoard|" + Utf16(QStringLiteral("Grüße aus Wien")).toStdString()}));
    EXPECT_TRUE(Peer->Info().ClipboardCache.isEmpty());

    // A text past the largest clipboard taken is dropped whole, and the next one arrives again.
    Events.clear();
    const QString mebichars(1024 * 1024, QLatin1Char('x'));
    for (int i = 0; i < 17; ++i)
        Rtc->DeliverMessage(Peer->DataChannel(), PieceMessage(QLatin1Char('C'), mebichars));
    EXPECT_LE(Peer->Info().ClipboardCache.size(), 16 * 1024 * 1024);
    Rtc->DeliverMessage(Peer->DataChannel(), PieceMessage(QLatin1Char('E'), QStringLiteral("tail")));
    EXPECT_TRUE(Events.empty());
    Rtc->DeliverMessage(Peer->DataChannel(), PieceMessage(QLatin1Char('E'), QStringLiteral("next")));
    EXPECT_EQ(Events, (Lines{"CliBoard|" + Utf16(QStringLiteral("next")).toStdString()}));

    // What the sender puts on the wire is what the receiver cuts.
    ASSERT_TRUE([&] {
        QString error;
        return Peer->SednClipboardEX(Utf16(QStringLiteral("x")), true, error) && error.isEmpty();
    }());
    EXPECT_EQ(Rtc->SentMessages().back().Data, PieceMessage(QLatin1Char('E'), QStringLiteral("x")));
}

TEST_F(PeerTest, ChannelsOpenedByTheRemoteSideReachTheSameDispatcher) {
    Peer = AddPeer(QStringLiteral("1"));
    const rtc_handle remote = Rtc->DeliverRemoteChannel(Peer->GetPc(), "k20250305140709042");
    EXPECT_EQ(Peer->ReceiveChannel(), remote);
    EXPECT_EQ(Rtc->Calls("rtc_datachannel_observe"), Lines{"rtc_datachannel_observe dc=" + std::to_string(remote)});
    Rtc->DeliverMessage(remote, "1chunk");
    Rtc->DeliverMessage(Peer->DataChannelFB(), "0|text on the list channel|");
    EXPECT_EQ(Events, (Lines{"DataByte|chunk", "Data||text on the list channel|"}));
}

TEST_F(PeerTest, EverySendPutsItsTagFirstAndPicksItsChannel) {
    Peer = AddPeer(QStringLiteral("1"));
    const rtc_handle main = Peer->DataChannel(), desktop = Peer->DataChannelDE(), lists = Peer->DataChannelFB();
    const QByteArray payload("\x00p", 2);
    const struct {
        std::function<bool()> send;
        rtc_handle channel;
        bool asBytes;
        std::string wire;
    } cases[] = {
        {[&] { return Peer->SendDataToPeer(QStringLiteral("|é|")); }, main, false, "0|\xC3\xA9|"},
        {[&] { return Peer->SendFileListToPeer({QStringLiteral("a"), QStringLiteral("b")}, QLatin1Char('L')); }, lists, false, "2La\r\nb\r\n"},
        {[&] { return Peer->SendFileListToPeerOO({QStringLiteral("a"), QStringLiteral("b")}, QLatin1Char('L')); }, lists, false, "7L#a#b"},
        {[&] { return Peer->SendFileListToPeer(QByteArray("2Sprebuilt")); }, lists, false, "2Sprebuilt"},
        {[&] { return Peer->SendFileToPrinter(payload); }, main, false, "8" + payload.toStdString()},
        {[&] { return Peer->SendDesktopEvent(payload); }, desktop, true, "3" + payload.toStdString()},
        {[&] { return Peer->SendClipboard(payload); }, main, true, "4" + payload.toStdString()},
        {[&] { return Peer->SendClipboardHDROP(payload); }, main, true, "9" + payload.toStdString()},
        {[&] { return Peer->SendChatMessage(payload); }, main, true, "5" + payload.toStdString()},
        {[&] { return Peer->SendIconToPeer(payload); }, main, true, "6" + payload.toStdString()},
        {[&] { QString error; return Peer->SednClipboardEX(payload, false, error); }, main, true, Raw("C\0C\0", 4) + payload.toStdString()},
    };
    for (const auto& c : cases) {
        Rtc->ClearJournal();
        ASSERT_TRUE(c.send()) << c.wire;
        const auto sent = Rtc->SentMessages();
        ASSERT_EQ(sent.size(), 1u) << c.wire;
        EXPECT_EQ(sent[0].Channel, c.channel) << c.wire;
        EXPECT_EQ(sent[0].AsBytes, c.asBytes) << c.wire;
        EXPECT_EQ(sent[0].Data, c.wire);
    }
    EXPECT_EQ(Peer->SendDataToPeerC(QStringLiteral("|X|")), QStringLiteral("0|X|"));

    // A refused message is a false result, never an exception.
    Rtc->AcceptSends = false;
    EXPECT_FALSE(Peer->SendDataToPeer(QStringLiteral("x")));
    QString error;
    EXPECT_FALSE(Peer->SednClipboardEX(payload, true, error));
    Rtc->AcceptSends = true;

    // After the call is closed every send fails.
    ASSERT_TRUE(Client->CloseCall(QStringLiteral("1"), true));
    EXPECT_FALSE(Peer->SendChatMessage(payload));
    EXPECT_FALSE(Peer->SendDataToPeer(QStringLiteral("x")));
}

TEST_F(PeerTest, PerFileChannelsAreNamedByAMessageIdentifier) {
    Peer = AddPeer(QStringLiteral("1"));
    QString label;
    const rtc_handle channel = Peer->CreateDataChannelOrdered(label, DPC_kLow);
    ASSERT_NE(channel, 0u);
    ASSERT_EQ(label.size(), 18);
    EXPECT_TRUE(DataChannelIdAlphabet.contains(label.front()));
    const FakeRtcChannel made = Rtc->Channel(channel);
    EXPECT_EQ(made.Label, label.toStdString());
    EXPECT_EQ(made.Priority, 1);
    EXPECT_EQ(Peer->FileTransferDataChannels(), std::vector<rtc_handle>{channel});

    ASSERT_TRUE(Peer->SendDataToPeer(QByteArray("chunk"), channel));
    EXPECT_EQ(Rtc->SentMessages().back().Data, "1chunk");
    EXPECT_TRUE(Rtc->SentMessages().back().AsBytes);
    Rtc->DeliverMessage(channel, "1back");
    EXPECT_EQ(Events, Lines{"DataByte|back"});

    Peer->CloseDataChannel(channel);
    EXPECT_TRUE(Peer->FileTransferDataChannels().empty());
    EXPECT_TRUE(Rtc->Channel(channel).Closed);
    EXPECT_FALSE(Peer->SendDataToPeer(QByteArray("chunk"), channel));
}

TEST_F(PeerTest, JsonFileTransferNeedsAPcAboveItsVersion) {
    const struct {
        QString device;
        int32_t version;
        bool allowed;
    } cases[] = {
        {QStringLiteral("PC"), 40704005, false}, {QStringLiteral("PC"), 40704006, true},
        {QStringLiteral("PC"), 40800001, true},  {QStringLiteral("MAC"), 40800001, false},
        {QStringLiteral("MAC"), 40704005, false}, {QStringLiteral("pc"), 40800001, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        TPeerValues values;
        values.Device = c.device;
        values.FullRemoteVersion = c.version;
        const auto peer = AddPeer(QString::number(++n), false, values);
        EXPECT_EQ(peer->GetAllowJSONFileTransfer(), c.allowed) << c.device.toStdString() << " " << c.version;
    }
}

}  // namespace
