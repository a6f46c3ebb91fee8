// The signalling link against a hostile web-socket server written byte by byte: a message sent in
// several frames whose next frame never comes ends the connection after the read time-out of the
// replaceable clock, and the watchdog opens the link again; frames that keep coming in time make
// one message.

#include "server/signalling_link.h"
#include "foundation/global_vars.h"
#include "tests/support/fake_network_online_state.h"
#include "tests/support/manual_clock.h"
#include "tests/support/poll_until.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Accepts web-socket handshakes on loopback and then writes whatever frames the test gives it.
class RawWebSocketServer {
public:
    RawWebSocketServer() {
        FServer.listen(QHostAddress::LocalHost);
        QObject::connect(&FServer, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = FServer.nextPendingConnection()) {
                FClient = socket;
                QObject::connect(socket, &QTcpSocket::readyRead, [this, socket] { onRequest(socket); });
            }
        });
    }
    quint16 port() const { return FServer.serverPort(); }
    int handshakes() const { return FHandshakes; }
    bool clientGone() const { return !FClient || FClient->state() == QAbstractSocket::UnconnectedState; }

    // One unmasked text frame; `last` sets FIN. The first frame of a message is a text frame,
    // every later one a continuation.
    void sendTextFrame(const QByteArray& payload, bool first, bool last) {
        QByteArray frame;
        frame.append(char((last ? 0x80 : 0x00) | (first ? 0x01 : 0x00)));
        frame.append(char(payload.size()));  // the tests' payloads stay below 126 bytes
        frame.append(payload);
        FClient->write(frame);
        FClient->flush();
    }

private:
    void onRequest(QTcpSocket* socket) {
        if (socket != FClient || FUpgraded.contains(socket))
            return;  // later bytes (the client's frames) are not read
        FRequest += socket->readAll();
        if (!FRequest.contains("\r\n\r\n"))
            return;
        QByteArray key;
        for (const QByteArray& line : FRequest.split('\n'))
            if (line.toLower().startsWith("sec-websocket-key:"))
                key = line.mid(int(strlen("sec-websocket-key:"))).trimmed();
        const QByteArray accept =
            QCryptographicHash::hash(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11", QCryptographicHash::Sha1).toBase64();
        socket->write("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                      "Sec-WebSocket-Accept: " + accept + "\r\n\r\n");
        socket->flush();
        FRequest.clear();
        FUpgraded << socket;
        ++FHandshakes;
    }

    QTcpServer FServer;
    QTcpSocket* FClient = nullptr;
    QList<QTcpSocket*> FUpgraded;
    QByteArray FRequest;
    int FHandshakes = 0;
};

class RecordingLinkEvents final : public ISignallingLinkEvents {
public:
    void linkConnected() override { ++Connects; }
    void linkText(const QString& text) override { Texts << text; }
    void linkDisconnected(int) override { ++Losses; }
    void linkError(const QString&) override {}
    void linkBeforeHeartbeat() override {}
    int Connects = 0;
    int Losses = 0;
    QStringList Texts;
};

class SignallingLinkReadTimeoutTest : public ::testing::Test {
protected:
    bool Pump(const std::function<bool()>& done) {
        return PollUntil(
            done,
            [] {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                std::this_thread::sleep_for(2ms);
            },
            20s);
    }

    void StartLink(std::chrono::milliseconds readTimeout) {
        Link = std::make_unique<SignallingLink>(Events, MainThread);
        Link->setReadTimeout(readTimeout);
        QUrl url;
        url.setScheme(QStringLiteral("ws"));
        url.setHost(QStringLiteral("127.0.0.1"));
        url.setPort(Server.port());
        url.setPath(QStringLiteral("/socket/websocket"));
        SignallingLinkSettings settings{.url = url};
        settings.network.proxy = QNetworkProxy(QNetworkProxy::NoProxy);
        Link->start(settings);
        ASSERT_TRUE(Pump([&] { return Events.Connects == 1; })) << "the link never connected";
    }

    void SetUp() override { GV_LastMessageTime = 0; }
    void TearDown() override { Link.reset(); }

    ManualClock Clock;
    FakeNetworkOnlineState Online{true};
    RawWebSocketServer Server;
    ThreadEventQueue MainThread;
    RecordingLinkEvents Events;
    std::unique_ptr<SignallingLink> Link;
};

TEST_F(SignallingLinkReadTimeoutTest, AMessageStalledBetweenItsFramesEndsTheConnectionAfterTheReadTimeout) {
    StartLink(5000ms);
    Server.sendTextFrame("{\"msg\":", true, false);
    // The frame reached the link's thread before the clock moves, or the deadline starts late.
    std::this_thread::sleep_for(300ms);
    Clock.advance(4900ms);
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(300ms);
    QCoreApplication::processEvents();
    EXPECT_EQ(Link->counters().readTimeouts, 0u) << "ended before the read time-out";
    EXPECT_EQ(Events.Losses, 0);

    Clock.advance(200ms);
    ASSERT_TRUE(Pump([&] { return Events.Losses == 1; })) << "the stalled message kept the connection";
    EXPECT_EQ(Link->counters().readTimeouts, 1u);
    EXPECT_TRUE(Events.Texts.isEmpty()) << "half a message was delivered";
    EXPECT_TRUE(Pump([&] { return Server.clientGone(); }));

    // With no session ever recorded, the watchdog's first try comes 10 s later.
    Clock.advance(10s);
    EXPECT_TRUE(Pump([&] { return Events.Connects == 2; })) << "the watchdog did not reconnect";
}

TEST_F(SignallingLinkReadTimeoutTest, FramesComingWithinTheReadTimeoutMakeOneMessage) {
    StartLink(2000ms);
    const QList<QByteArray> parts = {"{\"msg\":", "\"login\",", "\"id\":\"1\"}"};
    for (int index = 0; index < parts.size(); ++index) {
        Server.sendTextFrame(parts[index], index == 0, index == parts.size() - 1);
        std::this_thread::sleep_for(200ms);
        QCoreApplication::processEvents();
        // Each gap stays under the time-out, while the whole message takes longer than it.
        if (index < parts.size() - 1)
            Clock.advance(1500ms);
    }
    ASSERT_TRUE(Pump([&] { return !Events.Texts.isEmpty(); })) << "the message never came";
    EXPECT_EQ(Events.Texts, QStringList{QStringLiteral("{\"msg\":\"login\",\"id\":\"1\"}")});
    Clock.advance(10s);
    std::this_thread::sleep_for(200ms);
    QCoreApplication::processEvents();
    EXPECT_EQ(Events.Losses, 0) << "a finished message left a deadline behind";
    EXPECT_EQ(Link->counters().readTimeouts, 0u);
}

}  // namespace
