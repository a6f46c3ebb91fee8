#include "companions/pipe_outbound_queue.h"

#include "foundation/program_log.h"

#include <algorithm>
#include <unordered_set>

std::chrono::milliseconds PipeOutboundQueue::retryDelay(int attempts) {
    const int shift = std::clamp(attempts / 8, 0, 6);
    return std::min(std::chrono::milliseconds(500), std::chrono::milliseconds(10 << shift));
}

bool PipeOutboundQueue::isWouldBlockError(const QString& errorText) {
    return errorText.contains(QLatin1String("413")) || errorText.toLower().contains(QLatin1String("would block"));
}

PipeOutboundQueue::PipeOutboundQueue(SendFunction send, RoomWait waitForRoom)
    : FSend(std::move(send)), FWaitForRoom(std::move(waitForRoom)) {
    FThread = std::thread([this] { loop(); });
}

PipeOutboundQueue::~PipeOutboundQueue() {
    {
        std::lock_guard lock(FLock);
        FStopping = true;
        FSignalled = true;
    }
    FWake.notify_all();
    FThread.join();
}

void PipeOutboundQueue::enqueue(int connectionId, const QString& line) {
    {
        std::lock_guard lock(FLock);
        FItems.push_back(Item{connectionId, line, 0, {}});
        FSignalled = true;
    }
    FWake.notify_all();
}

std::size_t PipeOutboundQueue::pending() const {
    std::lock_guard lock(FLock);
    return FItems.size() + FInFlight;
}

// The first item that is due and has no earlier item of its connection ahead of it: an item
// waiting for its retry holds back its connection's later items, not other connections'.
bool PipeOutboundQueue::takeDue(Item& item) {
    const auto now = Clock::now();
    std::lock_guard lock(FLock);
    std::unordered_set<int> heldBack;
    for (auto it = FItems.begin(); it != FItems.end(); ++it) {
        if (heldBack.count(it->connectionId))
            continue;
        if (it->nextTry <= now) {
            item = std::move(*it);
            FItems.erase(it);
            ++FInFlight;
            return true;
        }
        heldBack.insert(it->connectionId);
    }
    return false;
}

void PipeOutboundQueue::loop() {
    while (!FStopping) {
        Item item;
        while (!FStopping && takeDue(item))
            sendOne(std::move(item));
        awaitWork();
    }
}

void PipeOutboundQueue::awaitWork() {
    std::unique_lock lock(FLock);
    if (FStopping)
        return;
    if (FItems.empty()) {
        FWake.wait(lock, [this] { return FSignalled; });
        FSignalled = false;
        return;
    }
    // Only the first line of each connection can be due: the ones behind it wait for it.
    auto earliest = FItems.front().nextTry;
    int waiting = FItems.front().connectionId;
    std::unordered_set<int> seen;
    for (const Item& item : FItems)
        if (seen.insert(item.connectionId).second && item.nextTry < earliest) {
            earliest = item.nextTry;
            waiting = item.connectionId;
        }
    lock.unlock();
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(earliest - Clock::now());
    if (wait <= std::chrono::milliseconds::zero())
        return;
    const auto step = std::min(wait, kRetryStep);
    if (!FWaitForRoom) {
        Clock::sleepFor(step);
        return;
    }
    if (FWaitForRoom(waiting, step))
        makeDue(waiting);
}

void PipeOutboundQueue::makeDue(int connectionId) {
    std::lock_guard lock(FLock);
    const auto first = std::find_if(FItems.begin(), FItems.end(),
                                    [&](const Item& item) { return item.connectionId == connectionId; });
    if (first != FItems.end())
        first->nextTry = IClock::TimePoint{};
}

void PipeOutboundQueue::sendOne(Item item) {
    struct Done {
        PipeOutboundQueue& queue;
        ~Done() {
            std::lock_guard lock(queue.FLock);
            --queue.FInFlight;
        }
    } done{*this};
    PipeSendResult result;
    try {
        result = FSend(item.connectionId, item.data);
    } catch (const std::exception& e) {
        result = {PipeSendStatus::Failed, QString::fromLocal8Bit(e.what())};
    }
    if (result.ok())
        return;
    if (!isWouldBlockError(result.errorText)) {
        GF_WriteLog(QStringLiteral("[PipeOut] SendLine EX conn=%1 %2").arg(item.connectionId).arg(result.errorText), true);
        return;
    }
    if (++item.attempts > kMaxRetries) {
        GF_WriteLog(QStringLiteral("[PipeOut] drop after retries (413) conn=%1").arg(item.connectionId), true);
        return;
    }
    item.nextTry = Clock::now() + retryDelay(item.attempts);
    // Back where it was among its connection's items: ahead of the ones queued after it.
    std::lock_guard lock(FLock);
    auto at = std::find_if(FItems.begin(), FItems.end(), [&](const Item& other) { return other.connectionId == item.connectionId; });
    FItems.insert(at, std::move(item));
    FSignalled = true;
}
