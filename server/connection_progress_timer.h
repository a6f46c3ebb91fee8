#pragma once
// The refresh beat of the connection progress dialog: `refresh` once a second on the program's
// clock, on a sequenced executor of its own, until it is told to close. The dialog hands the work
// to its own thread without waiting for it, so closing never waits on a refresh that waits on the
// dialog.

#include "platform/sequenced_executor.h"

#include <QString>
#include <atomic>
#include <chrono>
#include <functional>

class ConnectionProgressTimer {
public:
    static constexpr std::chrono::milliseconds kBeat{1000};

    explicit ConnectionProgressTimer(std::function<void()> refresh);
    // Closes and waits for a refresh that runs.
    ~ConnectionProgressTimer() = default;
    ConnectionProgressTimer(const ConnectionProgressTimer&) = delete;
    ConnectionProgressTimer& operator=(const ConnectionProgressTimer&) = delete;

    // No refresh starts after this; one that runs is waited for, unless this is called from it.
    void CloseThread() { FBeat.close(); }

private:
    void Beat();

    const std::function<void()> FRefresh;
    SequencedExecutor FBeat{QStringLiteral("ConnectionProgressTimer")};  // last: its jobs use the rest
};

// The dialog's stopwatch: started at creation on the program's clock.
class ConnectionStopwatch {
public:
    ConnectionStopwatch();
    std::chrono::milliseconds Elapsed() const;
    void Stop();

private:
    std::chrono::steady_clock::time_point FStart;
    std::atomic<long long> FStoppedAfterMs{-1};
};
