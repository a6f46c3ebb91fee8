#include "tests/companions/pipe_server_fixture.h"
#include "tests/support/fake_peer.h"
#include "tests/support/program_log_capture.h"

namespace {

constexpr const char* kController = "111222333";     // controls this host, text commands only
constexpr const char* kJsonController = "444555666";  // controls this host, takes JSON commands
constexpr const char* kHost = "777888999";           // controlled by this program

class PipeServerPeerCommandsTest : public PipeServerFixture {
protected:
    void SetUp() override {
        PipeServerFixture::SetUp();
        addPeer(kController, TPType_Control, 40301001);
        addPeer(kJsonController, TPType_Control, 40800000);
        addPeer(kHost, TPType_Host, 40800000);
    }
    void addPeer(const char* id, TPeerType type, int32_t version) {
        auto peer = std::make_shared<FakePeer>(QLatin1String(id), QStringLiteral("PC"), version);
        peer->UpdateInfo([type](TPeerInfo& info) { info.PeerType = type; });
        form.addPeer(peer, QLatin1String(id));
    }
    // Each case on a connection of its own: the calls it made, in order.
    QStringList callsOf(const QString& line) {
        auto client = connectClient();
        const int before = int(journal().size());
        client->send(line);
        return callsAfterHandling(*client).mid(before);
    }
};

struct Case {
    const char* name;
    QString line;
    QStringList calls;
};

QString Sent(const char* peer, const QString& text) {
    return QStringLiteral("SecureSendPackToPeer(%1,0,%2,0,false,,3000)").arg(QLatin1String(peer), text);
}

TEST_F(PipeServerPeerCommandsTest, AbortClipStopsEachFileWhereItsTransferRuns) {
    const std::vector<Case> cases = {
        {"controller: told to stop each file that has an id",
         R"({"command":"ABORTCLIP","peer":"111222333","files":[{"id":"F1"},{"id":""},{"id":"F2"}]})",
         {"GetPeer(111222333)", Sent(kController, "|STCLFI|F1|"), "GetPeer(111222333)", Sent(kController, "|STCLFI|F2|")}},
        {"host: stopped here", R"({"command":"ABORTCLIP","peer":"777888999","files":[{"id":"F3"}]})",
         {"GetPeer(777888999)", "StopTransferFile(F3,Q,C)"}},
        {"peer named per file", R"({"command":"ABORTCLIP","files":[{"id":"F4","peer":"777888999"},{"id":"F5"}]})",
         {"GetPeer(777888999)", "StopTransferFile(F4,Q,C)"}},
        {"the top peer wins", R"({"command":"ABORTCLIP","peer":"111222333","files":[{"id":"F6","peer":"777888999"}]})",
         {"GetPeer(111222333)", Sent(kController, "|STCLFI|F6|")}},
        {"an id with a bar is no command", R"({"command":"ABORTCLIP","peer":"111222333","files":[{"id":"F|X"}]})",
         {"GetPeer(111222333)"}},
        {"host behind a desktop viewer: stopped there",
         R"({"command":"ABORTCLIP","peer":"555000111","files":[{"id":"F8"}]})",
         {"GetPeer(555000111)", "StopFileInViewer(555000111,F8)"}},
        {"unknown peer", R"({"command":"ABORTCLIP","peer":"999","files":[{"id":"F7"}]})",
         {"GetPeer(999)", "StopFileInViewer(999,F7)"}},
        {"no files", R"({"command":"ABORTCLIP","peer":"111222333","files":[]})", {}},
        {"files not a list", R"({"command":"ABORTCLIP","peer":"111222333","files":"F1"})", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(callsOf(c.line), c.calls) << c.name;
}

// A dropped or fetched file the file-transfer viewer stops: in the desktop viewer whose session
// runs it when its peer is a host reached only through that viewer, else in this program.
TEST_F(PipeServerPeerCommandsTest, AbortDdfStopsTheFileWhereItsTransferRuns) {
    const std::vector<Case> cases = {
        {"host behind a desktop viewer", R"({"command":"ABORTDDF","idfile":"f8","peer":"555000111"})",
         {"GetPeer(555000111)", "StopFileInViewer(555000111,f8)"}},
        {"a peer of this program", R"({"command":"ABORTDDF","idfile":"f9","peer":"777888999"})",
         {"GetPeer(777888999)", "StopTransferDragAndDropFile(f9)"}},
        {"a peer nobody reaches", R"({"command":"ABORTDDF","idfile":"fa","peer":"123"})",
         {"GetPeer(123)", "StopFileInViewer(123,fa)", "StopTransferDragAndDropFile(fa)"}},
        {"no peer named", R"({"command":"ABORTDDF","idfile":"fb"})", {"StopTransferDragAndDropFile(fb)"}},
        {"no file named", R"({"command":"ABORTDDF","idfile":"","peer":"555000111"})", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(callsOf(c.line), c.calls) << c.name;
}

// The file-transfer viewer asks for one file of a peer's clipboard; the path goes to the peer in
// the wire's shape, and a controller's push of that file (and only of that) is awaited.
TEST_F(PipeServerPeerCommandsTest, ReclfiFetchesTheFileThroughWhateverReachesItsPeer) {
    ProgramLogCapture log;
    const std::vector<Case> cases = {
        {"host: fetched by the file transfer",
         R"({"command":"RECLFI","peer":"777888999","completepath":"/home/u/a b.txt","filesize":"12"})",
         {"GetPeer(777888999)", R"(StartThreadPrepareToRequestRemoteFiles(C:\home\u\a b.txt|12|,777888999,,PC,false,true))"}},
        {"old controller: the text request",
         R"({"command":"RECLFI","peer":"111222333","completepath":"C:\\Users\\u\\a.txt","filesize":"12"})",
         {"GetPeer(111222333)", R"(ExpectClipboardFile(111222333,C:\Users\u\a.txt))",
          Sent(kController, R"(|RCPFILE|C:\Users\u\a.txt|PC|)")}},
        {"controller that takes JSON",
         R"({"command":"RECLFI","peer":"444555666","completepath":"/home/u/a.txt","filesize":"12"})",
         {"GetPeer(444555666)", R"(ExpectClipboardFile(444555666,C:\home\u\a.txt))",
          Sent(kJsonController, R"({"Command":"RCPFILE","Fname":"C:\\home\\u\\a.txt","DeviceType":"PC"})")}},
        {"host behind a desktop viewer",
         R"({"command":"RECLFI","peer":"555000111","completepath":"/home/u/a.txt","filesize":"x"})",
         {"GetPeer(555000111)", R"(SendReceiveFileAndSendToCliboard(555000111,C:\home\u\a.txt,0))"}},
        {"nobody", R"({"command":"RECLFI","peer":"123","completepath":"/a","filesize":"1"})",
         {"GetPeer(123)", R"(SendReceiveFileAndSendToCliboard(123,C:\a,1))"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(callsOf(c.line), c.calls) << c.name;
    EXPECT_EQ(log.text().count(QStringLiteral("[TPipeServer.PipeServerOnDataIn] RECLFI SendReceiveFileAndSendToCliboard ")), 1)
        << "only the viewer that exists took it";
    EXPECT_TRUE(log.text().contains(
        QStringLiteral("[TPipeServer.PipeServerOnDataIn] [RECLFI] StartThreadPrepareToRequestRemoteFiles: /home/u/a b.txt - 12 from 777888999")));
}

// The chat program's message is rebuilt in the receivers' key order, without the room's type, and
// goes to the viewer of a host this program controls or to a controller of this host.
TEST_F(PipeServerPeerCommandsTest, SendChatMsgRebuildsTheMessageForItsRoad) {
    const QString room = R"("chatRoomInfo":{"type":"%1","peers":["a",7],"startTime":"t0","ownerAdmin":"o"})";
    auto line = [&](const QString& extra, const char* type) {
        return QStringLiteral(R"({"command":"SENDCHATMSG","msgtopeer":{%1"receiverPeer":"777888999","text":"hi / there","time":"12:00","direction":"out","SenderPeer":"me","unknown":"x",%2}})")
            .arg(extra, room.arg(QLatin1String(type)));
    };
    const QString body = R"("time":"12:00","text":"hi / there","SenderPeer":"me","direction":"out","receiverPeer":"777888999",)"
                         R"("chatRoomInfo":{"ownerAdmin":"o","startTime":"t0","peers":["a","7"]}})";
    const std::vector<Case> cases = {
        {"to the viewer of a host", line({}, "H"),
         {"SendChatMSGByDeskViewer(777888999,{\"command\":\"SENDCHATMSG\"," + body + ")"}},
        {"a host's own room goes to the controller", line(R"("IdHostChat":"h1",)", "H"),
         {"SendChatMSGToPeer(777888999,{\"IdHostChat\":\"h1\"," + body + ")"}},
        {"a controller's room", line({}, "C"), {"SendChatMSGToPeer(777888999,{" + body + ")"}},
        {"no room", R"({"command":"SENDCHATMSG","msgtopeer":{"receiverPeer":"777888999","text":"hi"}})", {}},
        {"no receiver", R"({"command":"SENDCHATMSG","msgtopeer":{"text":"hi","chatRoomInfo":{"type":"H"}}})", {}},
        {"a room without its owner and peers",
         R"({"command":"SENDCHATMSG","msgtopeer":{"receiverPeer":"1","forwardMsg":"1","chatRoomInfo":{}}})",
         {R"(SendChatMSGToPeer(1,{"receiverPeer":"1","forwardMsg":"1","chatRoomInfo":{"ownerAdmin":""}}))"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(callsOf(c.line), c.calls) << c.name;
}

}  // namespace
