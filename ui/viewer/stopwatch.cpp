#include "ui/viewer/stopwatch.h"

void TStopwatch::Start() {
    std::lock_guard lock(FLock);
    if (FRunning)
        return;
    FRunning = true;
    FStartedAt = Clock::now();
}

void TStopwatch::Stop() {
    std::lock_guard lock(FLock);
    if (!FRunning)
        return;
    FCounted += Clock::now() - FStartedAt;
    FRunning = false;
}

void TStopwatch::Reset() {
    std::lock_guard lock(FLock);
    FRunning = false;
    FCounted = {};
}

bool TStopwatch::IsRunning() const {
    std::lock_guard lock(FLock);
    return FRunning;
}

int64_t TStopwatch::ElapsedMilliseconds() const {
    std::lock_guard lock(FLock);
    auto counted = FCounted;
    if (FRunning)
        counted += Clock::now() - FStartedAt;
    return std::chrono::duration_cast<std::chrono::milliseconds>(counted).count();
}
