#pragma once
// A thread that runs one callback, with a terminate flag the callback may poll. The operating
// system thread stands in for a thread object of its own that callers create, start and wait for.

#include "platform/task_group.h"

#include <atomic>
#include <functional>
#include <mutex>

class TSimpleThread {
public:
    using TThreadExecuteEvent = std::function<void(TSimpleThread& Thread)>;

    // Starts the thread at once unless CreateSuspended. With AFreeOnTerminate the object must
    // live on the heap: it deletes itself when the event returns, and nobody may wait for it; the
    // process's task group (ProcessTasks) owns its thread.
    TSimpleThread(bool CreateSuspended, TThreadExecuteEvent ExecuteEvent, bool AFreeOnTerminate);
    TSimpleThread(const TSimpleThread&) = delete;
    TSimpleThread& operator=(const TSimpleThread&) = delete;
    // Waits for the thread unless it frees itself.
    ~TSimpleThread();

    // Starts a suspended thread; does nothing for a started one. Any thread.
    void Start();
    // Asks the callback to stop; it is only a flag. Any thread.
    void Terminate() { FTerminated.store(true); }
    bool Terminated() const { return FTerminated.load(); }
    // Blocks until the callback has returned. From the thread itself it returns at once.
    void WaitFor();

private:
    void Execute();

    TThreadExecuteEvent FExecuteEvent;
    const bool FFreeOnTerminate;
    std::atomic<bool> FTerminated{false};
    std::once_flag FStarted;
    std::atomic<bool> FLaunched{false};
    TaskGroup FThread;  // last: the thread ends before the members above go
};
