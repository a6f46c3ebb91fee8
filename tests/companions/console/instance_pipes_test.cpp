// The short-lived pipe clients to another instance and to the pipe bridge, against a real pipe
// server (the lines it receives) and a raw socket that plays a bridge writing its answer in pieces.

#include "companions/console/instance_pipes.h"
#include "platform/pipe_address.h"
#include "platform/pipe_server.h"
#include "tests/support/manual_clock.h"
#include "tests/support/pipe_event_recorder.h"
#include "tests/support/program_log_capture.h"

#include <QSet>
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// A pipe bridge that answers the first line it reads with the given pieces, a pause between them.
class PiecewiseBridge {
public:
    PiecewiseBridge(int64_t pid, QList<QByteArray> pieces) : FPieces(std::move(pieces)) {
        FListener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const QByteArray name = PipeAddress::abstractName(QStringLiteral("ZRFGPBpipeipworks%1").arg(pid));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        FListening = ::bind(FListener, reinterpret_cast<sockaddr*>(&address), socklen_t(offsetof(sockaddr_un, sun_path) + name.size())) == 0 &&
                     ::listen(FListener, 4) == 0;
        if (FListening)
            FThread = std::thread([this] { serve(); });
    }
    ~PiecewiseBridge() {
        ::shutdown(FListener, SHUT_RDWR);
        if (FThread.joinable())
            FThread.join();
        ::close(FListener);
    }
    bool listening() const { return FListening; }
    QByteArray request() const {
        std::lock_guard lock(FLock);
        return FRequest;
    }

private:
    void serve() {
        const int client = ::accept4(FListener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            return;
        QByteArray received;
        char buffer[256];
        while (!received.contains('\n')) {
            const ssize_t got = ::read(client, buffer, sizeof buffer);
            if (got <= 0)
                break;
            received.append(buffer, got);
        }
        {
            std::lock_guard lock(FLock);
            FRequest = received;
        }
        for (const QByteArray& piece : FPieces) {
            (void)!::write(client, piece.constData(), size_t(piece.size()));
            std::this_thread::sleep_for(150ms);
        }
        // Stays open until the client goes, as a bridge does.
        while (::read(client, buffer, sizeof buffer) > 0) {
        }
        ::close(client);
    }

    QList<QByteArray> FPieces;
    int FListener = -1;
    bool FListening = false;
    std::thread FThread;
    mutable std::mutex FLock;
    QByteArray FRequest;
};

constexpr int64_t kBridgePid = 990001;

TEST(InstancePipes, TheBridgeAnswerIsReadAsLinesWhateverItsPieces) {
    const QByteArray answer = R"({"command":"COMMANDLINE","cmdln":"/opt/zr/zrfgpb -language=en -pid=4242"})";
    const struct Row {
        const char* name;
        QList<QByteArray> pieces;
        QString expected;
    } rows[] = {
        {"one piece", {answer + "\r\n"}, "/opt/zr/zrfgpb -language=en -pid=4242"},
        {"two pieces", {answer.left(20), answer.mid(20) + "\r\n"}, "/opt/zr/zrfgpb -language=en -pid=4242"},
        {"line end apart", {answer, "\r", "\n"}, "/opt/zr/zrfgpb -language=en -pid=4242"},
        {"other lines first", {"not json\r\n{\"command\":\"PROXYINFO\"}\r\n" + answer + "\r\n"},
         "/opt/zr/zrfgpb -language=en -pid=4242"},
        {"no cmdln", {"{\"command\":\"COMMANDLINE\"}\r\n"}, ""},
        {"never a line end", {answer}, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PiecewiseBridge bridge(kBridgePid, row.pieces);
        ASSERT_TRUE(bridge.listening());
        EXPECT_EQ(GF_GetZrfgpbCommandLine(kBridgePid), row.expected);
        EXPECT_EQ(bridge.request(), "{\"command\":\"COMMANDLINE\"}\r\n");
    }
}

// The wait reads the program's clock: with none answering, about 2 s of it pass and no more.
TEST(InstancePipes, ABridgeThatNeverAnswersIsGivenUpAfterTwoSecondsOfTheClock) {
    ManualClock clock;
    clock.advanceWhenSleeping(std::this_thread::get_id());
    PiecewiseBridge bridge(kBridgePid, {});
    ASSERT_TRUE(bridge.listening());
    const auto before = clock.now();
    EXPECT_EQ(GF_GetZrfgpbCommandLine(kBridgePid), QString());
    const auto waited = clock.now() - before;
    EXPECT_GE(waited, 2000ms);
    EXPECT_LE(waited, 2100ms);
    clock.advanceWhenSleeping({});
}

TEST(InstancePipes, NoBridgeGivesAnEmptyCommandLineAndALogLine) {
    ProgramLogCapture log;
    EXPECT_EQ(GF_GetZrfgpbCommandLine(kBridgePid + 1), QString());
    EXPECT_TRUE(log.text().contains("[GF_GetZrfgpbCommandLine] EX "));
}

TEST(InstancePipes, TheInstanceMessagesArriveAsOneLineEachOnConnectionsOfTheirOwn) {
    PipeEventRecorder recorder;
    PipeServer server(PipeServerOptions{.pipeName = QStringLiteral("clientremotepipeipworks990002"), .events = recorder.serverEvents()});
    ASSERT_TRUE(server.listen());
    EXPECT_TRUE(GF_SendWakeUpNeo(990002));
    EXPECT_TRUE(GF_SendAutoConnectToHost(990002, QStringLiteral("123456789"), QString()));
    EXPECT_TRUE(GF_SendAutoConnectToHost(990002, QStringLiteral("987654321"), QStringLiteral("p/w\"x")));
    EXPECT_TRUE(GF_SendCloseToApp(QStringLiteral("990002")));
    ASSERT_TRUE(recorder.waitFor([](const std::vector<PipeEvent>& events) {
        return std::count_if(events.begin(), events.end(), [](const PipeEvent& e) { return e.kind == PipeEvent::Kind::Data && e.eol; }) >= 4;
    }));
    QStringList lines;
    QList<int> connections;
    for (const PipeEvent& event : recorder.events())
        if (event.kind == PipeEvent::Kind::Data && event.eol) {
            lines << event.text;
            connections << event.connectionId;
        }
    EXPECT_EQ(lines, (QStringList{R"({"command":"WAKEUPNEO","op":"REOPEN"})",
                                  R"({"command":"CONNTOHOST","idremote":"123456789","password":""})",
                                  R"({"command":"CONNTOHOST","idremote":"987654321","password":"p/w\"x"})",
                                  R"({"command":"TERMINATE"})"}));
    EXPECT_EQ(QSet<int>(connections.begin(), connections.end()).size(), 4);
}

TEST(InstancePipes, NoInstanceThereIsFalseAndLogged) {
    ProgramLogCapture log;
    EXPECT_FALSE(GF_SendWakeUpNeo(990003));
    EXPECT_FALSE(GF_SendAutoConnectToHost(990003, QStringLiteral("123456789"), QStringLiteral("pw")));
    for (const char* id : {"0", "", "-5", "abc", "990003"})
        EXPECT_FALSE(GF_SendCloseToApp(QString::fromLatin1(id))) << id;
    const QString text = log.text();
    EXPECT_TRUE(text.contains("[GF_SendWakeUpNeo]PipeClient EX "));
    EXPECT_TRUE(text.contains("[GF_SendAutoConnectToHost]PipeClient EX "));
}

}  // namespace
