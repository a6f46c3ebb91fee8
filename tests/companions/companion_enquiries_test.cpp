#include "companions/companion_enquiries.h"
#include "tests/companions/companion_messages_fixture.h"
#include "tests/support/manual_clock.h"

#include <atomic>
#include <thread>

using namespace std::chrono_literals;

namespace {

// The waits read the replaceable clock: with it standing still only an answer ends a wait, so
// "at once" is 0 ms of it; a wait without an answer is run to its end by letting this thread's
// sleeps move the clock.
class CompanionEnquiriesTest : public CompanionMessagesFixture {
protected:
    std::chrono::milliseconds elapsedSince(IClock::TimePoint start) const {
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    }
    // The bridge answers from its environment, or as its script says.
    CompanionProcess& startBridge(const QString& script, const QStringList& environment = {}) {
        return startCompanion(TCT_CLIPIPE, script, environment);
    }

    ManualClock FClock;
};

TEST_F(CompanionEnquiriesTest, ProxyFoundReturnsHostAndPortAtOnce) {
    const CompanionProcess& bridge = startBridge({}, {QStringLiteral("http_proxy=http://proxy.test:3128/")});
    QString host;
    int32_t port = 0;
    // Only an answer ends the wait while the clock stands still: a lost one moves the clock past
    // it after a real while, so that the test fails instead of hanging.
    std::atomic<bool> returned{false};
    std::thread lost([&] {
        if (!waitUntil([&] { return returned.load(); }))
            FClock.advance(1000ms);
    });
    const auto start = Clock::now();
    const bool found = GF_GetProxyInfo(host, port);
    returned = true;
    lost.join();
    ASSERT_TRUE(found);
    EXPECT_EQ(elapsedSince(start), 0ms);
    EXPECT_EQ(host, QStringLiteral("proxy.test"));
    EXPECT_EQ(port, 3128);
    EXPECT_EQ(withoutTrayMenu(bridge.receivedLines()), QStringList{R"({"command":"PROXYINFO"})"});
}

TEST_F(CompanionEnquiriesTest, NoProxyOrNoAnswerReturnsFalseAndKeepsTheCallersValues) {
    struct Case {
        const char* name;
        QString script;
        std::chrono::milliseconds elapsed;
    };
    const std::vector<Case> cases{
        {"found 0", {}, 0ms},
        {"silent bridge", QStringLiteral("on PROXYINFO ignore"), 1000ms},
        {"answer without its keys", QStringLiteral(R"(on PROXYINFO send {"command":"PROXYINFO"})"), 1000ms},
        {"answer that is no object", QStringLiteral(R"(on PROXYINFO send ["PROXYINFO","1"])"), 1000ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CompanionProcess& bridge = startBridge(c.script);
        QString host = QStringLiteral("kept");
        int32_t port = 81;
        // The clock moves only once the bridge has the enquiry, that is once the wait's limit runs
        // from a time already read: a wait that ends any earlier shows 0 ms.
        std::jthread limit;
        if (c.elapsed > 0ms)
            limit = std::jthread([&] {
                waitUntil([&] { return withoutTrayMenu(bridge.receivedLines()).contains(R"({"command":"PROXYINFO"})"); });
                FClock.advance(c.elapsed);
            });
        const auto start = Clock::now();
        EXPECT_FALSE(GF_GetProxyInfo(host, port));
        if (limit.joinable())
            limit.join();
        EXPECT_EQ(elapsedSince(start), c.elapsed);
        EXPECT_EQ(host, QStringLiteral("kept"));
        EXPECT_EQ(port, 81);
        server->RemoveClient(server->GetIdClientType(TCT_CLIPIPE));
    }
}

TEST_F(CompanionEnquiriesTest, WithoutABridgeBothEnquiriesReturnFalseAtOnce) {
    QString host;
    int32_t port = 0;
    QString folder;
    const auto start = Clock::now();
    EXPECT_FALSE(GF_GetProxyInfo(host, port));
    EXPECT_FALSE(GF_GetMouseTrap(QStringLiteral("555"), folder));
    EXPECT_EQ(elapsedSince(start), 0ms);
    EXPECT_TRUE(folder.isEmpty());
}

// The bridge's answer reaches the server (its IdPeer shows it) before the clock is moved past the
// wait, so the time-out is the enquiry's and not a race with the answer.
TEST_F(CompanionEnquiriesTest, DropTargetIsTakenOnlyWhenNamedForThePeerAsked) {
    struct Case {
        const char* name;
        QString script;
        QStringList environment;
        QString answeringPeer;  // the last "peer" the bridge sends
        std::optional<QString> folder;
    };
    const QString wrong = QStringLiteral(R"(send {"command":"REQMOTCB","peer":"999","droppath":"/home/other/Desktop"})");
    const std::vector<Case> cases{
        {"folder for this peer", {}, {QStringLiteral("ZR_COMPANION_DROP_FOLDER=/home/u/Drop Here")}, QStringLiteral("555"),
         QStringLiteral("/home/u/Drop Here")},
        {"empty folder", {}, {QStringLiteral("ZR_COMPANION_DROP_FOLDER=")}, QStringLiteral("555"), std::nullopt},
        {"answer for another peer", QStringLiteral("on REQMOTCB ") + wrong, {}, QStringLiteral("999"), std::nullopt},
        {"a late answer for another peer, then this one's",
         QStringLiteral("on REQMOTCB ") + wrong + QStringLiteral("\non REQMOTCB send {\"command\":\"REQMOTCB\",\"peer\":\"555\",\"droppath\":\"/mine\"}"),
         {}, QStringLiteral("555"), QStringLiteral("/mine")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CompanionProcess& bridge = startBridge(c.script, c.environment);
        server->IdPeer = QString();
        bool answered = true;
        std::atomic<bool> returned{false};
        std::thread timeOut([&] {
            if (c.folder)  // an answer ends the wait; the clock moves only when none ever does
                answered = waitUntil([&] { return returned.load(); });
            else
                answered = waitUntil([&] { return server->IdPeer.get() == c.answeringPeer; });
            if (!returned)
                FClock.advance(2000ms);
        });
        QString folder = QStringLiteral("kept");
        const auto start = Clock::now();
        const bool found = GF_GetMouseTrap(QStringLiteral("555"), folder);
        returned = true;
        timeOut.join();
        EXPECT_TRUE(answered) << "the bridge's answer came";
        EXPECT_EQ(found, c.folder.has_value());
        EXPECT_EQ(folder, c.folder.value_or(QStringLiteral("kept")));
        EXPECT_EQ(elapsedSince(start), c.folder ? 0ms : 2000ms);
        EXPECT_EQ(withoutTrayMenu(bridge.receivedLines()), QStringList{R"({"command":"REQMOTCB","peer":"555"})"});
        server->RemoveClient(server->GetIdClientType(TCT_CLIPIPE));
    }
}

}  // namespace
