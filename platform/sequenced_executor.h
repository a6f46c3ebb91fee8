#pragma once
// One thread that runs the jobs posted to it one after the other, in the order they were posted;
// a job posted for later joins that order once the program's clock (platform/clock.h) has reached
// its time, so tests move timers on with a replaced clock instead of waiting for them. An owner
// holds one for the work it keeps off its callers' threads and wants done in order; its
// destruction waits for the job that runs, so no job outlives what it works on.
//
// The thread belongs to a task group of the executor's own: the last reference to the owner may
// go inside one of the owner's jobs, and then the executor ends there without joining itself.

#include "platform/task_group.h"

#include <QString>
#include <chrono>
#include <functional>
#include <memory>

class SequencedExecutor {
public:
    using Job = std::function<void()>;

    // Starts the thread at once; Name goes into the lines logged for a job that threw.
    explicit SequencedExecutor(QString Name);
    // close(), then waits for the thread to end, unless called from one of its jobs: that job
    // finishes on its own and the thread ends right after it.
    ~SequencedExecutor();
    SequencedExecutor(const SequencedExecutor&) = delete;
    SequencedExecutor& operator=(const SequencedExecutor&) = delete;

    // Queues the job behind those already queued. After close() the job is released at once and
    // never runs. Any thread, a job of this executor included.
    void post(Job job);
    // Queues the job once the clock has moved on by Delay from now; jobs that fall due together
    // keep the order in which they were posted. Same rules as post().
    void postAfter(std::chrono::milliseconds Delay, Job job);
    // From now on no job starts: those queued and those waiting for their time are released,
    // outside every lock, without running. Waits for a job that is running on the thread, unless
    // called from that job, which then finishes on its own. Any thread; more than once is harmless.
    void close();
    bool isClosed() const;
    // The calling code is a job of this executor.
    bool onThisThread() const;

private:
    struct Core;
    const std::shared_ptr<Core> FCore;
    TaskGroup FThread;  // last: the thread starts once the core exists and ends before it goes
};
