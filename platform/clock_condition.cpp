#include "platform/clock_condition.h"

#include <optional>

namespace {

// A replaced clock moves without telling anyone: a wait on it reads it again at least this often,
// so that a test's move by hand is seen within this much real time.
constexpr auto kReplacedClockLook = std::chrono::milliseconds(20);

// A replaced clock that stood still this long moves only when its owner moves it: by hand, or by
// the sleeps taken on it (a test's clock may move on by what its sleeper sleeps). The wait then
// sleeps the rest of its time on that clock, which ends the sleep early as it sees fit. Long enough
// for another thread about to write what the waiter waits for, or to move the clock, to do so first.
constexpr auto kStillBeforeSleep = std::chrono::milliseconds(100);

}  // namespace

struct ClockCondition::StillClock {
    std::optional<IClock::TimePoint> reading;
    std::chrono::steady_clock::time_point since;  // real time of the first look at that reading
};

ClockCondition::ClockCondition(std::mutex& Guard)
    : FGuard(Guard), FClockReplaced([this] {
          {
              std::lock_guard guard(FGuard);
              ++FReplacements;
          }
          FCondition.notify_all();
      }) {}

void ClockCondition::notifyOne() { FCondition.notify_one(); }

void ClockCondition::notifyAll() { FCondition.notify_all(); }

void ClockCondition::wait(std::unique_lock<std::mutex>& Lock, const std::function<bool()>& Ready) { FCondition.wait(Lock, Ready); }

bool ClockCondition::waitUntil(std::unique_lock<std::mutex>& Lock, IClock::TimePoint Deadline, const std::function<bool()>& Ready) {
    StillClock still;
    for (;;) {
        if (Ready())
            return true;
        // Read under the guard: a replacement announces itself under it, so the clock read here
        // is not gone while the guard is held and the count below is unchanged.
        IClock& current = Clock::current();
        if (current.now() >= Deadline)
            return false;
        const uint64_t replacements = FReplacements;
        const auto stop = [&] { return FReplacements != replacements || Ready(); };
        if (current.movesOnlyWithRealTime())
            FCondition.wait_until(Lock, Deadline, stop);
        else
            waitOnReplacedClock(Lock, current, Deadline, still, stop);
    }
}

void ClockCondition::waitOnReplacedClock(std::unique_lock<std::mutex>& Lock, IClock& Current, IClock::TimePoint Deadline,
                                         StillClock& Still, const std::function<bool()>& Stop) {
    const IClock::TimePoint now = Current.now();
    const auto real = std::chrono::steady_clock::now();
    if (Still.reading != now)
        Still = {now, real};
    if (real - Still.since < kStillBeforeSleep) {
        FCondition.wait_for(Lock, kReplacedClockLook, Stop);
        return;
    }
    // What Ready waits for is written under the guard: the writers must not wait for this sleep.
    Lock.unlock();
    Current.sleepFor(std::chrono::ceil<std::chrono::milliseconds>(Deadline - now));
    Lock.lock();
    Still = {};
}
