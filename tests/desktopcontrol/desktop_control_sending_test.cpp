// The guarded send between two session components in one process: every packet kind one side
// sends arrives as a real tagged message at the other side's handler of that tag.
#include "desktopcontrol/zrtc_desktop_control.h"

#include "tests/support/session_component_pair.h"
#include "transport/peer_interface.h"

#include <QDir>
#include <QFile>
#include <thread>

namespace {

class SecureSend : public SessionComponentPair {
protected:
    QString LogText(Side& side) {
        EXPECT_TRUE(side.Control->DrainLog(std::chrono::seconds(5)));
        const QDir folder(LogFolder(side));
        const QStringList files = folder.entryList({QStringLiteral("ZRTC_DControl_*.log")}, QDir::Files);
        if (files.isEmpty())
            return {};
        QFile file(folder.filePath(files.front()));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    bool LogShows(Side& side, const QString& Text) {
        for (int i = 0; i < 250; ++i) {
            if (LogText(side).contains(Text))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    bool Send(Side& from, TPackType kind, const QString& text, const QByteArray& data, bool newChannel = false) {
        uint64_t channel = 0;
        return from.Control->SecureSendPackToPeer(from.Peer->GetIdPeer(), kind, text, channel, newChannel, data, 3000);
    }
};

// A print chunk as the wire carries it: job id (18), chunk (3), count (3), length (6), data, checksum.
QByteArray PrintChunk() {
    return QByteArray("a20260315101500123") + "001" + "001" + "000004" + "data" + "8D777F385D3DFEC8815D20F7496026DC";
}

TEST_F(SecureSend, EveryKindReachesTheHandlerOfItsTag) {
    struct Row {
        TPackType Kind;
        QString Text;
        QByteArray Data;
        const char* Handler;
    };
    const Row rows[] = {
        {PkT_TXT, QStringLiteral("|ImAlive|"), {}, "ClientWebRTCReceiveData"},
        {PkT_CLipTXT, {}, QByteArray("\x01" "clip", 5), "ClientWebRTCReceiveCliBoard"},
        {PkT_ClipFile, {}, QByteArray("C:\\a.txt"), "ClientWebRTCReceiveCliBoardHDROP"},
        {PkT_FileChunk, {}, QByteArray("chunk"), "ClientWebRTCReceiveDataByte"},
        {PkT_Icon, {}, QByteArray("icon"), "ClientWebRTCReceiveCustomScreenIcon"},
        {PkT_DesktopEvent, {}, QByteArray("|Mouse|Move|1|2|"), "ClientWebRTCReceiveDesktopEvent"},
        {PkT_ChatMSG, {}, QByteArray("ciao"), "ClientWebRTCReceiveChatMessage"},
        {PkT_FileToPrintChunk, {}, PrintChunk(), "ClientWebRTCReceiveFileToPrint"},
        {PkT_FileList, {}, QByteArray("2LC:\\|\r\n"), "ClientWebRTCReceiveFilesList"},
        {PkT_FileList, {}, QByteArray("2RC:\\a\r\n"), "ClientWebRTCReceiveFilesToDelete"},
        {PkT_FileList, {}, QByteArray("2DC:\\a\r\n"), "ClientWebRTCReceiveFilesDeleted"},
        {PkT_FileList, {}, QByteArray("2SC:\\a|1|C:\\in\r\n"), "ClientWebRTCReceiveFilesToSend"},
        {PkT_FileListOO, {}, QByteArray("7L#C:\\"), "ClientWebRTCReceiveFilesListFOO"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Handler);
        EXPECT_TRUE(Send(Host, row.Kind, row.Text, row.Data, row.Kind == PkT_FileChunk));
        EXPECT_TRUE(LogShows(Controller, QStringLiteral("[%1] %2 ").arg(QLatin1String(row.Handler), kHostId)));
    }
    // And the other way round.
    EXPECT_TRUE(Send(Controller, PkT_ChatMSG, {}, QByteArray("back")));
    EXPECT_TRUE(LogShows(Host, QStringLiteral("[ClientWebRTCReceiveChatMessage] %1 4 bytes").arg(kControllerId)));
}

TEST_F(SecureSend, AChunkChannelIsOpenedOncePerSend) {
    Rtc->ClearJournal();
    uint64_t channel = 0;
    ASSERT_TRUE(Host.Control->SecureSendPackToPeer(QString::fromLatin1(kControllerId), PkT_FileChunk, {}, channel,
                                                   true, QByteArray("x"), 3000));
    EXPECT_NE(channel, 0u);
    EXPECT_EQ(Rtc->Calls("rtc_create_datachannel").size(), 1u);
    EXPECT_EQ(Rtc->Channel(channel).Priority, int32_t(DPC_kLow));

    // A send the library refuses is retried on the same channel until the time-out.
    {
        std::lock_guard lock(Rtc->Lock);
        Rtc->AcceptSends = false;
    }
    uint64_t refused = 0;
    EXPECT_FALSE(Host.Control->SecureSendPackToPeer(QString::fromLatin1(kControllerId), PkT_FileChunk, {}, refused,
                                                    true, QByteArray("x"), 200));
    EXPECT_EQ(Rtc->Calls("rtc_create_datachannel").size(), 2u);
    EXPECT_GE(Rtc->Calls("rtc_send_dataByte").size(), 3u);
    std::lock_guard lock(Rtc->Lock);
    Rtc->AcceptSends = true;
}

TEST_F(SecureSend, GivesUpAtOnceWithoutAPeerOrAConnection) {
    Rtc->ClearJournal();
    EXPECT_FALSE(Send(Host, TPackType(42), QStringLiteral("x"), {}));
    uint64_t channel = 0;
    EXPECT_FALSE(Host.Control->SecureSendPackToPeer(QStringLiteral("999999999"), PkT_TXT, QStringLiteral("x"), channel,
                                                    false, {}, 3000));
    for (const TPeerConnectionStatus gone : {pcCLOSED, pcDISCONNECTED, pcFAILED}) {
        Host.Peer->UpdateInfo([&](TPeerInfo& info) { info.ConnectionStatus = gone; });
        const auto started = std::chrono::steady_clock::now();
        EXPECT_FALSE(Send(Host, PkT_TXT, QStringLiteral("x"), {}));
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(2000));
    }
    EXPECT_TRUE(Rtc->Calls("rtc_send_data").empty());
}

TEST_F(SecureSend, PeerAcceptJSONFollowsThePeersVersionAndDevice) {
    EXPECT_TRUE(Host.Control->PeerAcceptJSON(QString::fromLatin1(kControllerId)));
    EXPECT_FALSE(Host.Control->PeerAcceptJSON(QStringLiteral("999999999")));
}

}  // namespace
