#include "server/connection_attempt_wake.h"

#include "platform/clock_condition.h"

#include <cstdint>
#include <mutex>

namespace {

// Every waiter compares the count with what it read before its look at the state, so that a change
// written between that look and its wait is not missed.
struct Wake {
    std::mutex lock;  // guards changes
    ClockCondition changed{lock};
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

// Returns when a change after `seen` came, or the clock reached `until`.
void WaitForChange(uint64_t seen, IClock::TimePoint until) {
    Wake& w = wake();
    const auto changedSince = [&] { return w.changes != seen; };
    std::unique_lock guard(w.lock);
    w.changed.waitUntil(guard, until, changedSince);
}

}  // namespace

void NotifyConnectionAttempt() {
    {
        std::lock_guard guard(wake().lock);
        ++wake().changes;
    }
    wake().changed.notifyAll();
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
