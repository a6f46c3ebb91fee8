#pragma once
// TTHClearOldSqlLiteDbData: removes stale rows from the session user's database once per program
// run (history rows older than 180 days, expired invitations). It waits 5 minutes first, so that
// a short run never cleans; when the session user is not known yet, or the database does not
// open, it tries again after each further 5 minutes. It works on a TDBUser of its own.
//
// The owner (the main window) stops and destroys it on every exit path: a thread left running
// into the program's teardown would use freed program state.

#include "platform/task_group.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stop_token>

class TDBUser;

class TTHClearOldSqlLiteDbData {
public:
    // The wait before each attempt, slept in steps on the replaceable clock.
    static constexpr std::chrono::milliseconds CleanUpWait{300000};
    static constexpr std::chrono::milliseconds WaitStep{50};

    // Starts the thread at once.
    TTHClearOldSqlLiteDbData();
    // Stop, then waits for the thread: at most one step of its wait, or the clean-up under way.
    ~TTHClearOldSqlLiteDbData();
    TTHClearOldSqlLiteDbData(const TTHClearOldSqlLiteDbData&) = delete;
    TTHClearOldSqlLiteDbData& operator=(const TTHClearOldSqlLiteDbData&) = delete;

    // Asks the thread to end: within one step of a wait, or after the clean-up under way. Any thread.
    void Stop();
    // Waits until the thread has ended, at most `limit`; true when it has. Any thread but its own.
    bool WaitFor(std::chrono::milliseconds limit);
    bool Finished() const;
    // How many waits have begun, so that the owner and the tests can see how far the thread is.
    int WaitsStarted() const { return FWaitsStarted.load(); }

private:
    void Execute(const std::stop_token& stop);
    bool StopRequested(const std::stop_token& stop) const;
    void WaitBeforeCleanUp(const std::stop_token& stop);
    bool OpenDatabase();
    void ClearOldSqlLiteDbData();
    void CloseDatabase();
    void MarkFinished();

    // Touched by the thread only.
    std::unique_ptr<TDBUser> _DBConn;
    // Set by Stop and by a successful clean-up.
    std::atomic<bool> _TerminateThread{false};
    std::atomic<int> FWaitsStarted{0};
    mutable std::mutex FFinishedLock;
    std::condition_variable FFinishedChanged;
    bool FFinished = false;  // guarded by FFinishedLock
    // Last: it starts once every other member exists, and is waited for before they go. Once
    // ended it holds no thread to join, so an owner that the program's _exit never destroys
    // leaves nothing unjoined.
    TaskGroup FThread;
};
