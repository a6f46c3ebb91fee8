#include "tests/support/manual_clock.h"
#include "tests/tools/localservice/local_service_fixture.h"
#include "tools/localservice/fault_relay.h"

namespace {

class FaultRelayTest : public LocalServiceTest {
protected:
    void SetUp() override {
        LocalServiceTest::SetUp();
        Relay = std::make_unique<FaultRelay>(Service.port());
        ASSERT_NE(Relay->port(), 0);
    }

    std::unique_ptr<ScriptedSignallingClient> ThroughRelay() {
        QUrl url = Service.signallingUrl();
        url.setPort(Relay->port());
        return std::make_unique<ScriptedSignallingClient>(
            SignallingClientOptions{.url = url, .caFilePath = Service.caFilePath()});
    }

    std::unique_ptr<FaultRelay> Relay;
};

TEST_F(FaultRelayTest, WithheldBytesHoldThePongsUntilReleased) {
    auto client = ThroughRelay();
    ASSERT_TRUE(client->open()) << client->errorText().toStdString();
    ASSERT_EQ(client->login({}).result, QStringLiteral("authorized"));
    EXPECT_TRUE(client->heartbeat());

    Relay->holdToClient(true);
    EXPECT_FALSE(client->heartbeat(300ms)) << "the service answered, the relay kept the pong";
    Relay->holdToClient(false);
    EXPECT_TRUE(client->heartbeat());

    Relay->holdToServer(true);
    const uint64_t before = Service.journal().lastSequence();
    client->send(QStringLiteral("pong"));
    EXPECT_FALSE(Service.journal().waitFor([](const auto& e) { return e.text == "pong"; }, 200ms, before));
    Relay->holdToServer(false);
    EXPECT_TRUE(Service.journal().waitFor([](const auto& e) { return e.text == "pong"; }, kSignallingWait, before));
}

TEST_F(FaultRelayTest, AResetEndsTheLinkWithoutACloseFrame) {
    auto client = ThroughRelay();
    ASSERT_TRUE(client->open());
    ASSERT_EQ(client->login({}).result, QStringLiteral("authorized"));
    const QString id = client->id();
    ASSERT_TRUE(WaitUntil([&] { return Relay->tunnelCount() == 1; }));
    Relay->resetAll();
    ASSERT_TRUE(client->awaitClosed());
    // No close frame came: the socket itself reports the loss, where a closing handshake reports none.
    EXPECT_FALSE(client->errorText().isEmpty());
    auto clean = ThroughRelay();
    ASSERT_TRUE(clean->open());
    ASSERT_EQ(clean->login({}).result, QStringLiteral("authorized"));
    ASSERT_TRUE(Service.closeConnection(clean->id(), QWebSocketProtocol::CloseCodeGoingAway));
    EXPECT_EQ(clean->awaitClosed(), int(QWebSocketProtocol::CloseCodeGoingAway));
    EXPECT_TRUE(clean->errorText().isEmpty()) << clean->errorText().toStdString();
    EXPECT_TRUE(WaitUntil([&] { return !Service.computer(id)->online; }));
}

TEST_F(FaultRelayTest, RefusesNewConnectionsForAWhile) {
    ManualClock clock;
    auto connected = ThroughRelay();
    ASSERT_TRUE(connected->open());
    Relay->refuseFor(30s);
    auto refused = ThroughRelay();
    EXPECT_FALSE(refused->open());
    EXPECT_TRUE(connected->heartbeat()) << "a connection made before stays";
    clock.advance(30s + 1ms);
    auto later = ThroughRelay();
    EXPECT_TRUE(later->open()) << later->errorText().toStdString();
}

}  // namespace
