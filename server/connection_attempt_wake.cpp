#include "server/connection_attempt_wake.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace {

// A replaced clock (a test's) moves without telling anyone: the waiter waits this much real time
// for a notification, then sleeps on that clock, so that a clock moved by sleeps or by hand still
// reaches the deadline.
constexpr auto kReplacedClockLook = std::chrono::milliseconds(100);

// Every waiter compares the count with what it read before its look at the state, so that a change
// written between that look and its wait is not missed.
struct Wake {
    std::mutex lock;  // guards changes
    std::condition_variable changed;
    uint64_t changes = 0;
};

Wake& wake() {
    static Wake w;
    return w;
}

uint64_t Changes() {
    std::lock_guard guard(wake().lock);
    return wake().changes;
}

// Returns when a change after `seen` came, or the clock may have reached `until`.
void WaitForChange(uint64_t seen, IClock::TimePoint until) {
    Wake& w = wake();
    const auto changedSince = [&] { return w.changes != seen; };
    std::unique_lock guard(w.lock);
    if (Clock::current().movesOnlyWithRealTime()) {
        w.changed.wait_until(guard, until, changedSince);
        return;
    }
    if (w.changed.wait_for(guard, kReplacedClockLook, changedSince))
        return;
    guard.unlock();
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
    Clock::sleepFor(std::max(left, std::chrono::milliseconds(0)));
}

}  // namespace

void NotifyConnectionAttempt() {
    {
        std::lock_guard guard(wake().lock);
        ++wake().changes;
    }
    wake().changed.notify_all();
}

bool WaitForConnectionAttempt(const std::function<bool()>& ready, IClock::TimePoint until) {
    for (;;) {
        const uint64_t seen = Changes();
        if (ready())
            return true;
        if (Clock::now() >= until)
            return false;
        WaitForChange(seen, until);
    }
}
