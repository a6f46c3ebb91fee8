#pragma once
// The clock every long wait of the program reads (watchdogs, expiries, retries),
// so that tests can replace it and never wait for real minutes.

#include <QDateTime>
#include <chrono>
#include <functional>

class IClock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    virtual ~IClock() = default;
    // Monotonic time for measuring intervals. Any thread.
    virtual TimePoint now() const = 0;
    // Wall-clock local date and time, for time stamps written to files and the wire. Any thread.
    virtual QDateTime currentDateTime() const = 0;
    // Blocks the calling thread for about `duration` of this clock's time; a replaced clock may
    // return earlier, so callers sleep in short steps and re-check their deadline and stop flag.
    virtual void sleepFor(std::chrono::milliseconds duration) = 0;
    // True when now() moves only as real time goes, in one steady stream: a wait for a time of it
    // may then sleep until that time in one piece. A replaced clock (a test's, a shifted or scaled
    // one) jumps when its owner moves it, so whoever waits for one of its times looks again in
    // short steps. Any thread.
    virtual bool movesOnlyWithRealTime() const { return false; }
};

namespace Clock {
IClock::TimePoint now();
QDateTime currentDateTime();
void sleepFor(std::chrono::milliseconds duration);
// Replaces the program's clock; nullptr restores the system clock. The caller keeps ownership
// and must restore the system clock before destroying its own.
void setClock(IClock* clock);
IClock& current();

// While it exists, Replaced runs after every setClock, once the new clock is in place, so that a
// wait measured on the clock before can look at the new one. Replaced runs on the thread that
// calls setClock and must not call setClock or make or destroy a watch itself.
class ReplacementWatch {
public:
    explicit ReplacementWatch(std::function<void()> Replaced);
    ~ReplacementWatch();
    ReplacementWatch(const ReplacementWatch&) = delete;
    ReplacementWatch& operator=(const ReplacementWatch&) = delete;

private:
    const std::function<void()> FReplaced;
};
}  // namespace Clock
