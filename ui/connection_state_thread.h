#pragma once
// The status thread (TTHUdateLabelConnectionState): every 100 ms, once the user's folders and
// databases are ready, it shows a new state of the signalling link (UpdateState) when one was
// recorded, else refreshes the label when asked to (RefreshStatusLabel), and on each change to
// Connected adds the rebranding partner's address book entry once, hands the console agent its
// values (console_agent_hand_off.h) and triggers the automatic connection a console command
// prepared. It reaches the window
// only through a handle, so a window that has gone is simply no longer refreshed.

#include "companions/console/console_agent_hand_off.h"
#include "mainform/main_form_lifetime.h"
#include "mainform/status_role.h"
#include "watchthreads/thread_user_database.h"

#include "platform/task_group.h"

#include <QString>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

class TTHUdateLabelConnectionState {
public:
    // Whether the user's folders and databases are ready; empty: GV_UserInfoSet.
    using ReadyTest = std::function<bool()>;

    // Starts at once.
    TTHUdateLabelConnectionState(MainFormHandle<IStatusRole> PrimaryForm, QString ApplicationExeName,
                                 ReadyTest Ready = {}, ConsoleAgentParts ConsoleAgent = {});
    // Stops and waits for the thread.
    ~TTHUdateLabelConnectionState();
    TTHUdateLabelConnectionState(const TTHUdateLabelConnectionState&) = delete;
    TTHUdateLabelConnectionState& operator=(const TTHUdateLabelConnectionState&) = delete;

    // The thread ends at once (or when a call to the window it is making returns). Waits for
    // nothing. Any thread.
    void Stop();
    bool IsTerminated() const { return _Stop; }

private:
    void Execute();
    bool Ready() const;
    void UpdateState();
    void RefreshStatusLabel();
    void Pause();

    std::atomic<bool> _Stop{false};
    std::mutex FPauseLock;  // taken around the stop's wake-up, so that a pause never misses it
    std::condition_variable FStopped;
    MainFormHandle<IStatusRole> _PrimaryForm;
    QString _ApplicationExeName;
    ReadyTest FReady;
    ConsoleAgentParts FConsoleAgent;
    ThreadUserDatabase _DBConn;  // the thread's own; opened on first use, closed as the thread ends
    TaskGroup FThread;  // last: the thread starts once everything it reads exists
};
