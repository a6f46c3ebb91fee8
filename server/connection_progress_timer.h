#pragma once
// The refresh beat of the connection progress dialog: a thread of its own that waits up to one
// second in 30-ms steps on the program's clock and then calls `refresh`, until it is told to
// close. `refresh` runs on that thread; the dialog hands the work to its own thread without
// waiting for it, so closing never waits on a refresh that waits on the dialog.

#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

class ConnectionProgressTimer {
public:
    static constexpr std::chrono::milliseconds kBeat{1000};
    static constexpr std::chrono::milliseconds kStep{30};

    explicit ConnectionProgressTimer(std::function<void()> refresh);
    // Closes and waits for the thread (at most one step).
    ~ConnectionProgressTimer();
    ConnectionProgressTimer(const ConnectionProgressTimer&) = delete;
    ConnectionProgressTimer& operator=(const ConnectionProgressTimer&) = delete;

    void CloseThread() { FCloseThread = true; }

private:
    void Execute();

    std::function<void()> FRefresh;
    std::atomic<bool> FCloseThread{false};
    std::thread FThread;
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
