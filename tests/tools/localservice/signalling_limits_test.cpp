#include "tests/support/manual_clock.h"
#include "tests/tools/localservice/local_service_fixture.h"

#include <mutex>

namespace {

constexpr int kLoginsPerMinute = 5;
constexpr int kUnauthenticated = 4;

LocalServiceOptions Limited() {
    LocalServiceOptions options;
    options.limits.loginTimeout = 400ms;
    options.limits.maxUnauthenticated = kUnauthenticated;
    options.limits.loginsPerAddressPerMinute = kLoginsPerMinute;
    return options;
}

class SignallingLimitsTest : public LocalServiceTest {
protected:
    SignallingLimitsTest() : LocalServiceTest(Limited()) {}

    void SetUp() override {
        LocalServiceTest::SetUp();
        // The service's log of bad input, read where it is written.
        Service.onServiceThread([this](LocalServiceCore& core) {
            core.state().log = AddressLog([this](const QString& line) {
                const std::lock_guard guard(LogLock);
                LogLines.push_back(line);
            });
            return true;
        });
    }

    std::vector<QString> Log() {
        const std::lock_guard guard(LogLock);
        return LogLines;
    }

    std::unique_ptr<ScriptedSignallingClient> Opened() {
        auto client = Client();
        EXPECT_TRUE(client->open()) << client->errorText().toStdString();
        return client;
    }

    std::mutex LogLock;
    std::vector<QString> LogLines;  // guarded by LogLock
};

TEST_F(SignallingLimitsTest, AConnectionThatDoesNotLogInInTimeIsClosed) {
    auto silent = Opened();
    auto loggedIn = LoggedIn();
    EXPECT_TRUE(silent->awaitClosed(5s));
    EXPECT_TRUE(loggedIn->heartbeat());
    EXPECT_TRUE(loggedIn->isOpen());
}

TEST_F(SignallingLimitsTest, ConnectionsNotLoggedInAreCapped) {
    std::vector<std::unique_ptr<ScriptedSignallingClient>> waiting;
    for (int i = 0; i < kUnauthenticated; ++i)
        waiting.push_back(Opened());
    auto refused = Client();
    refused->open();
    EXPECT_TRUE(refused->awaitClosed(5s)) << "one more than the cap";
    // The waiting ones run out of time; then there is room again.
    for (auto& client : waiting)
        EXPECT_TRUE(client->awaitClosed(5s));
    auto later = LoggedIn();
    EXPECT_FALSE(later->id().isEmpty());
}

TEST_F(SignallingLimitsTest, ALongFrameBeforeTheLoginEndsItsConnection) {
    auto client = Opened();
    client->send(QString(SignallingServer::kMaxLoginFrameBytes + 1, u'x'));
    EXPECT_TRUE(client->awaitClosed(5s));
    // Logged in, a connection takes frames far longer (the relay test sends 1 MiB).
    auto other = LoggedIn();
    other->send(QString(SignallingServer::kMaxLoginFrameBytes * 2, u'x'));
    EXPECT_TRUE(AwaitJournal(JournalKind::Dropped, QStringLiteral("xxxx")));
    EXPECT_TRUE(other->heartbeat());
}

TEST_F(SignallingLimitsTest, LoginsPerAddressAreCountedPerMinute) {
    ManualClock clock;
    std::vector<std::unique_ptr<ScriptedSignallingClient>> clients;
    for (int i = 0; i < kLoginsPerMinute; ++i)
        clients.push_back(LoggedIn());
    auto flooding = Opened();
    const LoginAnswer refused = flooding->login({}, std::nullopt, 2s);
    EXPECT_TRUE(refused.result.isEmpty()) << refused.result.toStdString();
    EXPECT_TRUE(flooding->awaitClosed(5s));
    EXPECT_TRUE(AwaitJournal(JournalKind::Dropped, QStringLiteral("\"login\"")));
    for (auto& client : clients)
        EXPECT_TRUE(client->heartbeat()) << "the logins before the flood keep their connections";

    clock.advance(1min);
    auto nextMinute = LoggedIn();
    EXPECT_FALSE(nextMinute->id().isEmpty());
}

TEST_F(SignallingLimitsTest, MalformedFramesAreLoggedOncePerAddressPerMinute) {
    ManualClock clock;
    auto client = LoggedIn();
    for (const char* frame : {"not json", "[]", "{\"msg\":5}", "{\"msg\":\"nothing\"}"})
        for (int i = 0; i < 25; ++i)
            client->send(QString::fromLatin1(frame));
    ASSERT_TRUE(WaitUntil([&] {
        const std::vector<JournalEntry> entries = Service.journal().entriesFrom();
        return std::count_if(entries.begin(), entries.end(),
                             [](const JournalEntry& entry) { return entry.kind == JournalKind::Dropped; }) == 100;
    }));
    EXPECT_TRUE(client->heartbeat());
    std::vector<QString> lines = Log();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("127.0.0.1: frame dropped: "))) << lines[0].toStdString();

    clock.advance(1min);
    client->send(QStringLiteral("not json"));
    EXPECT_TRUE(WaitUntil([&] { return Log().size() == 2; }));
    lines = Log();
    EXPECT_TRUE(lines[1].contains(QStringLiteral("(99 more since the last line)"))) << lines[1].toStdString();
}

}  // namespace
