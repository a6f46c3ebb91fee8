#include "platform/data_roots.h"
#include "platform/pipe_client.h"
#include "platform/pipe_server.h"
#include "tests/support/pipe_event_recorder.h"
#include "tests/support/silent_pipe_server.h"

#include <QTemporaryDir>
#include <algorithm>
#include <future>
#include <gtest/gtest.h>
#include <thread>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

using namespace std::chrono_literals;
using Kind = PipeEvent::Kind;

namespace {

class PipeClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        DataRoots::setDataRoot(FRoot.path());
        FServer = std::make_unique<PipeServer>(PipeServerOptions{.pipeName = pipeName(), .events = FServerEvents.serverEvents()});
        ASSERT_TRUE(FServer->listen()) << FServer->errorText().toStdString();
    }
    void TearDown() override { DataRoots::setDataRoot(QString()); }

    QString pipeName() const { return QStringLiteral("desktopviewerpipe%1").arg(::getpid()); }
    // The server's id of the n-th client.
    int serverSide(std::size_t n = 0) {
        EXPECT_TRUE(FServerEvents.waitForConnection(n));
        return FServerEvents.connectionId(n);
    }

    QTemporaryDir FRoot;
    PipeEventRecorder FServerEvents;
    std::unique_ptr<PipeServer> FServer;
};

}  // namespace

TEST_F(PipeClientTest, EventsComeOnTheReaderThreadOrInsideDoEvents) {
    std::thread::id readerThread;
    PipeEventRecorder threaded;
    PipeClientEvents noting = threaded.clientEvents();
    noting.dataIn = [&, record = noting.dataIn](const QString& text, bool eol) {
        readerThread = std::this_thread::get_id();
        record(text, eol);
    };
    PipeClient withReader({.events = noting});
    ASSERT_TRUE(withReader.connect(pipeName(), 1s));
    EXPECT_EQ(threaded.events().front().kind, Kind::Connected) << "connected is raised before connect returns";
    ASSERT_TRUE(FServer->SendLine(serverSide(0), "one").ok());
    ASSERT_TRUE(FServer->SendLine(serverSide(0), "two").ok());
    ASSERT_TRUE(threaded.waitForLines(0, 2));
    EXPECT_EQ(threaded.lines(0), (QStringList{"one", "two"}));
    EXPECT_NE(readerThread, std::this_thread::get_id());

    PipeEventRecorder pumped;
    PipeClient withDoEvents({.delivery = PipeDelivery::CallingThread, .events = pumped.clientEvents()});
    ASSERT_TRUE(withDoEvents.connect(pipeName(), 1s));
    ASSERT_TRUE(FServer->SendLine(serverSide(1), R"({"command":"COMMANDLINE","cmdln":"/opt/zr -pid=42"})").ok());
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(pumped.lines(0).size(), 0) << "nothing arrives outside doEvents";
    for (int step = 0; step < 200 && pumped.lines(0).isEmpty(); ++step)
        withDoEvents.doEvents(10ms);
    EXPECT_EQ(pumped.lines(0), QStringList{R"({"command":"COMMANDLINE","cmdln":"/opt/zr -pid=42"})"});
}

TEST_F(PipeClientTest, TheLineEndIsTheClientsChoice) {
    PipeClient service({.lineEnd = QString()});
    ASSERT_TRUE(service.connect(pipeName(), 1s));
    const int serviceId = serverSide(0);
    ASSERT_TRUE(service.sendLine(R"({"command":"MUTLIUSER","state":"1"})").ok());
    PipeClient instance;
    ASSERT_TRUE(instance.connect(pipeName(), 1s));
    const int instanceId = serverSide(1);
    ASSERT_TRUE(instance.sendLine(R"({"command":"TERMINATE"})").ok());
    ASSERT_TRUE(FServerEvents.waitForLines(instanceId, 1));
    ASSERT_TRUE(FServerEvents.waitFor([serviceId](const auto& events) {
        return std::any_of(events.begin(), events.end(), [&](const PipeEvent& e) { return e.kind == Kind::Data && e.connectionId == serviceId; });
    }));
    const auto servicePieces = FServerEvents.dataOf(serviceId);
    ASSERT_EQ(servicePieces.size(), 1u);
    EXPECT_EQ(servicePieces[0].text, R"({"command":"MUTLIUSER","state":"1"})");
    EXPECT_FALSE(servicePieces[0].eol) << "a bare object carries no line end";
    EXPECT_EQ(FServerEvents.lines(instanceId), QStringList{R"({"command":"TERMINATE"})"});
}

TEST_F(PipeClientTest, MissingPipesFailAtOnceAndAGoneServerIsReported) {
    PipeClient client;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(client.connect(QStringLiteral("ZRFGPBpipeipworks999999999"), 60s));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s) << "a missing pipe is not waited for";
    EXPECT_TRUE(client.errorText().contains("no pipe named")) << client.errorText().toStdString();
    EXPECT_FALSE(client.sendLine("x").ok());

    PipeEventRecorder events;
    PipeClient connected({.events = events.clientEvents()});
    ASSERT_TRUE(connected.connect(pipeName(), 1s));
    EXPECT_FALSE(connected.connect(pipeName(), 1s)) << "already connected";
    serverSide(0);
    FServer->stop();
    ASSERT_TRUE(events.waitFor([](const auto& all) { return PipeEventRecorder::countOf(all, Kind::Disconnected, -1) == 1; }));
    EXPECT_FALSE(connected.isConnected());
    EXPECT_EQ(connected.sendLine("x").status, PipeSendStatus::Failed);

    FServer = std::make_unique<PipeServer>(PipeServerOptions{.pipeName = pipeName(), .events = FServerEvents.serverEvents()});
    ASSERT_TRUE(FServer->listen());
    ASSERT_TRUE(connected.connect(pipeName(), 1s)) << "the same client connects again";
    EXPECT_TRUE(connected.sendLine("again").ok());
    connected.disconnect();
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(PipeEventRecorder::countOf(events.events(), Kind::Disconnected, -1), 1) << "disconnect() raises nothing";
}

TEST_F(PipeClientTest, AHandlerMayDisconnectAndAnOverlongLineEndsTheConnection) {
    PipeLogRecorder log;
    PipeEventRecorder events;
    PipeClient* self = nullptr;
    PipeClientEvents closing = events.clientEvents();
    closing.dataIn = [&self, record = closing.dataIn](const QString& text, bool eol) {
        record(text, eol);
        if (text == QLatin1String("bye"))
            self->disconnect();
    };
    PipeClient client({.events = closing, .log = log.sink(), .maxLineBytes = 1000});
    self = &client;
    ASSERT_TRUE(client.connect(pipeName(), 1s));
    ASSERT_TRUE(FServer->SendLine(serverSide(0), "bye").ok());
    ASSERT_TRUE(FServerEvents.waitForDisconnect(serverSide(0)));
    EXPECT_FALSE(client.isConnected());

    ASSERT_TRUE(client.connect(pipeName(), 1s)) << client.errorText().toStdString();
    ASSERT_TRUE(FServer->SendLine(serverSide(1), QString(999, QChar('k'))).ok());
    ASSERT_TRUE(FServer->SendLine(serverSide(1), QString(1001, QChar('k'))).ok());
    ASSERT_TRUE(events.waitFor([](const auto& all) { return PipeEventRecorder::countOf(all, Kind::Disconnected, -1) == 1; }));
    EXPECT_EQ(events.lines(0), (QStringList{"bye", QString(999, QChar('k'))}));
    EXPECT_TRUE(log.text().contains("[PipeClient.DataIn] the server sent more than 1000 bytes")) << log.text().toStdString();
}

// A server that reads nothing until told, so that a client's connection fills up: a sender that
// meets WouldBlock waits on the connection, and goes on as soon as the server has read.
TEST(PipeClientWrites, AFullConnectionIsWaitedOnUntilTheServerReadsOrTheLimit) {
    QTemporaryDir root;
    DataRoots::setDataRoot(root.path());
    const QString name = QStringLiteral("silentpipe%1").arg(::getpid());
    SilentPipeServer server(name);
    ASSERT_TRUE(server.listening());
    PipeClient client;
    ASSERT_TRUE(client.connect(name, 10s)) << client.errorText().toStdString();
    ASSERT_TRUE(server.accept());
    // Short lines go out whole or not at all, so filling never leaves a line half sent.
    const QString line(100, QChar('w'));
    PipeSendResult result;
    for (int sent = 0; sent < 1'000'000 && (result = client.sendLine(line)).ok(); ++sent) {
    }
    ASSERT_EQ(result.status, PipeSendStatus::WouldBlock);

    const auto began = std::chrono::steady_clock::now();
    EXPECT_FALSE(client.waitWritable(300ms)) << "nobody read: the wait ends at its limit";
    EXPECT_GE(std::chrono::steady_clock::now() - began, 300ms);

    std::thread reader([&server] {
        std::this_thread::sleep_for(200ms);  // lets the client start waiting first
        server.readAll();
    });
    const auto waiting = std::chrono::steady_clock::now();
    EXPECT_TRUE(client.waitWritable(120s));
    EXPECT_LT(std::chrono::steady_clock::now() - waiting, 60s);
    reader.join();
    EXPECT_TRUE(client.sendLine(line).ok());

    client.disconnect();
    const auto closed = std::chrono::steady_clock::now();
    EXPECT_FALSE(client.waitWritable(120s)) << "nothing to wait on";
    EXPECT_LT(std::chrono::steady_clock::now() - closed, 60s);
    DataRoots::setDataRoot(QString());
}

// A server whose listen backlog is full is there but busy: a client waits for it to take a
// connection, goes on as soon as it does, and gives up at its limit when it never does.
TEST(PipeClientConnects, ABusyServerIsWaitedForUntilItAcceptsOrTheLimit) {
    QTemporaryDir root;
    DataRoots::setDataRoot(root.path());
    const QString name = QStringLiteral("busypipe%1").arg(::getpid());
    SilentPipeServer server(name);
    ASSERT_TRUE(server.listening());
    // Connections nobody accepts fill the backlog.
    std::vector<int> queued;
    for (;;) {
        const auto address = PipeSocket::address(name);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        ASSERT_GE(fd, 0);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address->address), address->length) != 0) {
            EXPECT_EQ(errno, EAGAIN);
            ::close(fd);
            break;
        }
        queued.push_back(fd);
        ASSERT_LT(queued.size(), 100u);
    }

    PipeClient client;
    EXPECT_FALSE(client.connect(name, 300ms)) << "nobody accepts: the wait ends at its limit";
    EXPECT_TRUE(client.errorText().contains("busy for 300 ms")) << client.errorText().toStdString();
    EXPECT_FALSE(client.connect(name, 0ms)) << "no time to wait";

    std::future<bool> connecting = std::async(std::launch::async, [&client, &name] { return client.connect(name, 10min); });
    // Lets the client start waiting first; nothing depends on it.
    EXPECT_EQ(connecting.wait_for(200ms), std::future_status::timeout) << "no room yet";
    ASSERT_TRUE(server.accept());
    EXPECT_TRUE(connecting.get()) << client.errorText().toStdString();
    EXPECT_TRUE(client.isConnected());
    EXPECT_TRUE(client.sendLine("after the wait").ok());
    for (const int fd : queued)
        ::close(fd);
    DataRoots::setDataRoot(QString());
}

// A companion starts beside the main program and may ask for its pipe before the program made it.
TEST(PipeClientConnects, APipeMadeLaterIsWaitedForUntilTheLimitOrTheStop) {
    QTemporaryDir root;
    DataRoots::setDataRoot(root.path());
    const QString name = QStringLiteral("laterpipe%1").arg(::getpid());

    PipeClient never;
    EXPECT_FALSE(never.connectOnceServed(name, 300ms)) << "nobody makes it: the wait ends at its limit";
    EXPECT_TRUE(never.errorText().contains("no pipe named")) << never.errorText().toStdString();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(never.connectOnceServed(name, 10min, [] { return true; }));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s) << "a stop ends the wait";

    PipeClient client;
    std::future<bool> connecting = std::async(std::launch::async, [&] { return client.connectOnceServed(name, 10min); });
    // Lets the client find no pipe first; nothing depends on it.
    EXPECT_EQ(connecting.wait_for(250ms), std::future_status::timeout);
    PipeEventRecorder events;
    PipeServer server(PipeServerOptions{.pipeName = name, .events = events.serverEvents()});
    ASSERT_TRUE(server.listen()) << server.errorText().toStdString();
    EXPECT_TRUE(connecting.get()) << client.errorText().toStdString();
    EXPECT_TRUE(client.sendLine("once served").ok());
    EXPECT_TRUE(events.waitForConnection(0));
    client.disconnect();
    DataRoots::setDataRoot(QString());
}
