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

// Every item that is due and has no earlier item of its connection waiting ahead of it, in queue
// order: an item waiting for its retry holds back its connection's later items, not other
// connections'. One take under the lock for all the lines queued meanwhile, so that a producer
// queueing fast does not meet the sender thread on the lock at every line.
bool PipeOutboundQueue::takeDue(std::vector<Item>& batch) {
    const auto now = Clock::now();
    std::lock_guard lock(FLock);
    std::deque<Item> kept;
    std::unordered_set<int> heldBack;
    for (Item& item : FItems) {
        if (item.nextTry <= now && (heldBack.empty() || !heldBack.count(item.connectionId))) {
            batch.push_back(std::move(item));
            continue;
        }
        heldBack.insert(item.connectionId);
        kept.push_back(std::move(item));
    }
    FItems.swap(kept);
    FInFlight += batch.size();
    return !batch.empty();
}

void PipeOutboundQueue::loop() {
    std::vector<Item> batch;
    while (!FStopping) {
        while (!FStopping && takeDue(batch)) {
            sendBatch(batch);
            batch.clear();
        }
        awaitWork();
    }
}

void PipeOutboundQueue::sendBatch(std::vector<Item>& batch) {
    // A refused line goes back for its retry with the lines behind it of its connection, untried,
    // ahead of everything of that connection queued since.
    std::vector<Item> back;
    std::unordered_set<int> refused;
    for (Item& item : batch) {
        if (FStopping)
            break;  // the lines still queued are dropped
        if (!refused.empty() && refused.count(item.connectionId)) {
            back.push_back(std::move(item));
            continue;
        }
        if (std::optional<Item> again = sendOne(std::move(item))) {
            refused.insert(again->connectionId);
            back.push_back(std::move(*again));
        }
    }
    std::lock_guard lock(FLock);
    FInFlight -= batch.size();
    FItems.insert(FItems.begin(), std::make_move_iterator(back.begin()), std::make_move_iterator(back.end()));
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

std::optional<PipeOutboundQueue::Item> PipeOutboundQueue::sendOne(Item item) {
    PipeSendResult result;
    try {
        result = FSend(item.connectionId, item.data);
    } catch (const std::exception& e) {
        result = {PipeSendStatus::Failed, QString::fromLocal8Bit(e.what())};
    }
    if (result.ok())
        return std::nullopt;
    if (!isWouldBlockError(result.errorText)) {
        GF_WriteLog(QStringLiteral("[PipeOut] SendLine EX conn=%1 %2").arg(item.connectionId).arg(result.errorText), true);
        return std::nullopt;
    }
    if (++item.attempts > kMaxRetries) {
        GF_WriteLog(QStringLiteral("[PipeOut] drop after retries (413) conn=%1").arg(item.connectionId), true);
        return std::nullopt;
    }
    item.nextTry = Clock::now() + retryDelay(item.attempts);
    return item;
}
