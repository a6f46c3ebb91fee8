#pragma once
// A clock the test moves by hand. While installed, every Clock::now / currentDateTime of the
// program reads it; Clock::sleepFor returns as soon as the test advances past the sleeper's
// deadline, or after a few real milliseconds, so that callers looping on a deadline keep waiting
// for the test and threads can still see their stop flags.

#include "platform/clock.h"

#include <condition_variable>
#include <mutex>
#include <thread>

class ManualClock final : public IClock {
public:
    // Installs itself; the destructor restores the system clock.
    explicit ManualClock(const QDateTime& start = QDateTime(QDate(2026, 3, 15), QTime(10, 0)));
    ~ManualClock() override;

    TimePoint now() const override;
    QDateTime currentDateTime() const override;
    void sleepFor(std::chrono::milliseconds duration) override;

    void advance(std::chrono::milliseconds step);
    void setDateTime(const QDateTime& dateTime);
    // From now on, every sleep of that thread moves the clock on by what it sleeps and returns at
    // once, as a lone thread would see a real clock: a loop that retries on a deadline runs its
    // whole course without real waiting, and the same way every run. Other threads' sleeps are
    // unchanged. A default id ends it.
    void advanceWhenSleeping(std::thread::id sleeper);
    // Waits (in real time, up to the limit) until some thread begins a sleep after this call: a
    // thread that reads its deadline before sleeping has read it by then, so an advance that
    // follows counts against that deadline.
    bool waitForASleep(std::chrono::milliseconds realLimit = std::chrono::seconds(30));

private:
    mutable std::mutex FLock;
    std::condition_variable FMoved;
    TimePoint FNow;
    QDateTime FDateTime;
    std::thread::id FAdvancingSleeper;
    int FSleepers = 0;  // threads inside sleepFor; the destructor waits for none
    unsigned long FSleepsBegun = 0;
};
