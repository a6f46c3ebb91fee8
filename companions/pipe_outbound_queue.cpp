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
    FTasks.Launch([this](std::stop_token stop) { sendLines(std::move(stop)); });
    FTasks.Launch([this](std::stop_token stop) { watchRetries(std::move(stop)); });
}

PipeOutboundQueue::~PipeOutboundQueue() { FTasks.StopAndWait(); }

void PipeOutboundQueue::enqueue(int connectionId, const QString& line) {
    {
        std::lock_guard lock(FLock);
        FLines[connectionId].push_back(Item{connectionId, line, 0, {}});
        ++FQueued;
        FSenderWoken = true;
    }
    FSenderWake.notify_one();
}

std::size_t PipeOutboundQueue::pending() const {
    std::lock_guard lock(FLock);
    return FQueued + FInFlight;
}

// One take under the lock for all the lines queued meanwhile, so that a producer queueing fast
// does not meet the sender on the lock at every line; the lines of a connection that waits for its
// retry stay where they are, however many.
bool PipeOutboundQueue::takeDue(std::vector<Item>& batch) {
    std::lock_guard lock(FLock);
    FSenderWoken = false;  // whatever woke the sender is looked at now
    // Read after that: a retry the watcher found due before it woke the sender is due here too.
    const auto now = Clock::now();
    for (auto connection = FLines.begin(); connection != FLines.end();) {
        std::deque<Item>& lines = connection->second;
        if (lines.front().nextTry > now) {
            ++connection;
            continue;
        }
        batch.insert(batch.end(), std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end()));
        FQueued -= lines.size();
        connection = FLines.erase(connection);
    }
    FInFlight += batch.size();
    return !batch.empty();
}

void PipeOutboundQueue::sendLines(std::stop_token stop) {
    const std::stop_callback wakeOnStop(stop, [this] { wakeUnderLock(FSenderWake); });
    std::vector<Item> batch;
    while (!stop.stop_requested()) {
        while (!stop.stop_requested() && takeDue(batch)) {
            sendBatch(batch, stop);
            batch.clear();
        }
        std::unique_lock lock(FLock);
        FSenderWake.wait(lock, [&] { return FSenderWoken || stop.stop_requested(); });
    }
}

void PipeOutboundQueue::wakeUnderLock(std::condition_variable& wake) {
    // Between a task's look at its stop and its wait it holds the lock: taken here, the
    // notification cannot fall in between.
    { std::lock_guard lock(FLock); }
    wake.notify_all();
}

void PipeOutboundQueue::sendBatch(std::vector<Item>& batch, const std::stop_token& stop) {
    // A refused line goes back for its retry with the lines behind it of its connection, untried,
    // ahead of everything of that connection queued since.
    std::vector<Item> back;
    std::unordered_set<int> refused;
    for (Item& item : batch) {
        if (stop.stop_requested())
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
    {
        std::lock_guard lock(FLock);
        FInFlight -= batch.size();
        FQueued += back.size();
        for (auto line = back.rbegin(); line != back.rend(); ++line)
            FLines[line->connectionId].push_front(std::move(*line));
        if (refused.empty())
            return;
        FRetriesChanged = true;
    }
    FWatcherWake.notify_one();
}

void PipeOutboundQueue::watchRetries(std::stop_token stop) {
    const std::stop_callback wakeOnStop(stop, [this] { wakeUnderLock(FWatcherWake); });
    while (!stop.stop_requested()) {
        std::optional<Retry> retry;
        {
            std::unique_lock lock(FLock);
            FWatcherWake.wait(lock, [&] {
                FRetriesChanged = false;
                retry = firstRetry(Clock::now());
                return retry.has_value() || stop.stop_requested();
            });
        }
        if (retry)
            awaitRetry(*retry, stop);
    }
}

std::optional<PipeOutboundQueue::Retry> PipeOutboundQueue::firstRetry(IClock::TimePoint now) const {
    std::optional<Retry> first;
    for (const auto& [connectionId, lines] : FLines) {
        const IClock::TimePoint due = lines.front().nextTry;
        if (due == IClock::TimePoint{})
            continue;  // no retry: it goes at the sender's next pass
        // A retry that fell due meanwhile is the watcher's to announce unless the sender is
        // about to look anyway: left out, it would wait for whatever woke the sender next.
        if (due <= now && FSenderWoken)
            continue;
        if (!first || due < first->due)
            first = Retry{connectionId, due};
    }
    return first;
}

void PipeOutboundQueue::awaitRetry(const Retry& retry, const std::stop_token& stop) {
    while (!stop.stop_requested()) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(retry.due - Clock::now());
        if (left <= std::chrono::milliseconds::zero()) {
            wakeSender(std::nullopt);
            return;
        }
        const auto step = std::min(left, kRoomWaitStep);
        if (!FWaitForRoom) {
            Clock::sleepFor(step);
        } else if (FWaitForRoom(retry.connectionId, step)) {
            wakeSender(retry.connectionId);
            return;
        }
        std::lock_guard lock(FLock);
        if (FRetriesChanged)
            return;  // another line waits now, perhaps for an earlier retry
    }
}

void PipeOutboundQueue::wakeSender(std::optional<int> roomFor) {
    {
        std::lock_guard lock(FLock);
        const auto connection = roomFor ? FLines.find(*roomFor) : FLines.end();
        if (connection != FLines.end())
            connection->second.front().nextTry = IClock::TimePoint{};
        FSenderWoken = true;
    }
    FSenderWake.notify_one();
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
