#pragma once
// The watchdog of one viewer's session: once a second it asks the session to act on the
// connection's status (ControlConnectionStatus), until the session closes, the answer says to
// end, or it is stopped. A second is made of 20 ms looks at the session's closing flag, on the
// replaceable clock, so that a closing viewer is left at once and tests move time by hand.
//
// The session owns its watchdog and outlives it: the destructor stops the loop and waits until it
// has left its current tick, so no tick ever runs on a session being released.

#include <atomic>
#include <thread>

class ViewerSession;

class TTHControlConnection {
public:
    // Starts the thread at once.
    explicit TTHControlConnection(ViewerSession& Session);
    ~TTHControlConnection();
    TTHControlConnection(const TTHControlConnection&) = delete;
    TTHControlConnection& operator=(const TTHControlConnection&) = delete;

    // Asks the loop to end; stays in force. Any thread.
    void StopExecution() { _Stop = true; }
    // The loop has ended (its thread may still be finishing).
    bool Finished() const { return FFinished; }
    // The calling thread is the watchdog's own.
    bool IsOwnThread() const { return std::this_thread::get_id() == FThread.get_id(); }

private:
    void Execute();
    bool WaitOneTick();

    ViewerSession& FSession;
    std::atomic<bool> _Stop{false};
    std::atomic<bool> FFinished{false};
    std::thread FThread;  // last: starts once the fields above are made
};
