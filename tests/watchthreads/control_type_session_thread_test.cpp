// The session-type watch with the remote-session test switched by hand, on a manual clock.

#include "watchthreads/control_type_session_thread.h"

#include "tests/support/manual_clock.h"
#include "tests/support/poll_until.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

class ControlTypeSessionThreadTest : public ::testing::Test {
protected:
    ControlTypeSessionParts parts() {
        return {.isRemoteSession = [this] { return Remote.load(); },
                .restart = [this] { RestartedAtMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                                                         Clock.now() - Start).count(); ++Restarts; },
                .closingAllTasks = [this] { return Closing.load(); }};
    }
    static bool WaitFor(const std::function<bool()>& done) {
        return PollUntil(done, [] { std::this_thread::sleep_for(1ms); }, 20s);
    }

    ManualClock Clock;
    const IClock::TimePoint Start = Clock.now();
    std::atomic<bool> Remote{false};
    std::atomic<bool> Closing{false};
    std::atomic<int> Restarts{0};
    std::atomic<int64_t> RestartedAtMs{-1};
};

TEST_F(ControlTypeSessionThreadTest, BecomingRemoteRestartsWithinOneRound) {
    auto watch = TTHControlTypeSession::CreateForProgram(true, parts());
    ASSERT_NE(watch, nullptr);
    ASSERT_TRUE(WaitFor([&] { return watch->WaitsStarted() >= 1; }));
    Clock.advance(1000ms);
    EXPECT_EQ(Restarts.load(), 0);

    Remote = true;
    const int64_t switchedAtMs = 1000;
    Clock.advance(1000ms);
    ASSERT_TRUE(WaitFor([&] { return watch->Ended(); }));
    EXPECT_EQ(Restarts.load(), 1);
    EXPECT_LE(RestartedAtMs.load() - switchedAtMs, 2000);
}

TEST_F(ControlTypeSessionThreadTest, UnchangedLocalSessionNeverRestarts) {
    auto watch = TTHControlTypeSession::CreateForProgram(true, parts());
    for (int round = 0; round < 5; ++round) {
        ASSERT_TRUE(WaitFor([&] { return watch->WaitsStarted() > round; }));
        Clock.advance(2000ms);
    }
    EXPECT_EQ(Restarts.load(), 0);
    EXPECT_FALSE(watch->Ended());
}

TEST_F(ControlTypeSessionThreadTest, StartedInsideARemoteSessionNeverRestarts) {
    Remote = true;
    auto watch = TTHControlTypeSession::CreateForProgram(true, parts());
    ASSERT_NE(watch, nullptr);
    Clock.advance(60s);
    EXPECT_TRUE(WaitFor([&] { return watch->Ended(); }));
    EXPECT_EQ(watch->WaitsStarted(), 0);
    EXPECT_EQ(Restarts.load(), 0);
}

TEST_F(ControlTypeSessionThreadTest, SingleUserModeHasNoWatch) {
    EXPECT_EQ(TTHControlTypeSession::CreateForProgram(false, parts()), nullptr);
}

TEST_F(ControlTypeSessionThreadTest, ClosingTheTasksEndsTheWatchWithoutRestart) {
    auto watch = TTHControlTypeSession::CreateForProgram(true, parts());
    ASSERT_TRUE(WaitFor([&] { return watch->WaitsStarted() >= 1; }));
    Closing = true;
    Remote = true;
    ASSERT_TRUE(WaitFor([&] { return watch->Ended(); }));
    EXPECT_EQ(Restarts.load(), 0);
}

}  // namespace
