#pragma once
// A monotonic stopwatch on the replaceable clock (platform/clock.h), so that tests move time by
// hand. Every operation takes the stopwatch's own lock: viewers start and read theirs from the
// frame thread, the watchdog and the main thread.

#include "platform/clock.h"

#include <cstdint>
#include <mutex>

class TStopwatch {
public:
    // Starts from the time already counted; nothing when running.
    void Start();
    // Keeps the time counted so far.
    void Stop();
    // Stopped and zeroed.
    void Reset();
    bool IsRunning() const;
    int64_t ElapsedMilliseconds() const;

private:
    mutable std::mutex FLock;  // guards the three below
    bool FRunning = false;
    IClock::TimePoint FStartedAt{};
    IClock::TimePoint::duration FCounted{};
};
