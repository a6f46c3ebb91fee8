// The clipboard and the chat between the desktop viewer and its host, over the real library on
// loopback: the host is a session component in a helper process (tests/support/peer_helpers/
// session_host_peer_helper.cpp), the main program the test link. The host's copied text and files
// reach the main program as "PREPARECLIPFILE" (only while this side shares the clipboard, and
// never a text longer than the file-transfer viewer places); what this side copied ("SECLTXT",
// "SECLFIL") reaches the host, followed by the request to place it ("READ"); chat messages pass
// both ways, and the chat room is asked for once the host is connected.

#include "tests/apps/desktopviewer/desktop_viewer_fixture.h"

#include "apps/desktopviewer/host_clipboard_request.h"
#include "foundation/pipe_json.h"

namespace {

using namespace std::chrono_literals;

std::string Base64Of(const QString& text) { return text.toUtf8().toBase64().toStdString(); }

// The host helper's "<event> <first word> <base64>" line, the base64 part decoded.
QString Decoded(const std::string& line) {
    return QString::fromUtf8(QByteArray::fromBase64(QByteArray::fromStdString(line.substr(line.rfind(' ') + 1))));
}

class DesktopViewerClipboardChat : public DesktopViewerFixture {
protected:
    void SetUp() override {}
    void Start(bool shareClipboard) {
        StartLink({}, {shareClipboard ? QStringLiteral("-shareclipboard=1") : QStringLiteral("-shareclipboard=0")});
        if (HasFatalFailure())
            return;
        Connect();
        ASSERT_TRUE(Link->WaitForRequest(QStringLiteral("RIGHTS")));  // the host's channel is open
    }
    // The helper's next line starting with `prefix` from `from` on; `from` moves past it.
    std::string NextHostLine(const std::string& prefix, std::size_t& from) {
        const std::string line = Link->WaitForHostLine(prefix, from);
        const std::vector<std::string>& lines = Link->HostLines();
        for (std::size_t k = from; k < lines.size(); ++k)
            if (lines[k] == line) {
                from = k + 1;
                break;
            }
        return line;
    }
    // The number of the viewer's lines so far: a later wait looks from there on.
    int Mark() const { return int(Link->ViewerLines().size()); }
    void HostRuns(const std::string& command) {
        const std::size_t from = Link->HostLines().size();
        Link->SendToHost(command);
        const std::string verb = command.substr(0, command.find(' '));
        ASSERT_EQ(Link->WaitForHostLine(verb + " ", from, 180s), verb + " 1");
    }
};

TEST_F(DesktopViewerClipboardChat, TheHostsCopiedTextAndFilesReachTheMainProgram) {
    Start(true);
    const QString text = QStringLiteral("Gr\u00fc\u00dfe \u20ac / \"quoted\"\nline two \U0001F600");
    int from = Mark();
    HostRuns("cliptext " + Base64Of(text));
    ASSERT_TRUE(Link->WaitForRequest(QStringLiteral("PREPARECLIPFILE"), from));
    auto request = *Link->ViewerRequest(QStringLiteral("PREPARECLIPFILE"), from);
    EXPECT_EQ(request.at(QStringLiteral("clipboardtype")), QStringLiteral("CLIPTXT"));
    EXPECT_EQ(request.at(QStringLiteral("txt")), text);
    EXPECT_EQ(request.at(QStringLiteral("peer")), QStringLiteral("222222222"));
    EXPECT_EQ(request.at(QStringLiteral("device")), QStringLiteral("PC"));

    from = Mark();
    HostRuns("clipfiles " + Base64Of(QStringLiteral(
                                R"({"command":"CLIPCHANGE","numfiles":"2",)"
                                R"("file0":{"filename":"a.txt","folder":"C:\\home\\h","type":"F","fSize":"5","lastWrite":"t"},)"
                                R"("file1":{"filename":"none.txt","folder":"C:\\home\\h","type":"F","fSize":"0"}})")));
    ASSERT_TRUE(Link->WaitForRequest(QStringLiteral("PREPARECLIPFILE"), from));
    request = *Link->ViewerRequest(QStringLiteral("PREPARECLIPFILE"), from);
    EXPECT_EQ(request.at(QStringLiteral("clipboardtype")), QStringLiteral("CLIPFILE"));
    EXPECT_EQ(request.at(QStringLiteral("files")),
              QStringLiteral(R"([{"filename":"a.txt","filesize":"5","type":"F","folder":"C:\\home\\h","relativepath":"",)"
                             R"("lastWrite":"t"}])"));
}

// A host that sends more text than this side places gets nothing placed, and the session goes on:
// its next, ordinary text still arrives, and nothing of the long one came before it.
TEST_F(DesktopViewerClipboardChat, AHostsTextLongerThanTheLimitIsRefused) {
    Start(true);
    const int from = Mark();
    HostRuns("cliplong " + std::to_string(kMaxHostClipboardTextUnits + 1));
    HostRuns("cliptext " + Base64Of(QStringLiteral("after the long one")));
    ASSERT_TRUE(Link->WaitForRequest(QStringLiteral("PREPARECLIPFILE"), from, 60s));
    EXPECT_EQ(Link->ViewerRequest(QStringLiteral("PREPARECLIPFILE"), from)->at(QStringLiteral("txt")),
              QStringLiteral("after the long one"));
}

TEST_F(DesktopViewerClipboardChat, WhileThisSideDoesNotShareTheClipboardTheHostsStaysOut) {
    Start(false);
    const int from = Mark();
    HostRuns("cliptext " + Base64Of(QStringLiteral("not for this side")));
    // The chat message sent behind it arrives: the text had its time to come.
    Link->SendToHost("chat " + Base64Of(QStringLiteral(R"({"text":"behind it","SenderPeer":"222222222"})")));
    ASSERT_TRUE(Link->WaitForRequest(QStringLiteral("RECEIVECHATMSG"), from));
    EXPECT_FALSE(Link->ViewerRequest(QStringLiteral("PREPARECLIPFILE"), from).has_value());
}

TEST_F(DesktopViewerClipboardChat, WhatThisSideCopiedReachesTheHostFollowedByTheRequestToPlaceIt) {
    Start(true);
    std::size_t from = Link->HostLines().size();
    const QString text = QStringLiteral("copied here \u00e4\u00f6\u00fc /x");
    PipeJson::Object copied = PipeJson::command(QStringLiteral("SECLTXT"));
    PipeJson::setText(copied, "txt", text);
    Link->SendToViewer(PipeJson::write(copied));
    std::string line = NextHostLine("clipboard ", from);
    EXPECT_EQ(line.substr(0, 18), "clipboard CLIPTXT ");
    EXPECT_EQ(Decoded(line), text);
    EXPECT_EQ(NextHostLine("clipboard ", from), "clipboard READ");

    from = Link->HostLines().size();
    const QString description =
        QStringLiteral(R"({"command":"CLIPCHANGE","numfiles":"1","file0":{"filename":"b.txt","folder":"C:\\tmp","type":"F","fSize":"3"}})");
    PipeJson::Object files = PipeJson::command(QStringLiteral("SECLFIL"));
    PipeJson::setText(files, "values", description);
    Link->SendToViewer(PipeJson::write(files));
    line = NextHostLine("clipboard ", from);
    EXPECT_EQ(line.substr(0, 19), "clipboard CLIPFILE ");
    EXPECT_EQ(Decoded(line), description);
    EXPECT_EQ(NextHostLine("clipboard ", from), "clipboard READ");
}

TEST_F(DesktopViewerClipboardChat, ChatMessagesPassBothWays) {
    Start(true);
    // The chat room for the host is asked for with the connection.
    ASSERT_TRUE(Link->WaitForRequest(QStringLiteral("CRECHAT")));
    EXPECT_EQ(Link->ViewerRequest(QStringLiteral("CRECHAT"))->at(QStringLiteral("id")), QStringLiteral("222222222"));

    const int mark = Mark();
    Link->SendToHost("chat " + Base64Of(QStringLiteral(
                                   R"({"time":"10:00","text":"from the host \u00e8 /x","SenderPeer":"222222222",)"
                                   R"("direction":"in","unknown":"dropped","chatRoomInfo":{"ownerAdmin":"222222222"}})")));
    ASSERT_TRUE(Link->WaitForRequest(QStringLiteral("RECEIVECHATMSG"), mark));
    const QStringList lines = Link->ViewerLines();
    const auto received = std::find_if(lines.begin() + mark, lines.end(),
                                       [](const QString& l) { return l.contains(QLatin1String("RECEIVECHATMSG")); });
    ASSERT_NE(received, lines.end());
    EXPECT_EQ(*received, QStringLiteral(R"({"command":"RECEIVECHATMSG","msgtopeer":{"time":"10:00","text":"from the host è /x",)"
                                        R"("SenderPeer":"222222222","direction":"in","chatRoomInfo":{"ownerAdmin":"222222222"}}})"));

    // The chat program's message for the host, as the main program passes it on.
    const std::size_t from = Link->HostLines().size();
    Link->SendToViewer(QStringLiteral(R"({"command":"SENDCHATMSG","time":"10:01","text":"to the host","SenderPeer":"111111111",)"
                                      R"("receiverPeer":"222222222","chatRoomInfo":{"ownerAdmin":"111111111"}})"));
    const std::string chat = Link->WaitForHostLine("chat ", from);
    EXPECT_EQ(Decoded(chat), QStringLiteral(R"({"time":"10:01","text":"to the host","SenderPeer":"111111111",)"
                                            R"("receiverPeer":"222222222","chatRoomInfo":{"ownerAdmin":"111111111"}})"));
}

}  // namespace
