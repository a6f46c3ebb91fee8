#include "server/connection_progress_timer.h"

#include "platform/clock.h"

ConnectionProgressTimer::ConnectionProgressTimer(std::function<void()> refresh)
    : FRefresh(std::move(refresh)), FThread([this] { Execute(); }) {}

ConnectionProgressTimer::~ConnectionProgressTimer() {
    CloseThread();
    FThread.join();
}

void ConnectionProgressTimer::Execute() {
    while (!FCloseThread) {
        const auto beatEnd = Clock::now() + kBeat;
        while (!FCloseThread && Clock::now() < beatEnd)
            Clock::sleepFor(kStep);
        if (!FCloseThread && FRefresh)
            FRefresh();
    }
}

ConnectionStopwatch::ConnectionStopwatch() : FStart(Clock::now()) {}

std::chrono::milliseconds ConnectionStopwatch::Elapsed() const {
    const long long stopped = FStoppedAfterMs;
    if (stopped >= 0)
        return std::chrono::milliseconds(stopped);
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - FStart);
}

void ConnectionStopwatch::Stop() {
    if (FStoppedAfterMs < 0)
        FStoppedAfterMs = Elapsed().count();
}
