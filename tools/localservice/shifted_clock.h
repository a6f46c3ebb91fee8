#pragma once
// The executable's replaceable clock: the system clock moved forward by what a test asked for
// through "/_test/clock", so that grant lifetimes can run out without waiting. Any thread.

#include "platform/clock.h"

#include <atomic>

class ShiftedClock final : public IClock {
public:
    TimePoint now() const override { return std::chrono::steady_clock::now() + shift(); }
    QDateTime currentDateTime() const override { return QDateTime::currentDateTime().addMSecs(shift().count()); }
    void sleepFor(std::chrono::milliseconds duration) override;
    void advance(std::chrono::milliseconds step) { FShiftMs += step.count(); }

private:
    std::chrono::milliseconds shift() const { return std::chrono::milliseconds(FShiftMs.load()); }
    std::atomic<int64_t> FShiftMs{0};
};
