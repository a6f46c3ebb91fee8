// The guarded send between two session components in one process: every packet kind one side
// sends arrives as a real tagged message at the other side's handler of that tag.
#include "desktopcontrol/zrtc_desktop_control.h"

#include "foundation/main_thread_call.h"
#include "platform/clipboard.h"
#include "tests/support/fake_clipboard.h"
#include "tests/support/manual_clock.h"
#include "tests/support/poll_until.h"
#include "tests/support/session_component_pair.h"
#include "transport/peer_interface.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <functional>
#include <future>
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
    void SetStatus(TPeerConnectionStatus status) {
        Host.Peer->UpdateInfo([&](TPeerInfo& info) { info.ConnectionStatus = status; });
    }
    void LibraryAccepts(bool accept, int32_t refuseFirst = 0) {
        std::lock_guard lock(Rtc->Lock);
        Rtc->AcceptSends = accept;
        Rtc->RefuseSends = refuseFirst;
    }
    // The messages the library took, tag included.
    std::vector<std::string> SentMessages() {
        std::vector<std::string> messages;
        for (const FakeRtcSent& sent : Rtc->SentMessages())
            messages.push_back(sent.Data);
        return messages;
    }
    std::shared_ptr<IPeer> AddHostPeer(const QString& id, int32_t version, const QString& device) {
        TPeerValues values;
        values.Device = device;
        values.FullRemoteVersion = version;
        return Host.Client->AddPeer(id, Host.Client->FindEndPoint(), true, values);
    }
    // What the host side put on the wire: a controller answering a file-list row (a delete's reply) writes on
    // channels labelled with the host's ID, and may do so before or after the journal is read.
    std::vector<FakeRtcSent> SentByHost() {
        std::vector<FakeRtcSent> byHost;
        for (const FakeRtcSent& sent : Rtc->SentMessages())
            if (!Rtc->Channel(sent.Channel).Label.ends_with(kHostId))
                byHost.push_back(sent);
        return byHost;
    }
    const QString ControllerId = QString::fromLatin1(kControllerId);
    const QString HostId = QString::fromLatin1(kHostId);
};

// Clock-bound sends: every sleep of the sending (test) thread moves the clock on by itself.
class SecureSendOnManualClock : public SecureSend {
protected:
    void SetUp() override {
        SecureSend::SetUp();
        TestClock.advanceWhenSleeping(std::this_thread::get_id());
    }
    std::chrono::milliseconds Elapsed() const {
        return std::chrono::duration_cast<std::chrono::milliseconds>(TestClock.now() - Start);
    }
    ManualClock TestClock;
    const IClock::TimePoint Start = TestClock.now();
};

std::string Tagged(char tag, const QByteArray& bytes) { return std::string(1, tag) + bytes.toStdString(); }
std::string Utf16(const char* text) {
    return QByteArray(QStringEncoder(QStringEncoder::Utf16LE)(QString::fromLatin1(text))).toStdString();
}
// A clipboard piece as the peer writes it: 'C' 0x00, "E" (last) or "C" in UTF-16LE, the bytes.
std::string Piece(const QByteArray& bytes, bool last) {
    return std::string("C\0", 2) + Utf16(last ? "E" : "C") + bytes.toStdString();
}

// A print chunk as the wire carries it: job id (18), chunk (3), count (3), length (6), data, checksum.
QByteArray PrintChunk() {
    return QByteArray("a20260315101500123") + "001" + "001" + "000004" + "data" + "8D777F385D3DFEC8815D20F7496026DC";
}

TEST_F(SecureSend, EveryKindReachesTheHandlerOfItsTagOnItsChannel) {
    struct Row {
        TPackType Kind;
        QString Text;
        QByteArray Data;
        const char* Handler;
        char Tag;
        const char* Channel;  // the label's beginning; "" a per-file channel of its own
    };
    const Row rows[] = {
        {PkT_TXT, QStringLiteral("|ImAlive|"), {}, "ClientWebRTCReceiveData", '0', "DataChannel_"},
        {PkT_CLipTXT, {}, QByteArray("\x01" "clip", 5), "ClientWebRTCReceiveCliBoard", '4', "DataChannel_"},
        {PkT_ClipFile, {}, QByteArray("C:\\a.txt"), "ClientWebRTCReceiveCliBoardHDROP", '9', "DataChannel_"},
        {PkT_FileChunk, {}, QByteArray("chunk"), "ClientWebRTCReceiveDataByte", '1', ""},
        {PkT_Icon, {}, QByteArray("icon"), "ClientWebRTCReceiveCustomScreenIcon", '6', "DataChannel_"},
        {PkT_DesktopEvent, {}, QByteArray("|Mouse|Move|1|2|"), "ClientWebRTCReceiveDesktopEvent", '3', "DataChannelDE_"},
        {PkT_ChatMSG, {}, QByteArray("ciao"), "ClientWebRTCReceiveChatMessage", '5', "DataChannel_"},
        {PkT_FileToPrintChunk, {}, PrintChunk(), "ClientWebRTCReceiveFileToPrint", '8', "DataChannel_"},
        {PkT_FileList, {}, QByteArray("2LC:\\|\r\n"), "ClientWebRTCReceiveFilesList", '2', "DataChannelFB_"},
        {PkT_FileList, {}, QByteArray("2RC:\\a\r\n"), "ClientWebRTCReceiveFilesToDelete", '2', "DataChannelFB_"},
        {PkT_FileList, {}, QByteArray("2DC:\\a\r\n"), "ClientWebRTCReceiveFilesDeleted", '2', "DataChannelFB_"},
        {PkT_FileList, {}, QByteArray("2SC:\\a|1|C:\\in\r\n"), "ClientWebRTCReceiveFilesToSend", '2', "DataChannelFB_"},
        {PkT_FileListOO, {}, QByteArray("7L#C:\\"), "ClientWebRTCReceiveFilesListFOO", '7', "DataChannelFB_"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Handler);
        Rtc->ClearJournal();
        EXPECT_TRUE(Send(Host, row.Kind, row.Text, row.Data, row.Kind == PkT_FileChunk));
        const std::vector<FakeRtcSent> sent = SentByHost();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].Data.front(), row.Tag);
        const std::string label = Rtc->Channel(sent[0].Channel).Label;
        if (*row.Channel != '\0')
            EXPECT_EQ(label, row.Channel + std::string(kControllerId));
        else
            EXPECT_EQ(label.rfind("DataChannel", 0), std::string::npos) << label;
        EXPECT_TRUE(LogShows(Controller, QStringLiteral("[%1] %2 ").arg(QLatin1String(row.Handler), kHostId)));
        if (row.Kind == PkT_DesktopEvent)  // reached its handler, and as a host's input was not taken
            EXPECT_EQ(Controller.Control->IDControlLastAction(), QString());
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

TEST_F(SecureSendOnManualClock, RetriesEvery50msUntilTheTimeOutAndGivesUpAtOnceWhenThePeerIsGone) {
    struct Row {
        const char* Case;
        QString Peer;
        TPeerConnectionStatus Status;
        bool Accepts;
        int32_t RefuseFirst;
        int TimeOut;
        bool Sent;
        size_t Attempts;
        int ElapsedMs;
    };
    const Row rows[] = {
        {"unknown peer", QStringLiteral("999999999"), pcCONNECTED, true, 0, 3000, false, 0, 0},
        {"failed", ControllerId, pcFAILED, true, 0, 3000, false, 0, 0},
        {"closed", ControllerId, pcCLOSED, true, 0, 3000, false, 0, 0},
        {"disconnected", ControllerId, pcDISCONNECTED, true, 0, 3000, false, 0, 0},
        // Tried at 0, 50, ... 3050 ms: the check after 3000 ms still finds no more than the time-out.
        {"connecting, refused", ControllerId, pcCONNECTING, false, 0, 3000, false, 62, 3050},
        // Any time elapsed ends it: one retry at most.
        {"time-out 0", ControllerId, pcCONNECTED, false, 0, 0, false, 2, 50},
        {"refused twice", ControllerId, pcCHECKING, true, 2, 3000, true, 3, 100},
        {"at once", ControllerId, pcNEW, true, 0, 3000, true, 1, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Case);
        SetStatus(row.Status);
        LibraryAccepts(row.Accepts, row.RefuseFirst);
        Rtc->ClearJournal();
        const IClock::TimePoint before = TestClock.now();
        uint64_t channel = 0;
        EXPECT_EQ(Host.Control->SecureSendPackToPeer(row.Peer, PkT_TXT, QStringLiteral("|ImAlive|"), channel, false, {},
                                                     row.TimeOut),
                  row.Sent);
        EXPECT_EQ(Rtc->Calls("rtc_send_data").size(), row.Attempts);
        EXPECT_EQ(TestClock.now() - before, std::chrono::milliseconds(row.ElapsedMs));
    }
    LibraryAccepts(true);
}

TEST_F(SecureSendOnManualClock, AClipboardPacketCarriesAtMost63000Bytes) {
    QByteArray text(63001, 'a');
    text[62999] = 'y';
    text[63000] = 'z';
    for (const qsizetype size : {qsizetype(63001), qsizetype(63000), qsizetype(5)}) {
        Rtc->ClearJournal();
        const QByteArray payload = text.left(size);
        EXPECT_TRUE(Send(Host, PkT_CLipTXT, {}, payload));
        EXPECT_EQ(SentMessages(), std::vector<std::string>{Tagged('4', payload.left(63000))}) << size;
    }
}

TEST_F(SecureSendOnManualClock, AClipboardTextGoesIn63000BytePiecesOnlyTheLastMarked) {
    QByteArray text(126001, '\0');
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = char('a' + i % 26);
    struct Row {
        qsizetype Size;
        std::vector<std::string> Pieces;
    };
    const Row rows[] = {
        {0, {}},
        {1, {Piece(text.left(1), true)}},
        {63000, {Piece(text.left(63000), true)}},
        {126000, {Piece(text.left(63000), false), Piece(text.mid(63000, 63000), true)}},
        {126001, {Piece(text.left(63000), false), Piece(text.mid(63000, 63000), false), Piece(text.mid(126000), true)}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Size);
        Rtc->ClearJournal();
        EXPECT_TRUE(Host.Control->SecureSendClipboardToPeer(ControllerId, text.left(row.Size), 3000));
        EXPECT_EQ(SentMessages(), row.Pieces);
    }
}

TEST_F(SecureSendOnManualClock, AClipboardPieceThatFailsIsSentAgainFromItsOwnOffset) {
    QByteArray text(126000, 'a');
    text.replace(63000, 63000, QByteArray(63000, 'b'));
    Rtc->ClearJournal();
    // The second piece is refused twice, then taken.
    LibraryAccepts(true);
    ASSERT_TRUE(Host.Control->SecureSendClipboardToPeer(ControllerId, text.left(63000), 3000));
    LibraryAccepts(true, 2);
    ASSERT_TRUE(Host.Control->SecureSendClipboardToPeer(ControllerId, text.mid(63000), 3000));
    EXPECT_EQ(Rtc->Calls("rtc_send_dataByte").size(), 4u);
    EXPECT_EQ(SentMessages(), (std::vector<std::string>{Piece(text.left(63000), true), Piece(text.mid(63000), true)}));

    // Within one transfer: three attempts at the first piece, each of the same 63004 bytes,
    // then the second piece.
    Rtc->ClearJournal();
    LibraryAccepts(true, 2);
    const IClock::TimePoint before = TestClock.now();
    ASSERT_TRUE(Host.Control->SecureSendClipboardToPeer(ControllerId, text, 3000));
    const std::vector<std::string> attempts = Rtc->Calls("rtc_send_dataByte");
    ASSERT_EQ(attempts.size(), 4u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(attempts[i].substr(attempts[i].find("size=")), "size=63004");
    EXPECT_EQ(SentMessages(), (std::vector<std::string>{Piece(text.left(63000), false), Piece(text.mid(63000), true)}));
    EXPECT_EQ(TestClock.now() - before, std::chrono::milliseconds(100));
}

TEST_F(SecureSendOnManualClock, AClipboardTextStopsAtAPieceThatDoesNotGo) {
    const QByteArray text(126001, 'x');
    Rtc->ClearJournal();
    LibraryAccepts(false);
    EXPECT_FALSE(Host.Control->SecureSendClipboardToPeer(ControllerId, text, 100));
    EXPECT_EQ(Rtc->Calls("rtc_send_dataByte").size(), 4u);  // the first piece at 0, 50, 100 and 150 ms
    LibraryAccepts(true);
    for (const TPeerConnectionStatus gone : {pcCLOSED, pcDISCONNECTED, pcFAILED}) {
        SetStatus(gone);
        Rtc->ClearJournal();
        EXPECT_FALSE(Host.Control->SecureSendClipboardToPeer(ControllerId, text, 3000));
        EXPECT_TRUE(Rtc->Calls("rtc_send_dataByte").empty());
    }
    EXPECT_TRUE(LogShows(Host, QStringLiteral("[TZRTCDesktopControl.SecureSendClipboardToPeer] peer disconnected ")));
    EXPECT_FALSE(Host.Control->SecureSendClipboardToPeer(QStringLiteral("999999999"), text, 3000));
}

TEST_F(SecureSend, PeerAcceptJSONFollowsThePeersVersionAndDevice) {
    const struct {
        const char* Id;
        int32_t Version;
        const char* Device;
        bool Accepts;
    } rows[] = {
        {"700000001", 40704005, "PC", false},
        {"700000002", 40704006, "PC", true},
        {"700000003", 40704006, "MAC", false},
        {"700000004", 40800001, "AND", false},
    };
    for (const auto& row : rows) {
        ASSERT_NE(AddHostPeer(QString::fromLatin1(row.Id), row.Version, QString::fromLatin1(row.Device)), nullptr);
        EXPECT_EQ(Host.Control->PeerAcceptJSON(QString::fromLatin1(row.Id)), row.Accepts) << row.Id;
    }
    EXPECT_TRUE(Host.Control->PeerAcceptJSON(ControllerId));
    EXPECT_FALSE(Host.Control->PeerAcceptJSON(QStringLiteral("999999999")));

    // The logon text goes only to a peer that takes JSON.
    Rtc->ClearJournal();
    EXPECT_FALSE(Host.Control->SendLogonInfoStatusMessage(QStringLiteral("700000001"), QStringLiteral("abc")));
    EXPECT_FALSE(Host.Control->SendLogonInfoStatusMessage(QStringLiteral("700000003"), QStringLiteral("abc")));
    EXPECT_TRUE(Rtc->Calls("rtc_send_data").empty());
    EXPECT_TRUE(Host.Control->SendLogonInfoStatusMessage(QStringLiteral("700000002"), QStringLiteral("abc")));
    EXPECT_EQ(SentMessages(), std::vector<std::string>{R"(0{"Command":"LogonActive","Text":"abc"})"});
}

TEST_F(SecureSend, TheSmallSendersPutTheirTextsOnTheWire) {
    const struct {
        const char* Case;
        std::function<bool()> Call;
        bool Result;
        std::vector<std::string> Wire;
    } rows[] = {
        // The controller answers a probe by itself; the answer is waited for so it cannot land in a later row.
        {"probe", [&] { return Host.Control->SendContactToControl(ControllerId); }, true, {"0|ARUAL|", "0|IAMAL|"}},
        {"answer", [&] { return Controller.Control->ResponceContactToHost(HostId); }, true, {"0|IAMAL|"}},
        {"probe to nobody", [&] { return Host.Control->SendContactToControl(QStringLiteral("999999999")); }, false, {}},
        {"special paste", [&] { Host.Control->SendActiveSpecialPaste(Host.Peer); return true; }, true, {"0|ACSPEPASTE|"}},
        {"special paste to none", [&] { Host.Control->SendActiveSpecialPaste(nullptr); return true; }, true, {}},
        {"login", [&] { Controller.Control->SendLoginCMD(HostId, QStringLiteral("user"), QStringLiteral("pw")); return true; },
         true, {"0|CLogin|user|pw|"}},
        {"login to nobody",
         [&] { Controller.Control->SendLoginCMD(QStringLiteral("999999999"), QStringLiteral("u"), QStringLiteral("p")); return true; },
         true, {}},
        {"simulated input",
         [&] { return Host.Control->SendSimulateInput(ControllerId, QStringLiteral("h\u00e9"), QStringLiteral("00000410")); },
         true, {"0{\"Command\":\"SimulateInput\",\"Value\":\"h\xC3\xA9\",\"KeyboardLayout\":\"00000410\"}"}},
        {"no input", [&] { return Host.Control->SendSimulateInput(ControllerId, QString(), QStringLiteral("x")); }, false, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Case);
        Rtc->ClearJournal();
        EXPECT_EQ(row.Call(), row.Result);
        PollUntil([&] { return SentMessages().size() >= row.Wire.size(); },
                  [] { std::this_thread::sleep_for(std::chrono::milliseconds(10)); }, std::chrono::seconds(5));
        EXPECT_EQ(SentMessages(), row.Wire);
    }
    EXPECT_TRUE(LogShows(Controller, QStringLiteral("[ClientWebRTCReceiveDataJSON] %1 ").arg(HostId)));
}

TEST_F(SecureSend, AChatGoesFromAThreadOfItsOwn) {
    Rtc->ClearJournal();
    Host.Control->SendChatMessage(ControllerId, QString());
    Host.Control->SendChatMessage(QString(), QStringLiteral("lost"));
    Host.Control->SendChatMessage(ControllerId, QStringLiteral("ciao \u00e8"));
    EXPECT_TRUE(LogShows(Controller, QStringLiteral("[ClientWebRTCReceiveChatMessage] %1 7 bytes").arg(HostId)));
    EXPECT_EQ(SentMessages(), std::vector<std::string>{"5ciao \xC3\xA8"});

    // Without a client nothing starts.
    Host.Control->SetClientWebRTC(nullptr);
    Host.Control->SendChatMessage(ControllerId, QStringLiteral("not sent"));
    Host.Control->SendChatMessage(ControllerId, QStringLiteral("not sent"));
}

// The client raises its events on its own threads; one that arrives on the main thread is handed
// to a thread that makes the call again, and only that thread's call gets as far as the log.
TEST_F(SecureSend, CallsThatArriveOnTheMainThreadAreMadeAgainOffIt) {
    Host.Control->ClientWebRTCReceiveData(Host.Peer, QStringLiteral("|GetClip|"));
    EXPECT_TRUE(LogShows(Host, QStringLiteral("[ClientWebRTCReceiveData] %1 9 bytes").arg(ControllerId)));
    // A JSON text goes to the JSON handler at once, and from there to a thread of its own.
    Host.Control->ClientWebRTCReceiveData(Host.Peer, QStringLiteral(R"({"Command":"LogonActive","Text":"x"})"));
    EXPECT_TRUE(LogShows(Host, QStringLiteral("[ClientWebRTCReceiveDataJSON] %1 ").arg(ControllerId)));
    Host.Control->ClientWebRTCRenderFrame(nullptr, false, true, 0, ControllerId, 640, 480);
    EXPECT_TRUE(LogShows(Host, QStringLiteral("[ClientWebRTCRenderFrame] %1 0 640x480").arg(ControllerId)));
    // Closing returns at once and closes the call from a thread of its own.
    Host.Control->ReqCloseCall(ControllerId);
    const auto closing = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (Host.Client->ContainPeer(ControllerId) && std::chrono::steady_clock::now() < closing)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(Host.Client->ContainPeer(ControllerId));
    // The threads let the component go before the fixture does.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (Host.Control.use_count() > 1 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(Host.Control.use_count(), 1);
}

TEST_F(SecureSend, TheLocalClipboardIsReadOnTheMainThread) {
    auto clipboard = std::make_shared<FakeClipboard>();
    EXPECT_EQ(Host.Control->GetClibBoard(), QByteArray());  // none installed
    ProgramClipboard::install(clipboard);
    clipboard->SetText(QStringLiteral("h\u00e9llo"));
    EXPECT_EQ(Host.Control->GetClibBoard(), QByteArray("h\xC3\xA9llo"));

    // From a worker the read waits for the main thread, which keeps running its events.
    RunOnMainThreadAndWait([] {});
    clipboard->ReadOnMainThread = false;
    auto read = std::async(std::launch::async, [&] { return Host.Control->GetClibBoard(); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (read.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready &&
           std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_EQ(read.wait_for(std::chrono::milliseconds(0)), std::future_status::ready);
    EXPECT_EQ(read.get(), QByteArray("h\xC3\xA9llo"));
    EXPECT_TRUE(clipboard->ReadOnMainThread);
    EXPECT_FALSE(clipboard->Held);  // closed again

    // Held by another caller, or failing while read: nothing, logged, and closed again.
    clipboard->Held = true;
    EXPECT_EQ(Host.Control->GetClibBoard(), QByteArray());
    EXPECT_TRUE(LogShows(Host, QStringLiteral("[GetClibBoard] EX2: ")));
    clipboard->Held = false;
    clipboard->FailReading = true;
    EXPECT_EQ(Host.Control->GetClibBoard(), QByteArray());
    EXPECT_TRUE(LogShows(Host, QStringLiteral("[GetClibBoard] EX1: the clipboard owner did not answer")));
    EXPECT_FALSE(clipboard->Held);
    clipboard->SetText(QString());
    clipboard->FailReading = false;
    EXPECT_EQ(Host.Control->GetClibBoard(), QByteArray());
    ProgramClipboard::install(nullptr);
}

}  // namespace
