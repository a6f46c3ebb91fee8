#include "foundation/simple_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

namespace {

using namespace std::chrono_literals;

constexpr auto kLimit = 30s;

// Released with the callback that holds it, which goes with its thread object.
struct ReleaseCounter {
    explicit ReleaseCounter(std::atomic<int>& released) : released(released) {}
    ~ReleaseCounter() { ++released; }
    std::atomic<int>& released;
};

// A suspended thread runs nothing until started, a wait before the start returns at once and
// leaves it startable, and the wait after it returns only once the callback has.
TEST(SimpleThread, ASuspendedThreadRunsOnStartAndTheWaitCoversItsCallback) {
    std::atomic<int> runs{0};
    std::atomic<bool> returned{false};
    TSimpleThread thread(
        true,
        [&](TSimpleThread& self) {
            ++runs;
            while (!self.Terminated())
                std::this_thread::sleep_for(1ms);
            returned = true;
        },
        false);
    thread.WaitFor();
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(runs.load(), 0);

    thread.Start();
    thread.Start();  // a second start does nothing
    const auto deadline = std::chrono::steady_clock::now() + kLimit;
    while (runs.load() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    EXPECT_FALSE(returned.load());
    thread.Terminate();
    thread.WaitFor();
    EXPECT_TRUE(returned.load());
    EXPECT_EQ(runs.load(), 1);
}

// A thread that frees itself runs its callback and then deletes its own object, the callback
// with it; nothing waits for it and nothing is touched after (the address sanitizer would say).
TEST(SimpleThread, AThreadThatFreesItselfEndsWithItsObject) {
    std::atomic<int> released{0};
    auto ran = std::make_shared<std::promise<void>>();
    std::future<void> done = ran->get_future();
    new TSimpleThread(
        false,
        [held = std::make_shared<ReleaseCounter>(released), ran](TSimpleThread& self) {
            EXPECT_FALSE(self.Terminated());
            ran->set_value();
        },
        true);
    ASSERT_EQ(done.wait_for(kLimit), std::future_status::ready);
    const auto deadline = std::chrono::steady_clock::now() + kLimit;
    while (released.load() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(released.load(), 1);
}

}  // namespace
