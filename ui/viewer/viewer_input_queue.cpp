#include "ui/viewer/viewer_input_queue.h"

#include "foundation/exception_text.h"

#include <utility>

TViewerInputQueue::TViewerInputQueue(TSend Send, TLog Log)
    : FSend(std::move(Send)), FLog(std::move(Log)), FWorker([this](std::stop_token Stop) { Run(Stop); }) {}

TViewerInputQueue::~TViewerInputQueue() {
    FWorker.request_stop();
    FWorker.join();
}

bool TViewerInputQueue::Post(QByteArray Pack) {
    {
        std::lock_guard lock(FLock);
        if (FPending.size() >= kPendingLimit) {
            if (!std::exchange(FRefusing, true))
                FLog(QStringLiteral("[TViewerInputQueue.Post] the host takes no input: events dropped"));
            return false;
        }
        FRefusing = false;
        FPending.push_back(std::move(Pack));
    }
    FChanged.notify_all();
    return true;
}

bool TViewerInputQueue::Flush(std::chrono::milliseconds Within) {
    std::unique_lock lock(FLock);
    return FChanged.wait_for(lock, Within, [this] { return FPending.empty() && !FBusy; });
}

void TViewerInputQueue::Run(std::stop_token Stop) {
    std::unique_lock lock(FLock);
    for (;;) {
        if (!FChanged.wait(lock, Stop, [this] { return !FPending.empty(); }))
            return;  // stopped
        QByteArray pack = std::move(FPending.front());
        FPending.pop_front();
        FBusy = true;
        lock.unlock();
        bool sent = false;
        try {
            sent = FSend(pack);
        } catch (...) {
            FLog(QStringLiteral("[TViewerInputQueue.Run] EX ") + CurrentExceptionText());
        }
        // Once per run of failures, and never the event itself: it may carry what the user types.
        if (!sent && !std::exchange(FFailing, true))
            FLog(QStringLiteral("[TViewerInputQueue.Run] input not sent, %1 bytes").arg(pack.size()));
        lock.lock();
        if (sent)
            FFailing = false;
        FBusy = false;
        FChanged.notify_all();
    }
}
