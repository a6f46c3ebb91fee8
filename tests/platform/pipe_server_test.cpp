#include "platform/data_roots.h"
#include "platform/pipe_address.h"
#include "platform/pipe_client.h"
#include "platform/pipe_server.h"
#include "tests/support/fake_session_directory.h"
#include "tests/support/finished_child_process.h"
#include "tests/support/line_child_process.h"
#include "tests/support/pipe_event_recorder.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <atomic>
#include <csignal>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;
using Kind = PipeEvent::Kind;

namespace {

QString ownPipeName() { return QStringLiteral("clientremotepipeipworks%1").arg(::getpid()); }

// Every test runs under a data root of its own, also for the processes it starts.
class PipeServerTest : public ::testing::Test {
protected:
    void SetUp() override { DataRoots::setDataRoot(FRoot.path()); }
    void TearDown() override { DataRoots::setDataRoot(QString()); }

    // Starts the server on the program's own pipe name with the recorder's events.
    PipeServer& startServer(PipeServerOptions options = {}) {
        if (options.pipeName.isEmpty())
            options.pipeName = ownPipeName();
        if (!options.events.dataIn)
            options.events = FEvents.serverEvents();
        options.log = FLog.sink();
        FServer = std::make_unique<PipeServer>(std::move(options));
        EXPECT_TRUE(FServer->listen()) << FServer->errorText().toStdString();
        return *FServer;
    }

    // Runs the pipe_peer helper to its end and returns its exit code.
    int runPeer(const QString& mode, const QString& pipeName) {
        const FinishedChild peer = RunChildToEnd(peerProgram(), {mode, pipeName},
                                                 {.environment = peerEnvironment(), .timeout = std::chrono::seconds(30)});
        if (peer.exitCode != 0)
            ADD_FAILURE() << peer.errors;
        return peer.exitCode;
    }
    static QString peerProgram() { return QCoreApplication::applicationDirPath() + QStringLiteral("/zr_pipe_peer"); }
    std::map<std::string, std::string> peerEnvironment() const { return {{"ZANDREX_DATA_ROOT", FRoot.path().toStdString()}}; }

    QTemporaryDir FRoot;
    PipeEventRecorder FEvents;
    PipeLogRecorder FLog;
    std::unique_ptr<PipeServer> FServer;
};

// Pieces as (text, eol) pairs, to compare with one list.
std::vector<std::pair<QString, bool>> piecesOf(const std::vector<PipeEvent>& events) {
    std::vector<std::pair<QString, bool>> pieces;
    for (const PipeEvent& event : events)
        pieces.emplace_back(event.text, event.eol);
    return pieces;
}

}  // namespace

TEST_F(PipeServerTest, AClientInAnotherProcessIsHeardPieceByPiece) {
    PipeEventRecorder& events = FEvents;
    PipeServerEvents withAcks = events.serverEvents();
    const auto record = withAcks.dataIn;
    withAcks.dataIn = [&](int id, const QString& text, bool eol) {
        record(id, text, eol);
        FServer->SendLine(id, QStringLiteral("ack"));
    };
    startServer({.events = withAcks});

    ASSERT_EQ(runPeer("pieces", ownPipeName()), 0);
    // The peer may have gone before the server's thread took its connection.
    ASSERT_TRUE(events.waitForConnection(0));
    const int id = events.connectionId();
    ASSERT_TRUE(events.waitForDisconnect(id));
    using Pieces = std::vector<std::pair<QString, bool>>;
    EXPECT_EQ(piecesOf(events.dataOf(id)), (Pieces{{"abc", false}, {"def", false}, {"ghi", true}}));

    ASSERT_EQ(runPeer("endings", ownPipeName()), 0);
    ASSERT_TRUE(events.waitForConnection(1));
    const int second = events.connectionId(1);
    ASSERT_TRUE(events.waitForDisconnect(second));
    EXPECT_GT(second, id);
    EXPECT_EQ(piecesOf(events.dataOf(second)), (Pieces{{"one", true}, {"two", true}, {"", true}, {"tail", false}}))
        << "CR LF and a bare LF end lines, an empty line is delivered, an unterminated tail comes without eol";

    ASSERT_EQ(runPeer("big", ownPipeName()), 0);
    ASSERT_TRUE(events.waitForConnection(2));
    const int third = events.connectionId(2);
    ASSERT_TRUE(events.waitForDisconnect(third));
    const QStringList lines = events.lines(third);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].size(), 1 << 20);
    EXPECT_TRUE(lines[0].startsWith("abcdefghijklmnopqrstuvwxyzabc"));
    EXPECT_EQ(lines[0].back(), QChar('a' + ((1 << 20) - 1) % 26));
    EXPECT_TRUE(events.dataOf(third).back().eol);
}

TEST_F(PipeServerTest, AFullPeerGetsWouldBlockAndOnlyEverWholeLines) {
    PipeServer& server = startServer();
    PipeEventRecorder clientEvents;
    PipeClient client({.delivery = PipeDelivery::CallingThread, .events = clientEvents.clientEvents()});
    ASSERT_TRUE(client.connect(ownPipeName(), 1s)) << client.errorText().toStdString();
    ASSERT_TRUE(FEvents.waitForConnection());
    const int id = FEvents.connectionId();

    const auto lineNumber = [](int n) { return QStringLiteral("%1:").arg(n, 6, 10, QChar('0')) + QString(1000, QChar('x')); };
    int sent = 0;
    PipeSendResult result;
    while (sent < 100000 && (result = server.SendLine(id, lineNumber(sent))).ok())
        ++sent;
    ASSERT_EQ(result.status, PipeSendStatus::WouldBlock) << result.errorText.toStdString();
    EXPECT_TRUE(result.errorText.toLower().contains("would block")) << result.errorText.toStdString();
    EXPECT_GT(sent, 10);

    const auto receivedAll = [&](int count) {
        for (int step = 0; step < 500 && PipeEventRecorder::linesEnded(clientEvents.events(), 0) < count; ++step)
            client.doEvents(10ms);
        return clientEvents.lines(0);
    };
    QStringList lines = receivedAll(sent);
    ASSERT_EQ(lines.size(), sent);
    EXPECT_TRUE(clientEvents.dataOf(0).back().eol) << "nothing of the refused line went out";
    EXPECT_TRUE(server.SendLine(id, lineNumber(sent)).ok()) << "the same line goes once there is room";
    lines = receivedAll(sent + 1);
    ASSERT_EQ(lines.size(), sent + 1);
    for (int n = 0; n <= sent; ++n)
        ASSERT_EQ(lines[n], lineNumber(n));
}

TEST_F(PipeServerTest, ALongLineIsCompletedForASlowReaderAndNeverCutForAStuckOne) {
    const QString big(4 << 20, QChar('b'));
    PipeEventRecorder slowServerEvents;
    PipeServer patient({.pipeName = ownPipeName() + "slow", .events = slowServerEvents.serverEvents(), .sendCompletionLimit = 60s});
    ASSERT_TRUE(patient.listen());
    PipeEventRecorder slowEvents;
    PipeClient slow({.delivery = PipeDelivery::CallingThread, .events = slowEvents.clientEvents()});
    ASSERT_TRUE(slow.connect(patient.pipeName(), 1s));
    ASSERT_TRUE(slowServerEvents.waitForConnection(0));
    std::atomic<bool> reading = true;
    std::jthread reader([&] {
        std::this_thread::sleep_for(50ms);
        while (reading)
            slow.doEvents(5ms);
    });
    EXPECT_TRUE(patient.SendLine(slowServerEvents.connectionId(0), big).ok());
    ASSERT_TRUE(slowEvents.waitForLines(0, 1, 60s));
    reading = false;
    reader.join();
    EXPECT_EQ(slowEvents.lines(0), QStringList{big});

    PipeServer& server = startServer({.sendCompletionLimit = 300ms});
    PipeEventRecorder stuckEvents;
    PipeClient stuck({.delivery = PipeDelivery::CallingThread, .events = stuckEvents.clientEvents()});
    ASSERT_TRUE(stuck.connect(ownPipeName(), 1s));
    ASSERT_TRUE(FEvents.waitForConnection(0));
    const int stuckId = FEvents.connectionId(0);
    const PipeSendResult cut = server.SendLine(stuckId, big);
    EXPECT_EQ(cut.status, PipeSendStatus::Failed);
    EXPECT_FALSE(cut.errorText.contains("would block")) << "part of it went out: it must not be sent again";
    EXPECT_FALSE(cut.errorText.contains(QRegularExpression("[0-9]"))) << "no digits that a back-off could read as 413";
    ASSERT_TRUE(FEvents.waitForDisconnect(stuckId));
    for (int step = 0; step < 1000 && stuck.isConnected(); ++step)
        stuck.doEvents(10ms);
    EXPECT_FALSE(stuck.isConnected());
    EXPECT_TRUE(stuckEvents.lines(0).isEmpty()) << "the reader sees the start of the line, never a line end";
    EXPECT_EQ(PipeEventRecorder::countOf(stuckEvents.events(), Kind::Disconnected, -1), 1);
}

TEST_F(PipeServerTest, LinesFromManyThreadsNeverInterleave) {
    PipeServer& server = startServer();
    PipeEventRecorder clientEvents;
    PipeClient client({.events = clientEvents.clientEvents()});
    ASSERT_TRUE(client.connect(ownPipeName(), 1s));
    ASSERT_TRUE(FEvents.waitForConnection());
    const int id = FEvents.connectionId();

    constexpr int kThreads = 4;
    constexpr int kLinesEach = 10;
    {
        std::vector<std::jthread> senders;
        for (int t = 0; t < kThreads; ++t)
            senders.emplace_back([&server, id, t] {
                const QString line(300000, QChar('A' + t));
                for (int n = 0; n < kLinesEach;) {
                    const PipeSendResult result = server.SendLine(id, line);
                    if (result.ok())
                        ++n;
                    else if (result.status == PipeSendStatus::WouldBlock)
                        std::this_thread::sleep_for(1ms);
                    else
                        return;
                }
            });
    }
    ASSERT_TRUE(clientEvents.waitForLines(0, kThreads * kLinesEach));
    for (const QString& line : clientEvents.lines(0)) {
        ASSERT_EQ(line.size(), 300000);
        ASSERT_EQ(line.count(line[0]), line.size()) << "a line holds another's bytes";
    }
}

TEST_F(PipeServerTest, AnOverlongLineDisconnectsItsPeerWithALogLine) {
    std::atomic<std::size_t> received = 0;
    PipeServerEvents counting = FEvents.serverEvents();
    counting.dataIn = [&received](int, const QString& text, bool) { received += std::size_t(text.size()); };
    startServer({.events = counting});
    PipeClient client({.lineEnd = QString()});
    ASSERT_TRUE(client.connect(ownPipeName(), 1s));
    ASSERT_TRUE(FEvents.waitForConnection());
    const int id = FEvents.connectionId();

    const QString chunk(1 << 20, QChar('z'));
    for (std::size_t n = 0; n < kPipeMaxLineBytes / std::size_t(chunk.size()); ++n)
        ASSERT_TRUE(client.sendLine(chunk).ok());
    EXPECT_TRUE(client.sendLine(QStringLiteral("!")).ok()) << "one byte beyond the cap";
    ASSERT_TRUE(FEvents.waitForDisconnect(id, 30s));
    EXPECT_LE(received.load(), kPipeMaxLineBytes);
    EXPECT_TRUE(FLog.text().contains(QStringLiteral("connection %1 sent more than").arg(id))) << FLog.text().toStdString();
}

TEST_F(PipeServerTest, HandlerExceptionsStayInsideAndIdsAreNeverReused) {
    PipeServerEvents throwing = FEvents.serverEvents();
    const auto record = throwing.dataIn;
    throwing.dataIn = [record](int id, const QString& text, bool eol) {
        record(id, text, eol);
        if (text == QLatin1String("boom"))
            throw std::runtime_error("handler failed");
    };
    throwing.connected = [connected = throwing.connected](int id) {
        connected(id);
        throw 42;
    };
    startServer({.events = throwing});
    PipeServer second({.pipeName = ownPipeName() + "b", .events = FEvents.serverEvents()});
    ASSERT_TRUE(second.listen());

    std::vector<int> ids;
    for (int round = 0; round < 3; ++round) {
        for (PipeServer* server : {FServer.get(), &second}) {
            PipeClient client;
            ASSERT_TRUE(client.connect(server->pipeName(), 1s));
            ASSERT_TRUE(FEvents.waitForConnection(ids.size()));
            const int id = FEvents.connectionId(ids.size());
            ids.push_back(id);
            ASSERT_TRUE(client.sendLine("boom").ok());
            ASSERT_TRUE(client.sendLine("after").ok());
            ASSERT_TRUE(FEvents.waitForLines(id, 2));
            EXPECT_EQ(FEvents.lines(id), (QStringList{"boom", "after"}));
            client.disconnect();
            ASSERT_TRUE(FEvents.waitForDisconnect(id));
            EXPECT_FALSE(server->SendLine(id, "late").ok());
        }
    }
    for (std::size_t i = 1; i < ids.size(); ++i)
        EXPECT_GT(ids[i], ids[i - 1]);
    EXPECT_TRUE(FLog.text().contains("[PipeServer.DataIn] EX handler failed")) << FLog.text().toStdString();
    EXPECT_TRUE(FLog.text().contains("[PipeServer.Connected] EX")) << FLog.text().toStdString();
    EXPECT_EQ(FServer->connectionCount(), 0);
}

TEST_F(PipeServerTest, AKilledServersNameIsFreeAtOnceAndDataRootsKeepNamesApart) {
    const QString name = QStringLiteral("remotepipeservice");
    LineChildProcess peer({peerProgram().toStdString(), "serve", name.toStdString()}, peerEnvironment());
    std::size_t from = 0;
    ASSERT_EQ(peer.waitLine("", from, 10s), "READY");

    PipeServer taken({.pipeName = name, .log = FLog.sink()});
    EXPECT_FALSE(taken.listen());
    EXPECT_TRUE(taken.errorText().contains("in use")) << taken.errorText().toStdString();
    peer.kill();
    ASSERT_TRUE(peer.waitForExit(10s).has_value());
    PipeServer rebound({.pipeName = name, .log = FLog.sink()});
    EXPECT_TRUE(rebound.listen()) << rebound.errorText().toStdString();

    QTemporaryDir otherRoot;
    const QByteArray first = PipeAddress::abstractName(name);
    DataRoots::setDataRoot(otherRoot.path());
    const QByteArray second = PipeAddress::abstractName(name);
    EXPECT_NE(first, second);
    EXPECT_TRUE(first.startsWith('\0') && first.endsWith("remotepipeservice"));
    PipeServer otherInstallation({.pipeName = name, .log = FLog.sink()});
    EXPECT_TRUE(otherInstallation.listen()) << "the other installation's name is free";
    PipeClient client;
    EXPECT_TRUE(client.connect(name, 1s));
}

TEST_F(PipeServerTest, NamesThatCannotBeUsedFailCleanly) {
    PipeServer tooLong({.pipeName = QString(200, QChar('n')), .log = FLog.sink()});
    EXPECT_FALSE(tooLong.listen());
    EXPECT_TRUE(tooLong.errorText().contains("too long"));
    PipeServer& server = startServer();
    EXPECT_FALSE(server.listen()) << "once only";
    const PipeSendResult unknown = server.SendLine(4134134, "x");
    EXPECT_EQ(unknown.status, PipeSendStatus::Failed);
    EXPECT_FALSE(unknown.errorText.contains("413")) << unknown.errorText.toStdString();
}
