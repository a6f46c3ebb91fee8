#include "server/connection_progress_timer.h"

#include "platform/clock.h"

ConnectionProgressTimer::ConnectionProgressTimer(std::function<void()> refresh) : FRefresh(std::move(refresh)) {
    FBeat.postAfter(kBeat, [this] { Beat(); });
}

// The next beat is queued before this one's refresh, so a slow refresh does not stretch the beat.
void ConnectionProgressTimer::Beat() {
    FBeat.postAfter(kBeat, [this] { Beat(); });
    if (FRefresh)
        FRefresh();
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
