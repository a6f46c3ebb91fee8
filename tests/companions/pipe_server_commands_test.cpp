#include "foundation/global_vars.h"
#include "tests/companions/pipe_server_fixture.h"
#include "tests/support/program_log_capture.h"

#include <QFile>

namespace {

struct CommandCase {
    const char* name;
    const char* line;
    QStringList calls;  // recorded on the window, in order
};

class PipeServerCommandsTest : public PipeServerFixture {};

TEST_F(PipeServerCommandsTest, EachCommandMakesItsWindowCallAndNothingElse) {
    const std::vector<CommandCase> cases = {
        {"wake up with a handle", R"({"command":"WAKEUPME","handle":"4711"})", {"SetAppInForeground(4711)"}},
        {"wake up with no number", R"({"command":"WAKEUPME","handle":"abc"})", {}},
        {"wake up", R"({"command":"WAKEUP"})", {"BringAppToFront(false)"}},
        {"quit", R"({"command":"REQQUIT"})", {"CloseFromTaskBar()"}},
        {"service", R"({"command":"REQDISERVICE"})", {"ManageZandrexService()"}},
        {"logout", R"({"command":"REQLOGOUT"})", {"AutoLogoff()"}},
        {"safe mode", R"({"command":"CRTSKRE","success":"1"})", {"RebootPCinSafeMode()"}},
        {"safe mode failed", R"({"command":"CRTSKRE","success":"0"})", {}},
        {"clipboard text", R"({"command":"CLIPCHANGETXT","txt":"hello / world"})", {"SendClipBoardTXTToPeers(hello / world)"}},
        {"empty clipboard text", R"({"command":"CLIPCHANGETXT","txt":""})", {}},
        {"abort drag file", R"({"command":"ABORTDDF","idfile":"f7"})", {"StopTransferDragAndDropFile(f7)"}},
        {"no command", R"({"verb":"REQQUIT"})", {}},
        {"unknown command", R"({"command":"reqquit"})", {}},
        {"not an object", R"(["REQQUIT"])", {}},
        {"broken JSON", R"({"command":"REQQUIT")", {}},
        {"invitations wanted", R"({"command":"GIVEMEINVITE"})", {"SendInviteToInboxViewer()"}},
        {"invitation accepted",
         R"({"command":"OTPCONN","id":"i1","code":"c/1","AllowFileSharing":"1","AllowOnlyVieving":"0","ShareClipboard":"1","NeedApprovation":"0"})",
         {"ConnectwithConnectionCodeFromInboxViewer(i1,c/1,1,0,1,0)"}},
        {"invitation accepted without flags", R"({"command":"OTPCONN","id":"i2","code":"c2"})",
         {"ConnectwithConnectionCodeFromInboxViewer(i2,c2,,,,)"}},
        {"invitation deleted", R"({"command":"DELETEBYID","id":"i7"})", {"DeleteInvite(i7)"}},
        {"every invitation deleted", R"({"command":"DELETEALL","id":"i7"})", {"DeleteInvite()"}},
        {"connect with password", R"({"command":"CONNTOHOST","idremote":"123456789","password":"pw"})",
         {"Seted_IDTargetHost(123456789)", "ClickConnettiButton(nil)"}},
    };
    auto client = connectClient();
    for (const CommandCase& c : cases) {
        const int before = int(journal().size());
        client->send(QString::fromUtf8(c.line));
        const QStringList calls = callsAfterHandling(*client).mid(before);
        EXPECT_EQ(calls, c.calls) << c.name;
    }
}

TEST_F(PipeServerCommandsTest, AnswersAndRequestsAreKept) {
    auto client = connectClient();
    client->send(QStringLiteral(R"({"command":"REQMOTCB","peer":"p1","droppath":"/home/u/Desktop"})"));
    client->send(QStringLiteral(R"({"command":"PROXYINFO","found":"1","proxy_port":"3128"})"));
    callsAfterHandling(*client);
    EXPECT_EQ(server->IdPeer.get(), QStringLiteral("p1"));
    EXPECT_EQ(server->DropPath.get(), QStringLiteral("/home/u/Desktop"));
    EXPECT_EQ(server->ProxyFound.load(), -1) << "found without a host stays waiting";
    EXPECT_EQ(server->ProxyPort.load(), 3128);

    client->send(QStringLiteral(R"({"command":"PROXYINFO","found":"1","proxy_host":"10.0.0.1","proxy_port":"x"})"));
    callsAfterHandling(*client);
    EXPECT_EQ(server->ProxyFound.load(), 1);
    EXPECT_EQ(server->ProxyHost.get(), QStringLiteral("10.0.0.1"));
    EXPECT_EQ(server->ProxyPort.load(), 0);

    client->send(QStringLiteral(R"({"command":"PROXYINFO","found":"0"})"));
    callsAfterHandling(*client);
    EXPECT_EQ(server->ProxyFound.load(), 0);

    client->send(QStringLiteral(R"({"command":"COMMANDLINE","cmdln":"-connect 1"})"));
    EXPECT_TRUE(waitUntil([&] { return server->ResultCMD.get() == QLatin1String("-connect 1"); }));
}

TEST_F(PipeServerCommandsTest, ConnectToHostWithoutPasswordStoresTheIdentifierOnly) {
    auto client = connectClient();
    client->send(QStringLiteral(R"({"command":"CONNTOHOST","idremote":"987654321","password":""})"));
    EXPECT_EQ(callsAfterHandling(*client), QStringList());
    EXPECT_EQ(GV_AutoConnectID.get(), QStringLiteral("987654321"));
    GV_AutoConnectID = QString();
}

TEST_F(PipeServerCommandsTest, WithoutTheWindowCommandsDoNothing) {
    server->setPrimaryForm({});
    auto client = connectClient();
    client->send(QStringLiteral(R"({"command":"REQQUIT"})"));
    client->send(QStringLiteral(R"({"command":"RECLFI","peer":"555000111","completepath":"/a","filesize":"1"})"));
    EXPECT_TRUE(callsAfterHandling(*client).isEmpty());
}

// Until the invitations, the chat forwarding and the viewer links fill their slots, their
// commands are logged and do nothing.
TEST_F(PipeServerCommandsTest, CommandsOfPartsNotThereAreLogged) {
    ProgramLogCapture log;
    server->changeHooks([](PipeServerHooks& hooks) { hooks = {}; });
    auto client = connectClient();
    client->send(QStringLiteral(R"({"command":"GIVEMEINVITE"})"));
    client->send(QStringLiteral(R"({"command":"DELETEALL"})"));
    client->send(QStringLiteral(R"({"command":"RECLFI","peer":"555000111","completepath":"/a","filesize":"1"})"));
    EXPECT_EQ(callsAfterHandling(*client), QStringList("GetPeer(555000111)"));
    EXPECT_TRUE(log.text().contains(QStringLiteral("[TPipeServer.PipeServerOnDataIn] GIVEMEINVITE not handled: nothing receives it")));
    EXPECT_TRUE(log.text().contains(QStringLiteral("[TPipeServer.PipeServerOnDataIn] DELETEALL not handled: nothing receives it")));
    EXPECT_FALSE(log.text().contains(QStringLiteral("RECLFI SendReceiveFileAndSendToCliboard")));
}

// A part behind a slot that fails costs the command, not the connection.
TEST_F(PipeServerCommandsTest, AFailingSlotIsLoggedAndTheConnectionGoesOn) {
    ProgramLogCapture log;
    server->changeHooks([](PipeServerHooks& hooks) {
        hooks.DeleteInvite = [](const QString& id) {
            if (id.isEmpty())
                throw std::runtime_error("database locked");
            throw 7;
        };
    });
    auto client = connectClient();
    client->send(QStringLiteral(R"({"command":"DELETEALL"})"));
    client->send(QStringLiteral(R"({"command":"DELETEBYID","id":"i1"})"));
    client->send(QStringLiteral(R"({"command":"WAKEUP"})"));
    EXPECT_EQ(callsAfterHandling(*client), QStringList("BringAppToFront(false)"));
    EXPECT_TRUE(log.text().contains(QStringLiteral(R"([TPipeServer.PipeServerOnDataIn] EX database locked MSG={"command":"DELETEALL"})")));
    EXPECT_TRUE(log.text().contains(QStringLiteral(R"([TPipeServer.PipeServerOnDataIn] EX unknown exception MSG={"command":"DELETEBYID","id":"i1"})")));
}

TEST_F(PipeServerCommandsTest, PiecesJoinUntilTheLineEndsAndATailDiesWithItsConnection) {
    ProgramLogCapture log;
    auto client = connectClient();
    // A line longer than the socket's buffer reaches the server in several pieces; an empty line
    // after it is ignored.
    const QString longText(200000, QLatin1Char('a'));
    client->send(QStringLiteral(R"({"command":"CLIPCHANGETXT","txt":"%1"})").arg(longText));
    client->send(QString());
    const QStringList calls = callsAfterHandling(*client);
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0], QStringLiteral("SendClipBoardTXTToPeers(%1)").arg(longText));

    client->send(QStringLiteral("not json at all"));
    callsAfterHandling(*client);
    EXPECT_TRUE(log.text().contains(QStringLiteral("[TPipeServer.PipeServerOnDataIn] EX ")));
    EXPECT_TRUE(log.text().contains(QStringLiteral(" MSG=not json at all"))) << "and the connection stays open";
}

// The file-transfer viewer's clipboard: every kept entry for current peers, the plain files for
// older ones.
TEST_F(PipeServerCommandsTest, ClipboardFilesBuildBothDocuments) {
    auto client = connectClient();
    client->send(QStringLiteral(
        R"({"command":"CLIPCHANGE","files":[)"
        R"({"filename":"a.txt","relativepath":"","Folder":"","type":"F","fSize":"12","lastWrite":"t1"},)"
        R"({"filename":"","relativepath":"","Folder":"/home/u/dir","type":"D","fSize":"0","lastWrite":"t2"},)"
        R"({"filename":"empty.txt","type":"F","fSize":"0","lastWrite":"t3"}]})"));
    const QStringList calls = callsAfterHandling(*client);
    ASSERT_EQ(calls.size(), 1);
    const QString current =
        R"({"command":"CLIPCHANGE","numfiles":"3","file0":{"filename":"a.txt","type":"F","fSize":"12","lastWrite":"t1"},)"
        R"("file1":{"filename":"","folder":"/home/u/dir","type":"D","fSize":"0","lastWrite":"t2"}})";
    const QString older =
        R"({"command":"CLIPCHANGE","numfiles":"3","file0":{"filename":"a.txt","type":"F","fSize":"12","lastWrite":"t1"}})";
    EXPECT_EQ(calls[0], QStringLiteral("SendClipBoardFileToPeers(%1,%2)").arg(current, older));

    client->send(QStringLiteral(R"({"command":"CLIPCHANGE","files":[{"Folder":"/d","type":"D"}]})"));
    EXPECT_EQ(callsAfterHandling(*client).mid(1),
              QStringList(QStringLiteral(R"(SendClipBoardFileToPeers({"command":"CLIPCHANGE","numfiles":"1","file0":{"filename":"","folder":"/d","type":"D","fSize":"0","lastWrite":""}},))")))
        << "no plain file: the older form is passed empty";
}

}  // namespace
