#pragma once
// A condition variable whose waits end at a time of the program's clock (platform/clock.h), so
// that the waits of timers, answers and attempts read one clock, and a test that replaces it moves
// them on without real waiting. On the system clock a wait sleeps until its time in one piece; on
// a replaced clock, which nobody announces moving, it looks at the clock again in short steps
// (see waitUntil). A replacement of the clock wakes every wait, which then reads the new one.

#include "platform/clock.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

class ClockCondition {
public:
    // Guard is the mutex the waiters hold and the writers take before they notify; it must outlive
    // this object.
    explicit ClockCondition(std::mutex& Guard);
    ClockCondition(const ClockCondition&) = delete;
    ClockCondition& operator=(const ClockCondition&) = delete;

    // After a change Ready may see, written under the guard (or with the guard taken and released
    // after the write, so that a waiter between its look and its wait cannot miss it). Any thread.
    void notifyOne();
    void notifyAll();

    // With Lock holding the guard: returns once Ready() holds. Ready runs with the guard held.
    void wait(std::unique_lock<std::mutex>& Lock, const std::function<bool()>& Ready);

    // With Lock holding the guard: returns true once Ready() holds, false once the clock has
    // reached Deadline and Ready() still does not hold. Ready runs with the guard held, first
    // before any wait. On a replaced clock the guard is let go while the wait sleeps on that clock
    // (see the .cpp): what Ready reads stays guarded by it all the same.
    bool waitUntil(std::unique_lock<std::mutex>& Lock, IClock::TimePoint Deadline, const std::function<bool()>& Ready);

private:
    // One step of waitUntil on a clock that is not the system's; Still tracks how long it stood still.
    struct StillClock;
    void waitOnReplacedClock(std::unique_lock<std::mutex>& Lock, IClock& Current, IClock::TimePoint Deadline,
                             StillClock& Still, const std::function<bool()>& Stop);

    std::mutex& FGuard;
    std::condition_variable FCondition;
    uint64_t FReplacements = 0;  // guarded by FGuard: how many times the clock was replaced so far
    const Clock::ReplacementWatch FClockReplaced;
};
