#include "transport/file_transfer_workers.h"

void FileTransferWorkers::Launch(Task task) {
    if (!task)
        return;
    std::lock_guard threadsLock(FThreadsLock);
    std::lock_guard lock(FState->Lock);
    if (FState->Closed)
        return;
    FState->Tasks.push_back(std::move(task));
    // A new thread only when every thread is busy with a task of its own.
    if (FState->Idle < int(FState->Tasks.size()) && FStarted < FMaxThreads) {
        ++FStarted;
        FThreads.Launch([state = FState](std::stop_token stop) { Run(state, stop); });
    } else
        FState->Wake.notify_one();
}

void FileTransferWorkers::Run(const std::shared_ptr<State>& state, std::stop_token stop) {
    std::unique_lock lock(state->Lock);
    while (!stop.stop_requested()) {
        ++state->Idle;
        state->Wake.wait(lock, stop, [&] { return !state->Tasks.empty(); });
        --state->Idle;
        if (stop.stop_requested() || state->Tasks.empty())
            return;
        Task task = std::move(state->Tasks.front());
        state->Tasks.pop_front();
        ++state->Running;
        lock.unlock();
        task(stop);
        task = nullptr;  // what the task holds goes before the pool may end
        lock.lock();
        --state->Running;
    }
}

void FileTransferWorkers::StopAndWait() {
    std::deque<Task> dropped;
    {
        std::lock_guard threadsLock(FThreadsLock);
        std::lock_guard lock(FState->Lock);
        FState->Closed = true;
        dropped.swap(FState->Tasks);
    }
    // The dropped tasks release what they hold here, outside the locks.
    dropped.clear();
    FThreads.StopAndWait();
}

int FileTransferWorkers::Pending() const {
    std::lock_guard lock(FState->Lock);
    return int(FState->Tasks.size()) + FState->Running;
}

int FileTransferWorkers::Threads() const {
    std::lock_guard lock(FThreadsLock);
    return FStarted;
}
