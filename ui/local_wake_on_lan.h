#pragma once
// The local wake of a "|"-joined list of hardware addresses (the window's `wakeonlan`): the
// packets go out on one worker thread, a list after another, so that "wol" messages of other
// installations queue up instead of each starting a thread of its own; the end of a list given
// with messages is handed to the main thread.

#include "platform/task_group.h"
#include "transport/thread_event_queue.h"

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <mutex>

struct LocalWakeOnLanParts {
    std::function<void()> showBusy;              // main thread, before a list with messages goes out
    std::function<void(bool sent)> queryFinished;  // main thread, after it: sent = a packet went out
};

class LocalWakeOnLan {
public:
    // Lists waiting beyond this are dropped (logged): another installation cannot queue without end.
    static constexpr std::size_t kMaxWaitingLists = 16;

    // Made on the main thread, where the end handler runs.
    explicit LocalWakeOnLan(LocalWakeOnLanParts parts);
    // Asks the worker to stop after the address it is sending and waits for it; an end not yet
    // handled is dropped.
    ~LocalWakeOnLan();
    LocalWakeOnLan(const LocalWakeOnLan&) = delete;
    LocalWakeOnLan& operator=(const LocalWakeOnLan&) = delete;

    // Nothing happens for an empty list. With `showmessages` (main thread only) the busy bar is
    // shown and the end handler runs; without (any thread) the outcome is only logged.
    void wakeonlan(const QString& macaddresses, bool showmessages);

private:
    struct WaitingList {
        QStringList elements;
        bool showmessages = false;
    };
    void SendWaitingLists(std::stop_token stop);

    LocalWakeOnLanParts FParts;
    // Lives on the main thread; the end handler is queued to it (through a list of ours, so that
    // the outcome's hand-over is seen by the thread sanitizer), and dropped with it.
    ThreadEventQueue FMainThread;
    std::mutex FLock;  // guards FWaiting and FSending
    std::deque<WaitingList> FWaiting;
    bool FSending = false;
    // Last: stopped and joined first, before what its thread reaches goes.
    TaskGroup FWorker;
};
