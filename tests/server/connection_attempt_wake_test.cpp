#include "server/connection_attempt_wake.h"

#include "tests/support/manual_clock.h"

#include <gtest/gtest.h>
#include <atomic>
#include <thread>

using namespace std::chrono_literals;

namespace {

// On the program's own clock the waiter sleeps until the deadline in one piece: only the
// notification can end it earlier. Many rounds, so that a change written between the waiter's
// look and its sleep (a lost wake-up) would leave a round waiting out its minute.
TEST(ConnectionAttemptWake, AWrittenChangeEndsAWaitOnTheSystemClock) {
    for (int round = 0; round < 200; ++round) {
        std::atomic<bool> written{false};
        const IClock::TimePoint until = Clock::now() + 60s;
        bool ready = false;
        std::thread waiter([&] { ready = WaitForConnectionAttempt([&] { return written.load(); }, until); });
        if (round % 2)
            std::this_thread::yield();
        written = true;
        NotifyConnectionAttempt();
        waiter.join();
        ASSERT_TRUE(ready) << round;
        ASSERT_LT(Clock::now(), until) << round;
    }
}

struct StartCase {
    const char* name;
    bool ready;
    std::chrono::milliseconds untilFromNow;
    bool expected;
};

// Neither case sleeps: what holds at the start, or a deadline already reached, answers at once.
TEST(ConnectionAttemptWake, AStateAlreadyReachedOrADeadlinePassedAnswersAtOnce) {
    ManualClock clock;
    const StartCase cases[] = {
        {"ready, time left", true, 60s, true},
        {"ready, time up", true, 0ms, true},
        {"waiting, time up", false, 0ms, false},
        {"waiting, past", false, -5s, false},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.name);
        const IClock::TimePoint start = Clock::now();
        int looks = 0;
        const bool result = WaitForConnectionAttempt(
            [&] {
                ++looks;
                return c.ready;
            },
            start + c.untilFromNow);
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(looks, 1);
        EXPECT_EQ(Clock::now(), start);
    }
}

// Nobody says when a replaced clock moves: a wait on it still ends when the test moves the clock
// past the deadline by hand.
TEST(ConnectionAttemptWake, AWaitOnAReplacedClockEndsWhenTheClockPassesItsDeadline) {
    ManualClock clock;
    const IClock::TimePoint until = Clock::now() + 10s;
    bool ready = true;
    std::thread waiter([&] { ready = WaitForConnectionAttempt([] { return false; }, until); });
    clock.advance(9s);
    clock.advance(1s);
    waiter.join();
    EXPECT_FALSE(ready);
    EXPECT_EQ(Clock::now(), until);
}

}  // namespace
