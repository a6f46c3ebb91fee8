#include "foundation/simple_thread.h"

TSimpleThread::TSimpleThread(bool CreateSuspended, TThreadExecuteEvent ExecuteEvent, bool AFreeOnTerminate)
    : FExecuteEvent(std::move(ExecuteEvent)), FFreeOnTerminate(AFreeOnTerminate) {
    if (!CreateSuspended)
        Start();
}

TSimpleThread::~TSimpleThread() {
    if (!FFreeOnTerminate)
        WaitFor();
}

void TSimpleThread::Start() {
    std::call_once(FStarted, [this] {
        // A thread that frees itself cannot belong to the object it frees.
        TaskGroup& owner = FFreeOnTerminate ? ProcessTasks() : FThread;
        owner.Launch([this](std::stop_token) { Execute(); });
        FLaunched.store(true);
    });
}

void TSimpleThread::WaitFor() {
    // The stop token is not the terminate flag: the callback only ever polls Terminated().
    // A thread not started yet may still be started afterwards: nothing to wait for now.
    if (!FFreeOnTerminate && FLaunched.load())
        FThread.StopAndWait();
}

void TSimpleThread::Execute() {
    if (FExecuteEvent)
        FExecuteEvent(*this);
    if (FFreeOnTerminate)
        delete this;
}
