#pragma once
// The queue of lines for the companion programs and the thread that sends them: callers never
// wait on a pipe. A client whose pipe is full ("would block") gets the line again later, with a
// growing delay, and is dropped after kMaxRetries; meanwhile its later lines wait behind it so a
// client always reads its lines in the order they were queued, while other clients go on
// receiving. Times come from the program's replaceable clock.
//
// Two tasks of the queue's own do the work. The sender sleeps until it is woken: by the producer,
// the moment a line is queued, or by the room watcher, the moment a line that waits for its retry
// may go; it never waits on a pipe, so lines for other connections never wait for a full one.
// The room watcher sleeps while no line waits for a retry; otherwise it waits on the pipe that
// holds the retry due first, until the companion has read (that line then goes without waiting
// out its delay) or the delay is over. The delays and the limit of retries stay what they are for
// a pipe that stays full.
//
// Threads: enqueue from any thread; the send and the room wait run on the queue's own tasks only.

#include "platform/clock.h"
#include "platform/pipe_types.h"
#include "platform/task_group.h"

#include <QString>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <unordered_map>
#include <vector>

class PipeOutboundQueue {
public:
    using SendFunction = std::function<PipeSendResult(int connectionId, const QString& line)>;
    // Waits up to `limit` (real time) for the connection's pipe to have room; true when it has.
    using RoomWait = std::function<bool(int connectionId, std::chrono::milliseconds limit)>;

    static constexpr int kMaxRetries = 400;

    // The delay before retry number `attempts` (1 = after the first failure): 10 ms shifted left by
    // attempts / 8 (at most 6 places), at most 500 ms.
    static std::chrono::milliseconds retryDelay(int attempts);
    // A send failure that means "try again later": the text holds "413" or "would block".
    static bool isWouldBlockError(const QString& errorText);

    // Starts the tasks. Without `waitForRoom`, retries wait out their delays on the program's clock.
    explicit PipeOutboundQueue(SendFunction send, RoomWait waitForRoom = {});
    // Stops the tasks once a send in progress returns; lines still queued are dropped.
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

    struct Retry {
        int connectionId = 0;
        IClock::TimePoint due{};
    };
    // The waits are bounded so that a retry falling due earlier than the one watched, and the
    // end, are seen within this much time even while the watched pipe stays full.
    static constexpr std::chrono::milliseconds kRoomWaitStep{20};

    void sendLines(std::stop_token stop);
    // Moves every line that may go now into batch (counted in flight): all the lines of each
    // connection whose first line is due. False when none may go.
    bool takeDue(std::vector<Item>& batch);
    // Sends the batch in order; refused lines go back to the queue for their retry.
    void sendBatch(std::vector<Item>& batch, const std::stop_token& stop);
    // The line again, due for its retry, when the pipe was full; nothing when it went or was dropped.
    std::optional<Item> sendOne(Item item);

    void watchRetries(std::stop_token stop);
    // The retry that falls due first among the lines waiting for one, including one already due
    // that the sender has not been woken for; nothing when none waits. Under FLock.
    std::optional<Retry> firstRetry(IClock::TimePoint now) const;
    // Waits until the companion has made room for the retry or its delay is over, then wakes the
    // sender; returns early when another line began to wait for its retry, or on the stop.
    void awaitRetry(const Retry& retry, const std::stop_token& stop);
    // Wakes a task that waits on `wake`, a stop included.
    void wakeUnderLock(std::condition_variable& wake);
    // Wakes the sender; the first line of the connection that has room goes at its next pass.
    void wakeSender(std::optional<int> roomFor);

    SendFunction FSend;
    RoomWait FWaitForRoom;
    mutable std::mutex FLock;  // guards FLines, FQueued, FInFlight, FSenderWoken and FRetriesChanged
    // Plain condition variables: a producer's notification wakes the sender without a second
    // lock for it to take, which is most of what a line's hand-over costs.
    std::condition_variable FSenderWake;
    std::condition_variable FWatcherWake;
    // Each connection's lines in their order; only the first may wait for a retry, the others
    // wait behind it. A connection without lines has no entry.
    std::unordered_map<int, std::deque<Item>> FLines;
    std::size_t FQueued = 0;       // lines in FLines
    std::size_t FInFlight = 0;     // taken by the sender and not yet sent, re-queued or dropped
    bool FSenderWoken = false;     // a line may go that the sender has not looked at
    bool FRetriesChanged = false;  // a line began to wait for its retry since the watcher looked
    TaskGroup FTasks;              // last: the tasks start once the members exist and end before they go
};
