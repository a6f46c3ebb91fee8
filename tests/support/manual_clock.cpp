#include "tests/support/manual_clock.h"

ManualClock::ManualClock(const QDateTime& start) : FNow(std::chrono::steady_clock::now()), FDateTime(start) {
    Clock::setClock(this);
}

// A thread that read this clock before the system clock came back may still sleep on it: its lock
// and condition go with this object, so the last sleeper is waited for.
ManualClock::~ManualClock() {
    Clock::setClock(nullptr);
    std::unique_lock lock(FLock);
    FMoved.wait(lock, [this] { return FSleepers == 0; });
}

IClock::TimePoint ManualClock::now() const {
    std::lock_guard lock(FLock);
    return FNow;
}

QDateTime ManualClock::currentDateTime() const {
    std::lock_guard lock(FLock);
    return FDateTime;
}

void ManualClock::sleepFor(std::chrono::milliseconds duration) {
    std::unique_lock lock(FLock);
    if (FAdvancingSleeper == std::this_thread::get_id()) {
        FNow += duration;
        FDateTime = FDateTime.addMSecs(duration.count());
        lock.unlock();
        FMoved.notify_all();
        return;
    }
    const TimePoint deadline = FNow + duration;
    ++FSleepers;
    ++FSleepsBegun;
    FMoved.notify_all();
    FMoved.wait_for(lock, std::chrono::milliseconds(2), [&] { return FNow >= deadline; });
    if (--FSleepers == 0)
        FMoved.notify_all();
}

void ManualClock::advance(std::chrono::milliseconds step) {
    {
        std::lock_guard lock(FLock);
        FNow += step;
        FDateTime = FDateTime.addMSecs(step.count());
    }
    FMoved.notify_all();
}

void ManualClock::setDateTime(const QDateTime& dateTime) {
    std::lock_guard lock(FLock);
    FDateTime = dateTime;
}

void ManualClock::advanceWhenSleeping(std::thread::id sleeper) {
    std::lock_guard lock(FLock);
    FAdvancingSleeper = sleeper;
}

bool ManualClock::waitForASleep(std::chrono::milliseconds realLimit) {
    std::unique_lock lock(FLock);
    const unsigned long before = FSleepsBegun;
    return FMoved.wait_for(lock, realLimit, [&] { return FSleepsBegun != before; });
}
