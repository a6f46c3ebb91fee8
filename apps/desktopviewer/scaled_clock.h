#pragma once
// A clock that runs a fixed number of times faster than the system's, for tests of the viewer
// program that must see its watchdog's waits (seconds of frozen pictures, 20 s between
// reconnection attempts) pass without waiting for them. The program installs it when its
// environment names a rate (ZR_VIEWER_CLOCK_RATE); it is never installed otherwise.

#include "platform/clock.h"

#include <QDateTime>
#include <chrono>

class ScaledClock final : public IClock {
public:
    explicit ScaledClock(int rate);

    TimePoint now() const override;
    QDateTime currentDateTime() const override;
    void sleepFor(std::chrono::milliseconds duration) override;

    // The rate ZR_VIEWER_CLOCK_RATE names; 1 (the system's pace) when unset or not above 1.
    static int rateFromEnvironment();

private:
    int FRate;
    TimePoint FStart;
    QDateTime FStartDateTime;
};
