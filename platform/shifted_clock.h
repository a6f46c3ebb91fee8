#pragma once
// The system clock moved forward by what a test asked for, so that long waits (grant lifetimes,
// a quarter of an hour between passes of a watch thread) run out without waiting. The local
// service moves it through "/_test/clock"; the program, when its environment names a shift file
// (ShiftFileClock below), by the number of milliseconds a test writes into that file. The shift
// only grows: a steady clock never goes back. Any thread.

#include "platform/clock.h"

#include <QString>
#include <atomic>
#include <mutex>

class ShiftedClock : public IClock {
public:
    TimePoint now() const override { return std::chrono::steady_clock::now() + shift(); }
    QDateTime currentDateTime() const override { return QDateTime::currentDateTime().addMSecs(shift().count()); }
    void sleepFor(std::chrono::milliseconds duration) override;
    void advance(std::chrono::milliseconds step);

protected:
    virtual std::chrono::milliseconds shift() const { return std::chrono::milliseconds(FShiftMs.load()); }
    // Moves the clock to `total` ahead of the system's when that is further than it is now; for a
    // reading of the shift's source inside shift().
    void raiseShiftTo(std::chrono::milliseconds total) const;

private:
    // Written by the readers too: the shift is what its source says, the clock only caches it.
    mutable std::atomic<int64_t> FShiftMs{0};
};

// A ShiftedClock whose shift is the decimal number of milliseconds in a file, read again at most
// every 100 ms of real time; a file missing or holding anything else leaves the shift as it was.
// Installed by the program only when ZR_CLOCK_SHIFT_FILE names the file (tests only).
class ShiftFileClock final : public ShiftedClock {
public:
    explicit ShiftFileClock(QString file);
    // The file ZR_CLOCK_SHIFT_FILE names; empty when unset.
    static QString fileFromEnvironment();

protected:
    std::chrono::milliseconds shift() const override;

private:
    void readFile() const;

    const QString FFile;
    mutable std::atomic<std::chrono::steady_clock::rep> FNextRead{0};
    mutable std::mutex FReading;  // one reader of the file at a time
};
