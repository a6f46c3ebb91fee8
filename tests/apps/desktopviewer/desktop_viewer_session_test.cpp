// The desktop viewer program as the main program runs it: started with its command line, greeted
// on its pipe, given the host's relayed frames by a test link (tests/support/
// desktop_viewer_test_link.h) whose host is a session component in a helper process streaming a
// private display, everything over the real library on loopback. What the viewer asks of the
// main program is read off its pipe; what reaches the host is read off the helper's lines.

#include "foundation/pipe_json.h"
#include "tests/apps/desktopviewer/desktop_viewer_fixture.h"

#include <QFile>
#include <QRandomGenerator>

namespace {

using namespace std::chrono_literals;

using DesktopViewerSession = DesktopViewerFixture;

TEST_F(DesktopViewerSession, AnswersTheHostsOfferWithItsDescriptionAndCandidatesAndConnects) {
    Connect();
    const auto answer = Link->ViewerRequest(QStringLiteral("createsuccess"));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->at(QStringLiteral("type")), QStringLiteral("answer"));
    EXPECT_TRUE(answer->at(QStringLiteral("sdp")).startsWith(QStringLiteral("v=0")));

    ASSERT_TRUE(Link->WaitForRequest(QStringLiteral("candidate")));
    const auto candidate = Link->ViewerRequest(QStringLiteral("candidate"));
    EXPECT_TRUE(candidate->contains(QStringLiteral("label")));
    EXPECT_TRUE(candidate->contains(QStringLiteral("id")));
    EXPECT_TRUE(candidate->at(QStringLiteral("candidate")).contains(QStringLiteral("127.0.0.1")));
    // The host admitted this viewer's id as its controller.
    EXPECT_EQ(Link->WaitForHostLine("added "), "added 111111111");
}

// Once connected the viewer registers the connection and its route; the host's rights come as
// "RIGHTS". "DISEXT" removes the controller on the host, and the viewer leaves with 0 after its
// end reports, the thumbnail of the announced size in shared memory.
TEST_F(DesktopViewerSession, ReportsTheConnectionAndEndsOnDisext) {
    Connect();
    EXPECT_EQ(Link->ViewerRequest(QStringLiteral("CONTOHOST"))->at(QStringLiteral("id")), QStringLiteral("222222222"));

    ASSERT_TRUE(Link->WaitForRequest(QStringLiteral("CONSTAT")));
    const auto route = *Link->ViewerRequest(QStringLiteral("CONSTAT"));
    EXPECT_EQ(route.at(QStringLiteral("RemoteHost")), QStringLiteral("222222222"));
    EXPECT_EQ(route.at(QStringLiteral("GuidHost")), QStringLiteral("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0"));
    EXPECT_EQ(route.at(QStringLiteral("RemoteCandidateType")), QStringLiteral("host"));
    EXPECT_EQ(route.at(QStringLiteral("RemoteCandidateIp")), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(route.at(QStringLiteral("LocalCandidateType")), QStringLiteral("host"));
    for (const char* key : {"RemoteIP", "RemoteCandidateProtocol", "LocalCandidateIp", "LocalCandidateProtocol"})
        EXPECT_TRUE(route.contains(QLatin1String(key))) << key;

    // The host's rights as its "|CORIGHTS|" gave them: control allowed, files not shared (the
    // helper admits its controller so); the clipboard as the command line said.
    ASSERT_TRUE(Link->WaitForRequest(QStringLiteral("RIGHTS")));
    const auto rights = *Link->ViewerRequest(QStringLiteral("RIGHTS"));
    EXPECT_EQ(rights.at(QStringLiteral("AllowControl")), QStringLiteral("1"));
    EXPECT_EQ(rights.at(QStringLiteral("AllowFileSharing")), QStringLiteral("0"));
    EXPECT_EQ(rights.at(QStringLiteral("ShareClipboard")), QStringLiteral("1"));

    const int before = int(Link->ViewerLines().size());
    Link->SendToViewer(QStringLiteral("{\"command\":\"DISEXT\"}"));
    EXPECT_EQ(Link->WaitForHostLine("deleted "), "deleted 111111111 on-main") << [&] {
        std::string lines;
        for (const std::string& line : Link->HostLines())
            lines += line.substr(0, 40) + "\n";
        return lines;
    }();
    ASSERT_TRUE(Link->WaitForRequest(QStringLiteral("DISTOHOST"), before));
    const auto end = *Link->ViewerRequest(QStringLiteral("DISTOHOST"), before);
    EXPECT_EQ(end.at(QStringLiteral("target_host_id")), QStringLiteral("222222222"));
    EXPECT_EQ(end.at(QStringLiteral("session_id")), QStringLiteral("S-71"));  // from the CONTOHOST reply
    ASSERT_TRUE(Link->WaitForRequest(QStringLiteral("UPDSST"), before));
    const auto thumbnail = *Link->ViewerRequest(QStringLiteral("UPDSST"), before);
    EXPECT_EQ(thumbnail.at(QStringLiteral("buff_size")), QString::number(kThumbnailWidth * kThumbnailHeight * 3));
    EXPECT_EQ(Link->WaitForViewerExit(30s), std::optional<int>(0));
    EXPECT_EQ(Link->Thumbnail().size(), kThumbnailWidth * kThumbnailHeight * 3);
}

// The window closed before the main program's reply to the connection's registration: the end
// report waits for that reply, so that it names the session the web API is to close.
TEST_F(DesktopViewerSession, AnEndBeforeTheSessionIsNamedWaitsForItsName) {
    Link->HoldSessionReply = true;
    Connect();
    const int before = int(Link->ViewerLines().size());
    Link->SendToViewer(QStringLiteral("{\"command\":\"DISEXT\"}"));
    EXPECT_EQ(Link->WaitForHostLine("deleted "), "deleted 111111111 on-main");
    Link->ReleaseSessionReply();
    ASSERT_TRUE(Link->WaitForRequest(QStringLiteral("DISTOHOST"), before));
    EXPECT_EQ(Link->ViewerRequest(QStringLiteral("DISTOHOST"), before)->at(QStringLiteral("session_id")),
              QStringLiteral("S-71"));
    EXPECT_EQ(Link->WaitForViewerExit(30s), std::optional<int>(0));
}

// A document the host prints to its controller reaches the main program as "REFTOP": a file of
// the document's bytes in the viewer's temporary folder, and the document's title.
TEST_F(DesktopViewerSession, HandsTheHostsPrintDocumentToTheMainProgram) {
    Connect();
    ASSERT_TRUE(Link->WaitForRequest(QStringLiteral("RIGHTS")));  // the host's channel is open
    QByteArray document(150 * 1024, Qt::Uninitialized);  // more than one chunk
    QRandomGenerator(71).fillRange(reinterpret_cast<quint32*>(document.data()), document.size() / 4);
    const QString spooled = Logs.filePath(QStringLiteral("job71.pdf"));
    {
        QFile file(spooled);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(document);
    }
    const std::size_t from = Link->HostLines().size();
    Link->SendToHost("print " + spooled.toStdString());
    ASSERT_EQ(Link->WaitForHostLine("print ", from), "print 1");

    ASSERT_TRUE(Link->WaitForRequest(QStringLiteral("REFTOP")));
    const auto print = *Link->ViewerRequest(QStringLiteral("REFTOP"));
    EXPECT_TRUE(print.contains(QStringLiteral("TitleDoc")));
    QFile received(print.at(QStringLiteral("FileName")));
    ASSERT_TRUE(received.open(QIODevice::ReadOnly)) << received.fileName().toStdString();
    EXPECT_EQ(received.readAll(), document);

    // Meanwhile the main program showed the reception's progress, then closed it before the
    // preview: "OPSHOW" while the document came, "OPCLOSE" before "REFTOP".
    QStringList progress;
    for (const QString& line : Link->ViewerLines()) {
        const PipeJsonReader request(line);
        const QString verb = request.textOr("$.command");
        if (verb == QLatin1String("REPREV"))
            progress << request.textOr("$.op");
        else if (verb == QLatin1String("REFTOP"))
            progress << verb;
    }
    progress.removeDuplicates();
    EXPECT_EQ(progress, QStringList({QStringLiteral("OPSHOW"), QStringLiteral("OPCLOSE"), QStringLiteral("REFTOP")}));
}

// Lines the viewer takes without a reply, hostile ones among them, leave its session as it was:
// after all of them "DISEXT" still ends it in order.
TEST_F(DesktopViewerSession, KeepsItsSessionThroughLinesWithoutAReplyAndHostileOnes) {
    Connect();
    const QString lines[] = {
        QStringLiteral(R"({"command":"TABADD"})"),                                  // the host is in the book now
        QStringLiteral(R"({"command":"GOFOGRD"})"),                                 // no display to raise on here
        QStringLiteral(R"({"command":"RECLFI","namefile":"/nonexistent/zr71.txt"})"),  // no such file
        QStringLiteral(R"({"command":"RECLFI"})"),                                  // no file named
        QStringLiteral(R"({"command":"RECLFI","namefile":"C:\\a.txt|9|C:\\b","filesize":"-5"})"),  // a bar, a negative size
        QStringLiteral(R"({"command":"STOPFILE","idfile":"no-such-file"})"),  // no transfer of that id
        QStringLiteral(R"({"command":"STOPFILE"})"),                          // no file named
        QStringLiteral(R"({"command":"NOSUCHVERB","id":"1"})"),
        QStringLiteral(R"({"command":["HELLO"]})"),
        QStringLiteral(R"(["DISEXT"])"),
        QStringLiteral("not json at all \u0000 {"),
        QStringLiteral(R"({"msg":"message","from":"999999999","to":"111111111","type":"offer","payload":"{}"})"),
        QStringLiteral(R"({"msg":"message","from":"222222222","to":"111111111","type":"bye","payload":"{}"})"),
        QStringLiteral(R"({"msg":"message","from":"222222222","to":"111111111","type":"candidate","payload":"[1"})"),
        TestHello(),  // a second greeting only updates the settings
    };
    for (const QString& line : lines)
        Link->SendToViewer(line);
    const int before = int(Link->ViewerLines().size());
    Link->SendToViewer(QStringLiteral("{\"command\":\"DISEXT\"}"));
    EXPECT_EQ(Link->WaitForHostLine("deleted "), "deleted 111111111 on-main");
    ASSERT_TRUE(Link->WaitForRequest(QStringLiteral("DISTOHOST"), before));
    EXPECT_EQ(Link->ViewerRequest(QStringLiteral("DISTOHOST"), before)->at(QStringLiteral("session_id")),
              QStringLiteral("S-71"));
    EXPECT_EQ(Link->WaitForViewerExit(30s), std::optional<int>(0));
}

}  // namespace
