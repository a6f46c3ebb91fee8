#pragma once
// The viewer's input on its way to the host. The widget posts each event's bytes and returns at
// once; the queue's own sequenced executor hands them on, one job per event in the order posted,
// to the send it was given (the session's guarded send, which retries on the program's clock
// while the channel is not ready and gives up when the connection is gone). The window never
// waits for the peer, and a send that waits holds back only this queue.

#include "platform/sequenced_executor.h"

#include <QByteArray>
#include <QString>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>

class TViewerInputQueue {
public:
    // True when the peer took the bytes. Runs on the queue's executor, one call at a time.
    using TSend = std::function<bool(const QByteArray& Pack)>;
    using TLog = std::function<void(const QString& Line)>;

    // Events that may wait at once: a host that takes nothing for seconds is not handed a backlog
    // of stale pointer moves afterwards, and a stalled channel cannot grow the viewer's memory.
    static constexpr std::size_t kPendingLimit = 1024;

    TViewerInputQueue(TSend Send, TLog Log);
    // Closes the executor once its current send returns; events still waiting are dropped, and no
    // send starts after.
    ~TViewerInputQueue() = default;
    TViewerInputQueue(const TViewerInputQueue&) = delete;
    TViewerInputQueue& operator=(const TViewerInputQueue&) = delete;

    // Queues the event; false (logged once per run of refusals) when kPendingLimit wait already.
    // Any thread.
    bool Post(QByteArray Pack);
    // Waits until every event posted before the call has been handed to the send (taken or given
    // up); false when Within passed first. Any thread but the queue's executor.
    bool Flush(std::chrono::milliseconds Within);

private:
    // One event's job on the executor.
    void Send(const QByteArray& Pack);

    const TSend FSend;
    const TLog FLog;
    std::mutex FLock;  // guards FWaiting, FBusy and FRefusing
    std::condition_variable FChanged;  // FWaiting or FBusy changed
    std::size_t FWaiting = 0;          // posted, their jobs not yet started
    bool FBusy = false;                // a job is in its send
    bool FRefusing = false;            // the last Post was refused (its log line written)
    bool FFailing = false;             // the last send failed (its log line written); the executor's only
    SequencedExecutor FSends{QStringLiteral("TViewerInputQueue")};  // last: closed before the members its jobs read go
};
