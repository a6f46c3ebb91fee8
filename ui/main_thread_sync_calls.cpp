#include "ui/main_thread_sync_calls.h"

#include "foundation/exception_text.h"
#include "foundation/program_log.h"

#include <QThread>
#include <chrono>

namespace {
constexpr std::chrono::milliseconds kRecheck{20};
}  // namespace

bool MainThreadSyncCalls::RunAndWait(const std::function<void()>& Work, const std::function<bool()>& keepWaiting) {
    if (QThread::currentThread() == thread()) {
        Work();
        return true;
    }
    auto call = std::make_shared<Call>();
    call->work = &Work;
    std::unique_lock lock(FLock);
    const bool wake = FWaiting.empty();
    FWaiting.push_back(call);
    lock.unlock();
    if (wake)
        QMetaObject::invokeMethod(this, "Drain", Qt::QueuedConnection);
    lock.lock();
    while (!call->ran) {
        if (FRan.wait_for(lock, kRecheck, [&call] { return call->ran; }))
            break;
        lock.unlock();
        const bool wait = keepWaiting();
        lock.lock();
        // A call the main thread has begun is waited for: the main thread finishes it.
        if (!wait && !call->running && !call->ran) {
            call->abandoned = true;
            return false;
        }
    }
    return true;
}

void MainThreadSyncCalls::Drain() {
    std::deque<std::shared_ptr<Call>> batch;
    {
        std::lock_guard lock(FLock);
        batch.swap(FWaiting);
    }
    for (const std::shared_ptr<Call>& call : batch) {
        {
            std::lock_guard lock(FLock);
            if (call->abandoned)
                continue;
            call->running = true;
        }
        // The caller waits while this runs, so its Work is still there.
        try {
            (*call->work)();
        } catch (...) {
            GF_WriteLog(QStringLiteral("[MainThreadSyncCalls] EX ") + CurrentExceptionText(), true);
        }
        std::lock_guard lock(FLock);
        call->ran = true;
    }
    FRan.notify_all();
}
