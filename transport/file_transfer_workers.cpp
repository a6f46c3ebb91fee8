#include "transport/file_transfer_workers.h"

void FileTransferWorkers::Launch(Task task) {
    std::lock_guard lock(FLock);
    if (FClosed || !task)
        return;
    FTasks.push_back(std::move(task));
    // A new thread only when every thread is busy with a task of its own.
    if (FIdle < int(FTasks.size()) && int(FThreads.size()) < FMaxThreads)
        FThreads.emplace_back([this](std::stop_token stop) { Run(stop); });
    else
        FWake.notify_one();
}

void FileTransferWorkers::Run(std::stop_token stop) {
    std::unique_lock lock(FLock);
    while (!stop.stop_requested()) {
        ++FIdle;
        FWake.wait(lock, stop, [this] { return !FTasks.empty(); });
        --FIdle;
        if (stop.stop_requested() || FTasks.empty())
            return;
        Task task = std::move(FTasks.front());
        FTasks.pop_front();
        ++FRunning;
        lock.unlock();
        task(stop);
        task = nullptr;  // what the task holds goes before the pool may end
        lock.lock();
        --FRunning;
    }
}

void FileTransferWorkers::StopAndWait() {
    std::vector<std::jthread> threads;
    {
        std::lock_guard lock(FLock);
        FClosed = true;
        FTasks.clear();
        threads.swap(FThreads);
    }
    for (std::jthread& thread : threads)
        thread.request_stop();
    for (std::jthread& thread : threads)
        if (thread.joinable() && thread.get_id() != std::this_thread::get_id())
            thread.join();
        else if (thread.joinable())
            thread.detach();
}

int FileTransferWorkers::Pending() const {
    std::lock_guard lock(FLock);
    return int(FTasks.size()) + FRunning;
}

int FileTransferWorkers::Threads() const {
    std::lock_guard lock(FLock);
    return int(FThreads.size());
}
