#pragma once
// TTHUpdateHistoryHostsConnectionState: while the main window asks for it, polls every 100 ms
// which hosts of the connection history are online and hands the answer ("id=state" lines) to the
// window. With no operator logged in it can only empty the window's list. One instance per load
// of the history: the window stops the previous one before it loads again. The window is held
// through a handle, so a poll never runs into a window that has gone.

#include "mainform/address_book_role.h"
#include "mainform/main_form_lifetime.h"
#include "watchthreads/history_refresh_request.h"

#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>

struct HistoryOnlineStateParts {
    MainFormHandle<IAddressBookRole> window;
    // The window's request for fresh online states: a pass runs while it is asked, and says what
    // its answer met; the window marks it met once it showed the answer.
    std::shared_ptr<HistoryRefreshRequest> refresh;
};

class TTHUpdateHistoryHostsConnectionState {
public:
    static constexpr std::chrono::milliseconds kPeriod{100};

    // Made suspended: the window sets PShl, then calls Start.
    explicit TTHUpdateHistoryHostsConnectionState(HistoryOnlineStateParts parts);
    ~TTHUpdateHistoryHostsConnectionState();
    TTHUpdateHistoryHostsConnectionState(const TTHUpdateHistoryHostsConnectionState&) = delete;
    TTHUpdateHistoryHostsConnectionState& operator=(const TTHUpdateHistoryHostsConnectionState&) = delete;

    // The history's host ids joined by "|". Any thread.
    void SetPShl(const QString& hostIds);
    void Start();
    void SetStop(bool value) { _stop = value; }
    // Set by the owner's stop and again when the thread leaves.
    bool GetStop() const { return _stop.load(); }
    int PollsDone() const { return FPolls.load(); }

private:
    void Execute(const std::stop_token& stop);
    void Poll(const QString& hostIds);
    QString PShl() const;

    const HistoryOnlineStateParts FParts;
    std::atomic<bool> _stop{false};
    std::atomic<int> FPolls{0};
    mutable std::mutex FPShlLock;  // guards _pshl
    QString _pshl;
    // One of the main window's background watches: a thread per load of the history, which the
    // window stops before the next load; its polls block in web calls.
    std::jthread FThread;  // last: joined before the members above go
};
