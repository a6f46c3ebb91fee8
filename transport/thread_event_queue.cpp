#include "transport/thread_event_queue.h"

#include <QThread>

void ThreadEventQueue::Post(std::function<void()> work) {
    if (QThread::currentThread() == thread()) {
        work();
        return;
    }
    bool wake = false;
    {
        std::lock_guard lock(FLock);
        wake = FWaiting.empty();
        FWaiting.push_back(std::move(work));
    }
    // One wake-up per batch: a drain takes everything waiting when it runs.
    if (wake)
        QMetaObject::invokeMethod(this, "Drain", Qt::QueuedConnection);
}

void ThreadEventQueue::Drain() {
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(FLock);
        batch.swap(FWaiting);
    }
    for (const auto& work : batch)
        work();
}
