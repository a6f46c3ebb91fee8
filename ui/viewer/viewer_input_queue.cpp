#include "ui/viewer/viewer_input_queue.h"

#include "foundation/exception_text.h"

#include <utility>

TViewerInputQueue::TViewerInputQueue(TSend Send, TLog Log) : FSend(std::move(Send)), FLog(std::move(Log)) {}

bool TViewerInputQueue::Post(QByteArray Pack) {
    bool firstRefusal = false;
    {
        std::lock_guard lock(FLock);
        if (FWaiting >= kPendingLimit) {
            firstRefusal = !std::exchange(FRefusing, true);
        } else {
            FRefusing = false;
            ++FWaiting;
            // Under the lock: the jobs queue in the order the posts were counted.
            FSends.post([this, Pack = std::move(Pack)] { Send(Pack); });
            return true;
        }
    }
    if (firstRefusal)
        FLog(QStringLiteral("[TViewerInputQueue.Post] the host takes no input: events dropped"));
    return false;
}

bool TViewerInputQueue::Flush(std::chrono::milliseconds Within) {
    std::unique_lock lock(FLock);
    return FChanged.wait_for(lock, Within, [this] { return FWaiting == 0 && !FBusy; });
}

void TViewerInputQueue::Send(const QByteArray& Pack) {
    {
        std::lock_guard lock(FLock);
        --FWaiting;
        FBusy = true;
    }
    bool sent = false;
    try {
        sent = FSend(Pack);
    } catch (...) {
        FLog(QStringLiteral("[TViewerInputQueue.Send] EX ") + CurrentExceptionText());
    }
    // Once per run of failures, and never the event itself: it may carry what the user types.
    if (!sent && !std::exchange(FFailing, true))
        FLog(QStringLiteral("[TViewerInputQueue.Send] input not sent, %1 bytes").arg(Pack.size()));
    if (sent)
        FFailing = false;
    {
        std::lock_guard lock(FLock);
        FBusy = false;
    }
    FChanged.notify_all();
}
