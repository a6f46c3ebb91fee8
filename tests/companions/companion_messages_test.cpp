#include "companions/chat_forwarding.h"
#include "companions/chat_messages.h"
#include "companions/companion_part.h"
#include "companions/file_viewer_messages.h"
#include "companions/open_outside.h"
#include "companions/pipe_bridge_messages.h"
#include "platform/pipe_client.h"
#include "foundation/program_functions.h"
#include "tests/companions/companion_messages_fixture.h"
#include "tests/support/program_log_capture.h"

#include <functional>
#include <stdexcept>

namespace {

struct GoldenCase {
    const char* name;
    std::function<bool()> send;
    QString line;  // what the companion must record, byte for byte
};

class CompanionMessagesTest : public CompanionMessagesFixture {
protected:
    // Sends every case, then checks that the companion recorded exactly their lines, in order.
    void expectGolden(const CompanionProcess& companion, const std::vector<GoldenCase>& cases) {
        QStringList expected;
        for (const GoldenCase& c : cases) {
            EXPECT_TRUE(c.send()) << c.name;
            expected << c.line;
        }
        ASSERT_TRUE(companion.waitForReceived(
            [&](const QStringList& lines) { return withoutTrayMenu(lines).size() >= expected.size(); }));
        EXPECT_EQ(withoutTrayMenu(companion.receivedLines()), expected);
    }
};

TEST_F(CompanionMessagesTest, ChatMessagesAsTheChatRecordsThem) {
    GV_PID_Chat = 4242;
    const CompanionProcess& chat = startCompanion(TCT_Chat);
    expectGolden(chat, {
        {"room with a host", [] { return GF_CreateNewChatRoom(QStringLiteral("123456789"), true); },
         R"({"command":"OPENCHATROOM","peer":"123456789","Ctype":"H"})"},
        {"room with a controller", [] { return GF_CreateNewChatRoom(QStringLiteral("987654321"), false); },
         R"({"command":"OPENCHATROOM","peer":"987654321","Ctype":"C"})"},
        {"close", [] { return GF_CloseChatRoom(QStringLiteral("123456789")); }, R"({"command":"CLOSECHATROOM","peer":"123456789"})"},
        {"language", [] { return GF_CHangeLanguageChat(QStringLiteral("Italiano")); }, R"({"command":"CHANGELANG","language":"Italiano"})"},
        {"view", [] { return GF_OpenChat(QStringLiteral("555666777")); }, R"({"command":"VIEWCHATROOM","idclient":"555666777"})"},
    });
}

TEST_F(CompanionMessagesTest, PipeBridgeMessagesAsTheBridgeRecordsThem) {
    GV_PipeBridgeStarted = 4243;
    CompanionPart part;
    part.install();
    CompanionProcess& bridge = startCompanion(TCT_CLIPIPE);
    expectGolden(bridge, {
        {"hide wallpaper", [] { return GF_ShowHideWallpaper(true); }, R"({"command":"HIDEWALPAPER"})"},
        {"show wallpaper", [] { return GF_ShowHideWallpaper(false); }, R"({"command":"SHOWWALPAPER"})"},
        {"address, slashes unescaped", [] { return GF_OpenURL(QStringLiteral("https://example.test/a/b?c=d&e=\"f\"")); },
         R"({"command":"OPENURL","url":"https://example.test/a/b?c=d&e=\"f\""})"},
        {"address, plain result", [] { return GF_OpenURLByPipeApp(QStringLiteral("https://example.test/")); },
         R"({"command":"OPENURL","url":"https://example.test/"})"},
        {"debug on", [] { return GF_PipeDebugMODE(true); }, R"({"command":"DEBUGMODE","state":"1"})"},
        {"debug off", [] { return GF_PipeDebugMODE(false); }, R"({"command":"DEBUGMODE","state":"0"})"},
        {"balloon", [] { return GF_ShowMessageIcon(QStringLiteral("Zandrex Remote"), QStringLiteral("Cafè / ok"), QStringLiteral("bi_info"), -1); },
         QStringLiteral(R"({"command":"REQTISHOW","title":"Zandrex Remote","text":"Cafè / ok","icon":"bi_info","iconindex":"-1"})")},
        {"language", [] { return GF_CHangeLanguagePipeApp(QStringLiteral("Deutsch")); }, R"({"command":"CHANGELANG","language":"Deutsch"})"},
        {"to the front", [] { return GF_SendMakeMeForeground(88080385); }, R"({"command":"WAKEUPME","handle":"88080385"})"},
        {"close", [] { return GF_ClosePipeApp(); }, R"({"command":"REQCPIPE"})"},
    });
    EXPECT_EQ(bridge.waitForExit(), 0) << "the bridge ends on REQCPIPE";
}

TEST_F(CompanionMessagesTest, FileViewerMessagesAsTheViewerRecordsThem) {
    GV_PID_HostViewer = 1;  // started by hand counts as started
    const CompanionProcess& viewer = startCompanion(TCT_CLIREW);
    const FileTransferInfo info{.idfile = QStringLiteral("0A1B"),
                                .control = QStringLiteral("123456789"),
                                .filesize = 5000000000,
                                .FileName = QStringLiteral("report 1.pdf"),
                                .destination = QStringLiteral("C:\\Users\\u/Desktop"),
                                .operation = QStringLiteral("RECEIVE"),
                                .status = QStringLiteral("TRANSFERING"),
                                .progress = 40,
                                .OnClipboard = false,
                                .DragDropFile = true};
    expectGolden(viewer, {
        {"show", [] { return GF_SendInterfaceCMDToFileViewer(QStringLiteral("SHOWAPP")); }, R"({"command":"SHOWAPP"})"},
        {"language, the viewer's spelling", [] { return GF_SendChangeLangToFileViewer(QStringLiteral("Italiano")); },
         R"({"command":"CHANGELANG","launguage":"Italiano"})"},
        {"debug", [] { return GF_SendDebugModeToFileViewer(true); }, R"({"command":"DEBUGMODE","state":"1"})"},
        {"stop clipboard", [] { return GF_SendStopReceiveClipboardToFileViewer(); }, R"({"command":"STOCLIP"})"},
        {"share", [] { return GF_SendShareClipboardToFileViewer(true); }, R"({"command":"SETSHCLIP","share":"1"})"},
        {"not share", [] { return GF_SendShareClipboardToFileViewer(false); }, R"({"command":"SETSHCLIP","share":"0"})"},
        {"controller left", [] { return GF_SendControlDisconnectToFileViewer(QStringLiteral("123456789")); },
         R"({"command":"CTRDISCONNECT","control":"123456789"})"},
        {"text", [] { return GF_SendClipToFileViewer(QStringLiteral("a/b \"q\"\r\n中")); },
         QStringLiteral(R"({"command":"SETCLIP","txt":"a/b \"q\"\r\n中"})")},
        {"transfer", [&] { return GF_SendInfoFileToViewer(info); },
         R"({"command":"FILETRANS","idfile":"0A1B","FileName":"report 1.pdf","destination":"C:\\Users\\u/Desktop","progress":"40",)"
         R"("control":"123456789","operation":"RECEIVE","status":"TRANSFERING","filesize":"5000000000","OnClipboard":"0","DragDropFile":"1"})"},
    });
}

// CHANGELANG and FILETRANS go only to companions that were started; a later message shows that
// nothing else went out.
TEST_F(CompanionMessagesTest, LanguageAndTransfersGoOnlyToStartedCompanions) {
    const CompanionProcess& viewer = startCompanion(TCT_CLIREW);
    const CompanionProcess& chat = startCompanion(TCT_Chat);
    CompanionProcess& bridge = startCompanion(TCT_CLIPIPE);
    EXPECT_FALSE(GF_SendChangeLangToFileViewer(QStringLiteral("Italiano")));
    EXPECT_FALSE(GF_SendInfoFileToViewer({.idfile = QStringLiteral("x"), .status = QStringLiteral("WAITING")}));
    EXPECT_FALSE(GF_CHangeLanguageChat(QStringLiteral("Italiano")));
    EXPECT_FALSE(GF_CHangeLanguagePipeApp(QStringLiteral("Italiano")));
    ASSERT_TRUE(GF_SendStopReceiveClipboardToFileViewer());
    ASSERT_TRUE(GF_OpenChat(QStringLiteral("1")));
    ASSERT_TRUE(GF_ClosePipeApp());
    EXPECT_EQ(receivedLines(viewer, 1), QStringList{R"({"command":"STOCLIP"})"});
    EXPECT_EQ(receivedLines(chat, 1), QStringList{R"({"command":"VIEWCHATROOM","idclient":"1"})"});
    EXPECT_EQ(bridge.waitForExit(), 0);
    EXPECT_EQ(withoutTrayMenu(bridge.receivedLines()), QStringList{R"({"command":"REQCPIPE"})"});
}

TEST_F(CompanionMessagesTest, WithoutTheTargetNothingIsSentAndTheServerSaysSo) {
    ProgramLogCapture log;
    EXPECT_FALSE(GF_OpenChat(QStringLiteral("1")));
    EXPECT_FALSE(GF_ClosePipeApp());
    EXPECT_TRUE(log.text().contains(QStringLiteral("[TPipeServer.SendMSgToClient] client TCT_Chat not found VIEWCHATROOM")));
    EXPECT_TRUE(log.text().contains(QStringLiteral("[TPipeServer.SendMSgToClient] client TCT_CLIPIPE not found REQCPIPE")));

    SetCompanionMessagePipe(nullptr);
    EXPECT_FALSE(PipeBridgeShowHideWallpaper(true)) << "no pipe server in this process";
}

TEST_F(CompanionMessagesTest, AFailedBuildIsLoggedInTheSendersFormAndSendsNothing) {
    const struct {
        BuildLogForm form;
        const char* line;
    } cases[] = {{BuildLogForm::Ex, "[GF_Probe] EX boom"}, {BuildLogForm::ExColon, "[GF_Probe] EX: boom"}, {BuildLogForm::ExLower, "[GF_Probe] ex boom"}};
    const CompanionProcess& chat = startCompanion(TCT_Chat);
    ProgramLogCapture log;
    for (const auto& c : cases) {
        const CompanionMessage message{.target = TCT_Chat, .sender = "GF_Probe", .logForm = c.form};
        EXPECT_FALSE(SendCompanionMessage(message, []() -> PipeJson::Object { throw std::runtime_error("boom"); }));
        EXPECT_TRUE(log.text().contains(QLatin1String(c.line))) << c.line;
    }
    ASSERT_TRUE(GF_OpenChat(QStringLiteral("after")));
    EXPECT_EQ(receivedLines(chat, 1), QStringList{R"({"command":"VIEWCHATROOM","idclient":"after"})"});
}

TEST_F(CompanionMessagesTest, AddressesOpenThroughTheBridgeElseThroughTheDesktopOpener) {
    CompanionPart part;
    part.install();
    QStringList opened;
    SetUrlOpener([&opened](const QString& url) {
        opened << url;
        return true;
    });
    const QString url = QStringLiteral("https://example.test/account?x=1");
    EXPECT_TRUE(GF_OpenOutside(url));
    EXPECT_EQ(opened, QStringList{url}) << "no bridge: the desktop opens it";

    const CompanionProcess& bridge = startCompanion(TCT_CLIPIPE);
    EXPECT_TRUE(GF_OpenOutside(url));
    EXPECT_EQ(opened.size(), 1) << "the bridge took it";
    EXPECT_TRUE(bridge.waitForReceivedLine(QStringLiteral(R"({"command":"OPENURL","url":"https://example.test/account?x=1"})")));
    SetUrlOpener({});
}

TEST_F(CompanionMessagesTest, ChatGoesToTheHostsViewerLinkOrToTheController) {
    ProgramLogCapture log;
    GV_DebugMode = true;
    const QString message = QStringLiteral(R"({"command":"SENDCHATMSG","text":"hi"})");
    GF_SendChatMSGByDeskViewer(QStringLiteral("111"), message);
    GF_SendChatMSGToPeer(QStringLiteral("222"), message);

    QStringList calls;
    CompanionMessagePortsSlot::install(
        {.SendLineToViewer =
             [&calls](const QString& host, const QString& line) {
                 calls << QStringLiteral("viewer %1 %2").arg(host, line);
                 return host == QLatin1String("111");
             },
         .SendChatMessage = [&calls](const QString& control, const QString& text) { calls << QStringLiteral("peer %1 %2").arg(control, text); }});
    GF_SendChatMSGByDeskViewer(QStringLiteral("111"), message);
    GF_SendChatMSGByDeskViewer(QStringLiteral("333"), message);
    GF_SendChatMSGToPeer(QStringLiteral("222"), message);
    GV_DebugMode = false;
    EXPECT_EQ(calls, (QStringList{QStringLiteral("viewer 111 ") + message, QStringLiteral("viewer 333 ") + message,
                                  QStringLiteral("peer 222 ") + message}));
    const QString text = log.text();
    EXPECT_EQ(text.count(QStringLiteral("[GF_SendChatMSGByDeskViewer] id not found 111")), 1) << "before the viewer links existed";
    EXPECT_TRUE(text.contains(QStringLiteral("[GF_SendChatMSGByDeskViewer] id not found 333")));
}

// The chat program's message for a peer, sent to the pipe server, comes out of the port of the
// host's desktop-viewer link.
TEST_F(CompanionMessagesTest, ServersChatForwardingReachesTheViewerLink) {
    std::mutex lock;
    QStringList lines;
    CompanionMessagePortsSlot::install({.SendLineToViewer = [&](const QString& host, const QString& line) {
        std::lock_guard guard(lock);
        lines << host + QLatin1Char(' ') + line;
        return true;
    }});
    PipeClient chat;
    ASSERT_TRUE(chat.connect(server->pipeName(), std::chrono::seconds(5)));
    ASSERT_TRUE(chat.sendLine(QStringLiteral(
        R"({"command":"SENDCHATMSG","msgtopeer":{"text":"hi","receiverPeer":"111222333","chatRoomInfo":{"type":"H","ownerAdmin":"1"}}})")).ok());
    ASSERT_TRUE(waitUntil([&] {
        std::lock_guard guard(lock);
        return !lines.isEmpty();
    }));
    std::lock_guard guard(lock);
    EXPECT_TRUE(lines.value(0).startsWith(QLatin1String(R"(111222333 {"command":"SENDCHATMSG","text":"hi")"))) << lines.value(0).toStdString();
}

}  // namespace
