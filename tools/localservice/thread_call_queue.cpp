#include "tools/localservice/thread_call_queue.h"

#include <QThread>

void ThreadCallQueue::post(std::function<void()> work) {
    if (QThread::currentThread() == thread()) {
        work();
        return;
    }
    enqueue(std::move(work));
}

void ThreadCallQueue::run(const std::function<void()>& work) {
    if (QThread::currentThread() == thread()) {
        work();
        return;
    }
    bool ran = false;  // under FLock
    enqueue([&] {
        work();
        // The caller's frame (and `ran`) may be gone the moment the lock is let go.
        std::lock_guard lock(FLock);
        ran = true;
        FRan.notify_all();
    });
    std::unique_lock lock(FLock);
    FRan.wait(lock, [&] { return ran; });
}

void ThreadCallQueue::enqueue(std::function<void()> work) {
    bool wake = false;
    {
        std::lock_guard lock(FLock);
        wake = FWaiting.empty();
        FWaiting.push_back(std::move(work));
    }
    // One wake-up per batch: a drain takes everything waiting when it runs.
    if (wake)
        QMetaObject::invokeMethod(this, "drain", Qt::QueuedConnection);
}

void ThreadCallQueue::drain() {
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(FLock);
        batch.swap(FWaiting);
    }
    for (const auto& work : batch)
        work();
}
