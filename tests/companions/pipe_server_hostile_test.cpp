// Companions are not trusted: whatever a client of the pipe sends, in whatever pieces, the server
// handles each whole line once, logs what it cannot read, drops only the client that overflows
// a line, and keeps serving everyone else.

#include "platform/pipe_address.h"
#include "tests/companions/pipe_server_fixture.h"
#include "tests/support/program_log_capture.h"

#include <cstddef>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// A client that writes bytes as it likes, below the pipe layer's line handling.
class RawPipeSocket {
public:
    explicit RawPipeSocket(const QString& pipeName) {
        const QByteArray name = PipeAddress::abstractName(pipeName);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, name.constData(), std::size_t(name.size()));
        FFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + std::size_t(name.size()));
        if (FFd >= 0 && ::connect(FFd, reinterpret_cast<const sockaddr*>(&address), length) != 0)
            close();
    }
    ~RawPipeSocket() { close(); }
    RawPipeSocket(const RawPipeSocket&) = delete;
    RawPipeSocket& operator=(const RawPipeSocket&) = delete;

    bool connected() const { return FFd >= 0; }
    // Writes everything; false once the server has closed the connection.
    bool write(const QByteArray& bytes) {
        for (qsizetype done = 0; done < bytes.size();) {
            const ssize_t n = ::send(FFd, bytes.constData() + done, std::size_t(bytes.size() - done), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            done += n;
        }
        return true;
    }
    void close() {
        if (FFd >= 0)
            ::close(FFd);
        FFd = -1;
    }

private:
    int FFd = -1;
};

class PipeServerHostileTest : public PipeServerFixture {
protected:
    // The calls of the window after a marker sent on a well-behaved connection of its own: the raw
    // connections' lines were handled before it when they were sent before it and the server
    // read them (one thread reads every connection in turn).
    QStringList callsAfterWellBehaved() {
        auto client = connectClient();
        return callsAfterHandling(*client);
    }
    int disconnects() { return int(log.text().count(QStringLiteral("[TPipeServer.PipeServerOnDisconnected] Client disconnected"))); }

    // The fixture's own, so that it outlives the server: the server's thread logs the last
    // disconnections while a test's locals are being destroyed.
    ProgramLogCapture log;
};

TEST_F(PipeServerHostileTest, LinesInAnyPiecesAreHandledOnceWhole) {
    RawPipeSocket raw(server->pipeName());
    ASSERT_TRUE(raw.connected());
    // A two-byte and a three-byte character cut in the middle, the line end cut between CR and LF.
    const QByteArray line = QStringLiteral(R"({"command":"CLIPCHANGETXT","txt":"é€x"})").toUtf8() + "\r\n";
    const QList<qsizetype> cuts = {1, 10, line.indexOf("\xC3") + 1, line.indexOf("\xE2") + 2, line.size() - 1};
    qsizetype from = 0;
    for (qsizetype cut : cuts) {
        ASSERT_TRUE(raw.write(line.mid(from, cut - from)));
        from = cut;
        std::this_thread::sleep_for(20ms);  // separate reads on the server, not a wait for a result
    }
    ASSERT_TRUE(raw.write(line.mid(from) + "\r\n\n"));  // and empty lines after it
    auto client = connectClient();
    ASSERT_TRUE(waitUntil([&] { return journal().size() >= 1; }));
    EXPECT_EQ(callsAfterHandling(*client), QStringList(QStringLiteral("SendClipBoardTXTToPeers(é€x)")));
}

TEST_F(PipeServerHostileTest, BinaryAndBrokenLinesAreLoggedAndTheConnectionGoesOn) {
    RawPipeSocket raw(server->pipeName());
    ASSERT_TRUE(raw.connected());
    QByteArray junk;
    for (int i = 0; i < 4096; ++i)
        junk.append(char((i * 131 + 7) % 256 == '\n' ? 0 : (i * 131 + 7) % 256));
    ASSERT_TRUE(raw.write(junk + "\n"));
    ASSERT_TRUE(raw.write(QByteArray("{\"command\":\"REQQUIT\"\0}\n", 24)));
    ASSERT_TRUE(raw.write("{\"command\":{\"nested\":[1,2]}}\n{\"command\":\"WAKEUP\"}\n"));
    ASSERT_TRUE(waitUntil([&] { return journal().contains(QStringLiteral("BringAppToFront(false)")); }))
        << "the same connection is still read";
    EXPECT_EQ(journal(), QStringList(QStringLiteral("BringAppToFront(false)")));
    EXPECT_GE(log.text().count(QStringLiteral("[TPipeServer.PipeServerOnDataIn] EX ")), 2);
}

TEST_F(PipeServerHostileTest, ALineWithoutEndCostsOnlyItsOwnConnection) {
    RawPipeSocket unfinished(server->pipeName());
    ASSERT_TRUE(unfinished.connected());
    ASSERT_TRUE(unfinished.write(R"({"command":"REQQUIT"})"));
    unfinished.close();
    ASSERT_TRUE(waitUntil([&] { return disconnects() == 1; }));

    RawPipeSocket endless(server->pipeName());
    ASSERT_TRUE(endless.connected());
    const QByteArray block(1 << 20, 'a');
    bool open = endless.write(R"({"command":"CLIPCHANGETXT","txt":")");
    for (std::size_t sent = 0; open && sent <= kPipeMaxLineBytes; sent += std::size_t(block.size()))
        open = endless.write(block);
    ASSERT_TRUE(waitUntil([&] { return disconnects() == 2; }, 60s)) << "dropped past the line limit";
    EXPECT_FALSE(endless.write("\"}\n") && endless.write(block)) << "the rest finds the connection closed";

    EXPECT_EQ(callsAfterWellBehaved(), QStringList()) << "neither the cut line nor the endless one was handled";
    EXPECT_TRUE(log.text().contains(QStringLiteral("without a line end: disconnected")));
}

TEST_F(PipeServerHostileTest, ManyConnectionsComeAndGoWithoutLeavingRegistrations) {
    constexpr int kConnections = 200;
    {
        std::vector<std::unique_ptr<RawPipeSocket>> crowd;
        for (int i = 0; i < kConnections; ++i) {
            crowd.push_back(std::make_unique<RawPipeSocket>(server->pipeName()));
            ASSERT_TRUE(crowd.back()->connected()) << i;
            // Half register and stay, the rest leave halfway through their line.
            ASSERT_TRUE(crowd.back()->write(i % 2 ? R"({"command":"WHOIAM","clienttype":"CLICHAT"})" "\n"
                                                  : R"({"command":"WHOIAM","client)"));
        }
        ASSERT_TRUE(waitUntil([&] { return server->clients().entries().size() == kConnections / 2; }));
        for (int i = 0; i < kConnections; i += 2)
            crowd[std::size_t(i)]->close();
    }
    ASSERT_TRUE(waitUntil([&] { return disconnects() == kConnections; }, 60s));
    EXPECT_TRUE(server->clients().entries().empty());

    auto chat = connectClient();
    chat->send(R"({"command":"WHOIAM","clienttype":"CLICHAT"})");
    callsAfterHandling(*chat);
    ASSERT_TRUE(server->SendMSgToClient(TCT_Chat, R"({"command":"OPENCHATROOM"})"));
    ASSERT_TRUE(chat->waitForLines(1));
    EXPECT_EQ(chat->lines(), QStringList(R"({"command":"OPENCHATROOM"})"));
}

// A companion that stops reading fills its pipe: a line that no longer fits whole waits for it a
// bounded time, then that companion is dropped, and the others receive all their lines in order.
TEST_F(PipeServerHostileTest, AClientThatStopsReadingIsDroppedAndTheOthersGetTheirLines) {
    RawPipeSocket silent(server->pipeName());
    ASSERT_TRUE(silent.connected());
    ASSERT_TRUE(silent.write(R"({"command":"WHOIAM","clienttype":"CLICHAT"})" "\n"));
    auto viewer = connectClient();
    viewer->send(R"({"command":"WHOIAM","clienttype":"CLIREW"})");
    callsAfterHandling(*viewer);
    ASSERT_TRUE(waitUntil([&] { return server->GetIdClientType(TCT_Chat) >= 0; }));
    const int32_t silentId = server->GetIdClientType(TCT_Chat);

    const QString big = QStringLiteral(R"({"command":"RECEIVECHATMSG","text":"%1"})").arg(QString(64 * 1024, QLatin1Char('c')));
    for (int i = 0; i < 200; ++i)  // far more than a socket buffer holds
        server->SendMSgToClient(TCT_Chat, big);
    for (int i = 0; i < 50; ++i)
        server->SendMSgToClient(TCT_CLIREW, QStringLiteral(R"({"command":"FILETRANS","progress":"%1"})").arg(i));
    ASSERT_TRUE(viewer->received.waitForLines(0, 50, 30s));
    EXPECT_TRUE(waitUntil([&] { return disconnects() == 1; }));
    // The sender closes the connection before it logs why, so the disconnect can come first.
    const QString dropped = QStringLiteral("[PipeOut] SendLine EX conn=%1 line not completed in time").arg(silentId);
    EXPECT_TRUE(waitUntil([&] { return log.text().contains(dropped); }));
    const QStringList lines = viewer->lines();
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(lines[i], QStringLiteral(R"({"command":"FILETRANS","progress":"%1"})").arg(i));
}

}  // namespace
