#include "platform/clock_condition.h"

#include "platform/shifted_clock.h"
#include "tests/support/manual_clock.h"
#include "tests/support/poll_until.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;

constexpr auto kLimit = 30s;  // real time a test waits for another thread at most

// The clocks a wait may run on; each installs itself for the life of the object.
enum class ClockKind { System, Manual, Shifted };

// A shifted clock moves with real time but is not the system's: nobody tells a waiter when it jumps.
class InstalledShiftedClock final : public ShiftedClock {
public:
    InstalledShiftedClock() { Clock::setClock(this); }
    ~InstalledShiftedClock() override { Clock::setClock(nullptr); }
};

// Holds the clock of a case and moves it as the case asks.
class CaseClock {
public:
    explicit CaseClock(ClockKind kind) {
        if (kind == ClockKind::Manual)
            FManual = std::make_unique<ManualClock>();
        if (kind == ClockKind::Shifted)
            FShifted = std::make_unique<InstalledShiftedClock>();
    }
    // Moves the clock on by Step; the system clock only by waiting for it.
    void advance(std::chrono::milliseconds step) {
        if (FManual)
            FManual->advance(step);
        else if (FShifted)
            FShifted->advance(step);
        else
            std::this_thread::sleep_for(step);
    }
    ManualClock* manual() { return FManual.get(); }

private:
    std::unique_ptr<ManualClock> FManual;
    std::unique_ptr<InstalledShiftedClock> FShifted;
};

const char* NameOf(ClockKind kind) {
    switch (kind) {
    case ClockKind::System:
        return "system clock";
    case ClockKind::Manual:
        return "clock moved by hand";
    case ClockKind::Shifted:
        return "shifted clock";
    }
    return "";
}

// A state one thread waits for and another writes, as the users of the condition keep theirs.
// Its end writes the state, so that a waiter a failed case left behind ends too.
class Waited {
public:
    ~Waited() { write(); }

    // Starts the waiter on a thread of its own, after Prepare ran there; ended() gives the result.
    void start(IClock::TimePoint deadline, const std::function<void()>& prepare = {}) {
        FEnded = std::async(std::launch::async, [this, deadline, prepare] {
            if (prepare)
                prepare();
            std::unique_lock guard(FLock);
            return FCondition.waitUntil(guard, deadline, [this] {
                ++FLooks;
                return FWritten;
            });
        });
    }
    std::future<bool>& ended() { return FEnded; }
    // Returns once the waiter has looked at the state at least once: its wait has begun, or is about to.
    bool lookedOnce() const {
        return PollUntil([this] { return FLooks.load() > 0; }, [] { std::this_thread::sleep_for(1ms); }, kLimit);
    }
    void write() {
        {
            std::lock_guard guard(FLock);
            FWritten = true;
        }
        FCondition.notifyAll();
    }

private:
    std::mutex FLock;
    ClockCondition FCondition{FLock};
    bool FWritten = false;  // guarded by FLock
    std::atomic<int> FLooks{0};
    std::future<bool> FEnded;  // last: waits for the waiter before the rest goes
};

constexpr ClockKind kAllClocks[] = {ClockKind::System, ClockKind::Manual, ClockKind::Shifted};

// The write ends the wait at once on every clock, long before its deadline and without the clock
// moving. Many rounds, so that a write landing between the waiter's look and its wait (a lost
// wake-up) would leave a round waiting out its hour.
TEST(ClockCondition, AWriteEndsTheWaitOnEveryClock) {
    for (const ClockKind kind : kAllClocks) {
        SCOPED_TRACE(NameOf(kind));
        CaseClock clock(kind);
        for (int round = 0; round < 50; ++round) {
            Waited state;
            const IClock::TimePoint deadline = Clock::now() + 1h;
            state.start(deadline);
            if (round % 2)
                ASSERT_TRUE(state.lookedOnce());
            state.write();
            ASSERT_EQ(state.ended().wait_for(kLimit), std::future_status::ready) << round;
            ASSERT_TRUE(state.ended().get()) << round;
            ASSERT_LT(Clock::now(), deadline) << round;
        }
    }
}

// Nobody writes: the wait ends, unanswered, once the clock reaches its deadline, whoever moves it.
TEST(ClockCondition, TheWaitEndsUnansweredWhenItsClockReachesTheDeadline) {
    struct Case {
        ClockKind kind;
        std::chrono::milliseconds wait;
    };
    const Case cases[] = {{ClockKind::System, 50ms}, {ClockKind::Manual, 10s}, {ClockKind::Shifted, 1h}};
    for (const Case& c : cases) {
        SCOPED_TRACE(NameOf(c.kind));
        CaseClock clock(c.kind);
        Waited state;
        const IClock::TimePoint deadline = Clock::now() + c.wait;
        state.start(deadline);
        ASSERT_TRUE(state.lookedOnce());
        clock.advance(c.wait - 1ms);
        clock.advance(1ms);
        ASSERT_EQ(state.ended().wait_for(kLimit), std::future_status::ready);
        EXPECT_FALSE(state.ended().get());
        EXPECT_GE(Clock::now(), deadline);
    }
}

// What holds at the start, or a deadline already reached, answers after a single look and
// without a sleep: the clock, which each sleep of this thread would move, stays where it was.
TEST(ClockCondition, AStateAlreadyReachedOrADeadlinePassedAnswersAtOnce) {
    struct Case {
        const char* name;
        bool written;
        std::chrono::milliseconds deadlineFromNow;
        bool expected;
    };
    const Case cases[] = {
        {"written, time left", true, 60s, true},
        {"written, time up", true, 0ms, true},
        {"unwritten, time up", false, 0ms, false},
        {"unwritten, past", false, -5s, false},
    };
    ManualClock clock;
    clock.advanceWhenSleeping(std::this_thread::get_id());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::mutex lock;
        ClockCondition condition(lock);
        const IClock::TimePoint start = Clock::now();
        int looks = 0;
        std::unique_lock guard(lock);
        EXPECT_EQ(condition.waitUntil(guard, start + c.deadlineFromNow,
                                      [&] {
                                          ++looks;
                                          return c.written;
                                      }),
                  c.expected);
        EXPECT_EQ(looks, 1);
        EXPECT_EQ(Clock::now(), start);
    }
    clock.advanceWhenSleeping({});
}

// A test's clock may move only by the sleeps taken on it: a wait on it that nobody answers sleeps
// the rest of its time there, and so ends exactly at its deadline instead of looking forever.
TEST(ClockCondition, AClockMovedOnlyBySleepsIsSleptOnToTheDeadline) {
    ManualClock clock;
    Waited state;
    const IClock::TimePoint deadline = Clock::now() + 10s;
    state.start(deadline, [&clock] { clock.advanceWhenSleeping(std::this_thread::get_id()); });
    ASSERT_EQ(state.ended().wait_for(kLimit), std::future_status::ready);
    EXPECT_FALSE(state.ended().get());
    EXPECT_EQ(Clock::now(), deadline);
    clock.advanceWhenSleeping({});
}

// A wait asleep until a time of the system clock reads the clock a test installs meanwhile: the
// deadline then passes as that clock moves, not an hour of real time later.
TEST(ClockCondition, ReplacingTheClockWakesAWaitOnTheOldOne) {
    Waited state;
    state.start(Clock::now() + 1h);
    ASSERT_TRUE(state.lookedOnce());
    ManualClock clock;  // starts at the system clock's time
    clock.advance(1h + 1s);
    ASSERT_EQ(state.ended().wait_for(kLimit), std::future_status::ready);
    EXPECT_FALSE(state.ended().get());
}

// A wait without a deadline ends with the write alone.
TEST(ClockCondition, AWaitWithoutDeadlineEndsWithTheWrite) {
    std::mutex lock;
    ClockCondition condition(lock);
    bool written = false;
    std::atomic<bool> looked{false};
    std::future<void> ended = std::async(std::launch::async, [&] {
        std::unique_lock guard(lock);
        condition.wait(guard, [&] {
            looked = true;
            return written;
        });
    });
    ASSERT_TRUE(PollUntil([&] { return looked.load(); }, [] { std::this_thread::sleep_for(1ms); }, kLimit));
    {
        std::lock_guard guard(lock);
        written = true;
    }
    condition.notifyAll();
    EXPECT_EQ(ended.wait_for(kLimit), std::future_status::ready);
}

}  // namespace
