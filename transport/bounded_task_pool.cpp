#include "transport/bounded_task_pool.h"

void BoundedTaskPool::Start(std::function<void()> task) {
    std::lock_guard lock(FLock);
    if (FClosed)
        return;
    FTasks.push_back(std::move(task));
    if (FIdle == 0 && int(FThreads.size()) < FMaxThreads)
        FThreads.emplace_back([this](std::stop_token stop) { Run(stop); });
    else
        FWake.notify_one();
}

void BoundedTaskPool::Run(const std::stop_token& stop) {
    std::unique_lock lock(FLock);
    for (;;) {
        ++FIdle;
        // A stop ends the thread only once the queue is empty: queued tasks still run.
        FWake.wait(lock, stop, [this] { return !FTasks.empty(); });
        --FIdle;
        if (FTasks.empty())
            return;
        std::function<void()> task = std::move(FTasks.front());
        FTasks.pop_front();
        lock.unlock();
        task();
        task = nullptr;
        lock.lock();
    }
}

void BoundedTaskPool::WaitForDone() {
    std::vector<std::jthread> threads;
    {
        std::lock_guard lock(FLock);
        FClosed = true;
        threads.swap(FThreads);
    }
    for (std::jthread& thread : threads)
        thread.request_stop();
    threads.clear();  // joins
}
