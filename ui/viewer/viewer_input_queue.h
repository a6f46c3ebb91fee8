#pragma once
// The viewer's input on its way to the host. The widget posts each event's bytes and returns at
// once; one worker of this object hands them on, in the order posted, to the send it was given
// (the session's guarded send, which retries on the program's clock while the channel is not
// ready and gives up when the connection is gone). The window never waits for the peer.

#include <QByteArray>
#include <QString>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>

class TViewerInputQueue {
public:
    // True when the peer took the bytes. Runs on the worker, one call at a time.
    using TSend = std::function<bool(const QByteArray& Pack)>;
    using TLog = std::function<void(const QString& Line)>;

    // Events that may wait at once: a host that takes nothing for seconds is not handed a backlog
    // of stale pointer moves afterwards, and a stalled channel cannot grow the viewer's memory.
    static constexpr std::size_t kPendingLimit = 1024;

    TViewerInputQueue(TSend Send, TLog Log);
    // Stops the worker once its current send returns; events still waiting are dropped.
    ~TViewerInputQueue();
    TViewerInputQueue(const TViewerInputQueue&) = delete;
    TViewerInputQueue& operator=(const TViewerInputQueue&) = delete;

    // Queues the event; false (logged once per run of refusals) when kPendingLimit wait already.
    // Any thread.
    bool Post(QByteArray Pack);
    // Waits until every event posted before the call has been handed to the send (taken or given
    // up); false when Within passed first. Any thread but the worker.
    bool Flush(std::chrono::milliseconds Within);

private:
    void Run(std::stop_token Stop);

    const TSend FSend;
    const TLog FLog;
    std::mutex FLock;  // guards FPending, FBusy and FRefusing
    std::condition_variable_any FChanged;
    std::deque<QByteArray> FPending;
    bool FBusy = false;      // the worker is in a send
    bool FRefusing = false;  // the last Post was refused (its log line written)
    bool FFailing = false;   // the worker's last send failed (its log line written); worker only
    std::jthread FWorker;    // last: starts after the members it reads, stops before they go
};
