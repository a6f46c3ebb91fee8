// The exact bytes the session component's senders hand to the real-time library today, message
// kind by message kind, tag included, and what the current readers make of each: the reference
// that any rework of how peer messages are written or read must leave unchanged, byte for byte.
// The sender's side is alone on its connection (no relay), so every byte recorded is its own.
#include "desktopcontrol/zrtc_desktop_control.h"

#include "desktopcontrol/cursor_feed.h"
#include "desktopcontrol/host_status_messages.h"
#include "desktopcontrol/peer_text_command.h"
#include "desktopcontrol/peer_text_vocabulary.h"
#include "desktopcontrol/printing/print_relay.h"
#include "tests/support/poll_until.h"
#include "tests/support/session_component_pair.h"
#include "transport/peer_command.h"
#include "transport/protocol/peer_codec.h"

#include <functional>
#include <optional>
#include <thread>

namespace {

// What the current readers take a text message for.
struct ReadAs {
    // The word's side in the text vocabulary; none when the word is not in it.
    std::optional<TPeerTextSender> From{};
    // A catalogue command the JSON or text reader recognises instead.
    std::optional<PeerCommandType> Command{};
    // A JSON command of the peer codec, read by it alone.
    const char* Json = nullptr;
};

void ExpectReadAs(const QString& Text, const ReadAs& Expected) {
    const PeerCommandReadResult command = ReadPeerCommand(Text);
    if (Expected.Json) {
        EXPECT_EQ(command.status, PeerCommandReadStatus::NotInCatalogue);
        const PeerDecoded decoded = DecodePeerText(Text);
        ASSERT_TRUE(decoded.ok()) << decoded.Reason.toStdString();
        EXPECT_TRUE(PeerMessageIsJson(*decoded.Message));
        EXPECT_STREQ(PeerMessageWord(*decoded.Message), Expected.Json);
        return;
    }
    if (Expected.Command) {
        ASSERT_TRUE(command.ok()) << int(command.status);
        EXPECT_EQ(command.command.Command, *Expected.Command);
        return;
    }
    EXPECT_EQ(command.status, PeerCommandReadStatus::NotInCatalogue);
    const std::optional<TPeerTextCommand> cut = CutPeerText(Text);
    ASSERT_TRUE(cut.has_value());
    const TPeerTextVocabularyEntry* entry = FindPeerTextWord(cut->Word());
    if (!Expected.From) {
        EXPECT_EQ(entry, nullptr) << "in the vocabulary: " << cut->Word().toStdString();
        return;
    }
    ASSERT_NE(entry, nullptr) << "not in the vocabulary: " << cut->Word().toStdString();
    EXPECT_EQ(entry->From, *Expected.From);
}

constexpr auto kHostWord = TPeerTextSender::Host;
constexpr auto kControllerWord = TPeerTextSender::Controller;

class PeerWireBytes : public SessionComponentPair {
protected:
    void SetUp() override {
        SessionComponentPair::SetUp();
        ASSERT_NE(Rtc, nullptr);
        Rtc->StopRelay();
    }
    // What the library was handed since the last clear, once at least `count` messages arrived (5 s at most:
    // a chat goes from a thread of its own).
    std::vector<std::string> SentMessages(size_t count) {
        PollUntil([&] { return Rtc->SentMessages().size() >= count; },
                  [] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); }, std::chrono::seconds(5));
        std::vector<std::string> messages;
        for (const FakeRtcSent& sent : Rtc->SentMessages())
            messages.push_back(sent.Data);
        return messages;
    }
    bool SendPack(Side& from, TPackType kind, const QString& text, const QByteArray& data) {
        uint64_t channel = 0;
        return from.Control->SecureSendPackToPeer(from.Peer->GetIdPeer(), kind, text, channel, kind == PkT_FileChunk,
                                                  data, 3000);
    }
    const QString ControllerId = QString::fromLatin1(kControllerId);
    const QString HostId = QString::fromLatin1(kHostId);
};

inline const QString kPrintJob = QStringLiteral("a20260315101500123");

// Every sender of the component that writes one message without a display, a file or a second
// peer behind it, called as its callers call it.
TEST_F(PeerWireBytes, EachSenderWritesTheseBytes) {
    struct Row {
        const char* Kind;
        std::function<void()> Send;
        std::string Wire;  // the data-channel tag, then the message
        ReadAs Read;
    };
    TZRTCDesktopControl& host = *Host.Control;
    TZRTCDesktopControl& controller = *Controller.Control;
    const Row rows[] = {
        // Host to controller.
        {"probe", [&] { host.SendContactToControl(ControllerId); }, "0|ARUAL|", {kHostWord}},
        {"host info", [&] { host.SendHostInfo(ControllerId); }, "0|IHostInfo|", {kHostWord}},
        {"rights", [&] { host.SendRigthsToControl(ControllerId, true, false, true); }, "0|CORIGHTS|1|0|1|",
         {kHostWord}},
        {"privacy mode", [&] { host.SendPrivateModeStatus(ControllerId, QStringLiteral("1")); }, "0|PRVMode|1|",
         {kHostWord}},
        {"logon status", [&] { host.SendLogonInfoStatusMessage(ControllerId, QStringLiteral("abc")); },
         R"(0{"Command":"LogonActive","Text":"abc"})", {.Json = "LogonActive"}},
        {"simulated input",
         [&] { host.SendSimulateInput(ControllerId, QStringLiteral("h\u00e9|"), QStringLiteral("00000410")); },
         "0{\"Command\":\"SimulateInput\",\"Value\":\"h\xC3\xA9|\",\"KeyboardLayout\":\"00000410\"}",
         {.Json = "SimulateInput"}},
        {"chat", [&] { host.SendChatMessage(ControllerId, QStringLiteral("ciao \u00e8|x")); }, "5ciao \xC3\xA8|x", {}},
        // The peer's own list writers, used for a folder listing: the second form puts "#" before every line,
        // where the component's delete list (below) puts it between lines.
        {"listing", [&] { Host.Peer->SendFileListToPeer({QStringLiteral("C:\\a|1"), QStringLiteral("C:\\b|0")}, u'L'); },
         "2LC:\\a|1\r\nC:\\b|0\r\n", {}},
        {"listing, other form",
         [&] { Host.Peer->SendFileListToPeerOO({QStringLiteral("C:\\a|1"), QStringLiteral("C:\\b|0")}, u'L'); },
         "7L#C:\\a|1#C:\\b|0", {}},
        // Controller to host.
        {"probe answer", [&] { controller.ResponceContactToHost(HostId); }, "0|IAMAL|", {kControllerWord}},
        {"login", [&] { controller.SendLoginCMD(HostId, QStringLiteral("user"), QStringLiteral("p\u00e4ss")); },
         "0|CLogin|user|p\xC3\xA4ss|", {kControllerWord}},
        {"monitors off", [&] { controller.PowerOffPeerMonitor(HostId, true); }, "0|PowerOFFMon|", {kControllerWord}},
        {"monitors on", [&] { controller.PowerOffPeerMonitor(HostId, false); }, "0|PowerONMon|", {kControllerWord}},
        {"special paste", [&] { controller.SendActiveSpecialPaste(Controller.Peer); }, "0|ACSPEPASTE|", {kControllerWord}},
        {"print end", [&] { controller.SendEndFileToPrint(kPrintJob, Controller.Peer, u'E'); },
         "0|ERFTP|a20260315101500123|E|", {TPeerTextSender::PrintReceiver}},
        {"folder listing", [&] { controller.GetFileList(HostId, QStringLiteral("C:\\Users\\")); },
         "0|GListFile|C:\\Users\\|", {kControllerWord}},
        {"rename", [&] { controller.RenameFileOrDir(HostId, QStringLiteral("C:\\a.txt"), QStringLiteral("C:\\b.txt")); },
         "0|RFile|C:\\a.txt|C:\\b.txt|", {kControllerWord}},
        {"delete one", [&] { controller.DeleteFileOrDir(HostId, QStringLiteral("C:\\a.txt")); }, "0|DFile|C:\\a.txt|",
         {kControllerWord}},
        {"make folder", [&] { controller.Makedir(HostId, QStringLiteral("C:\\New")); }, "0|MkDir|C:\\New|",
         {kControllerWord}},
        {"delete list", [&] { controller.DeleteFilesOrDirectory(HostId, {QStringLiteral("C:\\a"), QStringLiteral("C:\\b")}); },
         "2RC:\\a\r\nC:\\b\r\n", {}},
        {"delete list, other form",
         [&] { controller.DeleteFilesOrDirectoryOO(HostId, {QStringLiteral("C:\\a"), QStringLiteral("C:\\b")}); },
         "7RC:\\a#C:\\b", {}},
        // Controller to a mobile-device host.
        {"rotate", [&] { controller.SendRotateScreen(Controller.Peer); }, "0|rotate|", {kControllerWord}},
        {"lock", [&] { controller.SendLockToDevice(Controller.Peer); }, "0|lockdc|", {kControllerWord}},
        {"back", [&] { controller.SendBackToDevice(Controller.Peer); }, "0|backdc|", {kControllerWord}},
        {"recents", [&] { controller.SendRecentsToDevice(Controller.Peer); }, "0|recentsdc|", {kControllerWord}},
        {"volume up", [&] { controller.SendVolumeUpToDevice(Controller.Peer); }, "0|volumeupdc|", {kControllerWord}},
        {"volume down", [&] { controller.SendVolumeDownToDevice(Controller.Peer); }, "0|volumedowndc|", {kControllerWord}},
        {"power", [&] { controller.SendPowerToDevice(Controller.Peer); }, "0|powerdc|", {kControllerWord}},
        {"settings", [&] { controller.SendSettingsToDevice(Controller.Peer); }, "0|settingsdc|", {kControllerWord}},
        {"home", [&] { controller.SendHomeToDevice(Controller.Peer); }, "0|homedc|", {kControllerWord}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Kind);
        Rtc->ClearJournal();
        row.Send();
        EXPECT_EQ(SentMessages(1), std::vector<std::string>{row.Wire});
        if (row.Wire.front() == '0')
            ExpectReadAs(QString::fromUtf8(row.Wire.substr(1)), row.Read);
    }
}

// Closing a call tells the peer first, on the connection being closed.
TEST_F(PeerWireBytes, ClosingACallSendsItsWordFirst) {
    Rtc->ClearJournal();
    Controller.Control->CloseViewerCall(HostId, true);
    const std::vector<std::string> sent = SentMessages(1);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front(), "0|Exec|CCall|");
    ExpectReadAs(QStringLiteral("|Exec|CCall|"), {kControllerWord});
}

// The tag in front of each kind of packet of the guarded send, and the payload after it as given.
TEST_F(PeerWireBytes, EachPacketKindHasItsTag) {
    struct Row {
        TPackType Kind;
        QString Text;
        QByteArray Data;
        std::string Wire;
    };
    const QByteArray printChunk =
        QByteArray("a20260315101500123") + "001" + "001" + "000004" + "data" + "8D777F385D3DFEC8815D20F7496026DC";
    const Row rows[] = {
        {PkT_TXT, QStringLiteral("|ImAlive|\u00e8"), {}, "0|ImAlive|\xC3\xA8"},
        {PkT_CLipTXT, {}, QByteArray("\x01" "clip", 5), std::string("4\x01" "clip", 6)},
        {PkT_ClipFile, {}, QByteArray("C:\\a.txt"), "9C:\\a.txt"},
        {PkT_FileChunk, {}, QByteArray("chunk\0x", 7), std::string("1chunk\0x", 8)},
        {PkT_Icon, {}, QByteArray("icon"), "6icon"},
        {PkT_DesktopEvent, {}, QByteArray("|Mouse|Move|1|2|"), "3|Mouse|Move|1|2|"},
        {PkT_ChatMSG, {}, QByteArray("ciao"), "5ciao"},
        {PkT_FileToPrintChunk, {}, printChunk, "8" + printChunk.toStdString()},
        // The list kinds are handed over with their tag already in front (see FileListMessage).
        {PkT_FileList, {}, QByteArray("2LC:\\|\r\n"), "2LC:\\|\r\n"},
        {PkT_FileListOO, {}, QByteArray("7L#C:\\"), "7L#C:\\"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(int(row.Kind));
        Rtc->ClearJournal();
        EXPECT_TRUE(SendPack(Host, row.Kind, row.Text, row.Data));
        EXPECT_EQ(SentMessages(1), std::vector<std::string>{row.Wire});
    }
}

// Texts whose sender needs a display, a print job or a viewer to run: their formatters, which the
// senders put on the wire unchanged behind tag '0'.
TEST_F(PeerWireBytes, EachFormattedTextReadsBack) {
    struct Row {
        const char* Kind;
        QString Text;
        const char* Wire;
        ReadAs Read;
    };
    const Row rows[] = {
        {"monitor modes", MonitorResolutionsMessage({{QStringLiteral("0"), QStringLiteral("1920x1080")},
                                                    {QStringLiteral("1"), QStringLiteral("1280x720")}}), "|MonRes|0:1920x1080<1:1280x720<|",
         {kHostWord}},
        {"resolution changed", ChangeResolutionMessage(1280, 720), "|ICHMonRes|1280|720", {kHostWord}},
        {"monitors changed", MonitorsChangedMessage(2, 1), "|MonCHA|2|1|", {kHostWord}},
        {"desktop shown", GUIStatusMessage(true, true), "|GUI|NoExp|", {kHostWord}},
        {"desktop hidden", GUIStatusMessage(false, false), "|NoGUI|Exp|", {kHostWord}},
        {"active monitor changed", kActiveMonitorChangedMessage, "|CHMon|", {kHostWord}},
        {"print chunk request", PrintChunkRequest(kPrintJob, 7), "|CSMFTP|a20260315101500123|7|",
         {TPeerTextSender::PrintReceiver}},
        {"pointer", TTHSendMouseCursorInfo::MakePositionMessage(-5, 700, QStringLiteral("IBeam"), true, false, true),
         "|Mouse|Position|-5|700|IBeam|GUI|0|0|1|1|", {kHostWord}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Kind);
        EXPECT_EQ(row.Text.toStdString(), std::string(row.Wire));
        ExpectReadAs(QString::fromUtf8(row.Wire), row.Read);
    }
}

}  // namespace
