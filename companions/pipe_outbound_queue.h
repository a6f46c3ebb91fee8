#pragma once
// The queue of lines for the companion programs and the thread that sends them: callers never
// wait on a pipe. A client whose pipe is full ("would block") gets the line again later, with a
// growing delay, and is dropped after kMaxRetries; meanwhile its later lines wait behind it so a
// client always reads its lines in the order they were queued, while other clients go on
// receiving. Times come from the program's replaceable clock.
//
// The sender thread sleeps until a line is queued: the producer wakes it, and a line leaves at
// once. While lines wait for their retry (a companion's full pipe) it looks again in short steps,
// so that lines for other connections do not wait behind them; given a way to wait for a
// companion's pipe to have room, it spends those steps waiting on the pipe that holds the next
// retry, and the moment the companion has read, that line goes without waiting out its delay.
// The delays and the limit of retries stay what they are for a pipe that stays full.
//
// Threads: enqueue from any thread; the send function runs on the queue's own thread only.

#include "platform/clock.h"
#include "platform/pipe_types.h"

#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class PipeOutboundQueue {
public:
    using SendFunction = std::function<PipeSendResult(int connectionId, const QString& line)>;
    // Waits up to `limit` (real time) for the connection's pipe to have room; true when it has.
    using RoomWait = std::function<bool(int connectionId, std::chrono::milliseconds limit)>;

    static constexpr int kMaxRetries = 400;
    // The longest the thread sleeps while lines wait for their retry.
    static constexpr std::chrono::milliseconds kRetryStep{5};

    // The delay before retry number `attempts` (1 = after the first failure): 10 ms shifted left by
    // attempts / 8 (at most 6 places), at most 500 ms.
    static std::chrono::milliseconds retryDelay(int attempts);
    // A send failure that means "try again later": the text holds "413" or "would block".
    static bool isWouldBlockError(const QString& errorText);

    // Starts the sender thread. Without `waitForRoom`, retries wait out their delays on the
    // program's clock.
    explicit PipeOutboundQueue(SendFunction send, RoomWait waitForRoom = {});
    // Stops the thread; lines still queued are dropped.
    ~PipeOutboundQueue();
    PipeOutboundQueue(const PipeOutboundQueue&) = delete;
    PipeOutboundQueue& operator=(const PipeOutboundQueue&) = delete;

    void enqueue(int connectionId, const QString& line);
    // Lines still waiting (being sent or for a retry). Any thread.
    std::size_t pending() const;

private:
    struct Item {
        int connectionId = 0;
        QString data;
        int attempts = 0;
        IClock::TimePoint nextTry{};
    };

    void loop();
    // Moves every line that may go now into batch (counted in flight); false when none may.
    bool takeDue(std::vector<Item>& batch);
    // Sends the batch in order; refused lines go back to the queue for their retry.
    void sendBatch(std::vector<Item>& batch);
    // Sleeps until a line is queued or the queue stops, or while lines wait for their retry,
    // until the first of them is due (at most kRetryStep).
    void awaitWork();
    // The line again, due for its retry, when the pipe was full; nothing when it went or was dropped.
    std::optional<Item> sendOne(Item item);

    // The first line of that connection goes at its next pass.
    void makeDue(int connectionId);

    SendFunction FSend;
    RoomWait FWaitForRoom;
    mutable std::mutex FLock;
    std::condition_variable FWake;
    std::deque<Item> FItems;
    bool FSignalled = false;
    std::size_t FInFlight = 0;  // taken by the sender thread and not yet sent, re-queued or dropped
    std::atomic<bool> FStopping{false};
    std::thread FThread;
};
