#pragma once
// The watchdog of one viewer: once a second it asks the viewer to act on its connection status
// (ControlConnectionStatus), until the viewer closes, the answer says to end, or it is stopped.
// A second is made of 20 ms looks at the viewer's closing flag, on the replaceable clock, so that
// a closing viewer is left at once and tests move time by hand.
//
// The viewer owns its watchdog and outlives it: the destructor stops the loop and waits until it
// has left its current tick, so no tick ever runs on a viewer being released.

#include <atomic>
#include <thread>

class IWinViewer;

class TTHControlConnection {
public:
    // Starts the thread at once.
    explicit TTHControlConnection(IWinViewer* WinView);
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

    IWinViewer* _WinView;
    std::atomic<bool> _Stop{false};
    std::atomic<bool> FFinished{false};
    std::thread FThread;  // last: starts once the fields above are made
};
