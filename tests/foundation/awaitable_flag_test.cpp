#include "foundation/awaitable_flag.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

constexpr auto kLongLimit = 120s;

// The waiter wakes when another thread sets the value it waits for, long before its limit, and
// a value set to the other side meanwhile does not end the wait.
TEST(AwaitableFlag, AWaiterWakesWhenItsValueIsSet) {
    for (const bool wanted : {true, false}) {
        AwaitableFlag flag(!wanted);
        // Taken before the setter starts: its 200 ms of sleeps all come after this point.
        const auto began = SteadyClock::now();
        std::thread setter([&] {
            std::this_thread::sleep_for(100ms);  // lets the waiter start waiting first
            flag.Set(!wanted);
            std::this_thread::sleep_for(100ms);
            flag.Set(wanted);
        });
        EXPECT_TRUE(flag.WaitFor(wanted, kLongLimit)) << wanted;
        EXPECT_GE(SteadyClock::now() - began, 200ms) << wanted;
        EXPECT_LT(SteadyClock::now() - began, kLongLimit / 2) << wanted;
        setter.join();
        EXPECT_EQ(flag.Get(), wanted);
    }
}

TEST(AwaitableFlag, AValueAlreadyHeldNeedsNoWaitAndOneNeverSetEndsAtTheLimit) {
    AwaitableFlag flag(true);
    const auto began = SteadyClock::now();
    EXPECT_TRUE(flag.WaitFor(true, kLongLimit));
    EXPECT_LT(SteadyClock::now() - began, kLongLimit / 2);

    const auto waiting = SteadyClock::now();
    EXPECT_FALSE(flag.WaitFor(false, 300ms));
    EXPECT_GE(SteadyClock::now() - waiting, 300ms);
}

// Many waiters, one Set: every one of them wakes.
TEST(AwaitableFlag, OneSetWakesEveryWaiter) {
    AwaitableFlag flag;
    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 4; ++i)
        waiters.emplace_back([&] {
            if (flag.WaitFor(true, kLongLimit))
                ++woken;
        });
    flag.Set(true);
    for (std::thread& waiter : waiters)
        waiter.join();
    EXPECT_EQ(woken.load(), 4);
}

}  // namespace
