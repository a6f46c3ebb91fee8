#pragma once
// The watchdog of one viewer's session: once a second it asks the session to act on the
// connection's status (ControlConnectionStatus), until the session closes, the answer says to
// end, or it is stopped. Each second is a timer on the replaceable clock, so tests move time by
// hand; a closing session lets its watchdog go, which drops the timer at once.
//
// The session owns its watchdog and outlives it: the destructor stops the ticks and waits until
// the one under way has ended, so no tick ever runs on a session being released. Destroyed from
// its own tick (the session let it go there), that tick touches nothing of the watchdog after.

#include "platform/sequenced_executor.h"

#include <atomic>
#include <memory>

class ViewerSession;

class TTHControlConnection {
public:
    // Starts at once; the first tick comes a second later.
    explicit TTHControlConnection(ViewerSession& Session);
    ~TTHControlConnection();
    TTHControlConnection(const TTHControlConnection&) = delete;
    TTHControlConnection& operator=(const TTHControlConnection&) = delete;

    // Asks the ticks to end; stays in force. Any thread.
    void StopExecution() { FState->Stop = true; }
    // The ticks have ended.
    bool Finished() const { return FState->Finished; }
    // The calling code is one of the watchdog's own ticks.
    bool IsOwnThread() const { return FTicks.onThisThread(); }

private:
    // What a tick touches once the session's answer is in: the watchdog itself may be gone then.
    struct TState {
        explicit TState(ViewerSession& Session) : Session(Session) {}
        ViewerSession& Session;
        std::atomic<bool> Stop{false};
        std::atomic<bool> Finished{false};
    };
    void Tick(const std::shared_ptr<TState>& State);
    void PostTick();
    static void Finish(TState& State);

    const std::shared_ptr<TState> FState;
    SequencedExecutor FTicks{QStringLiteral("TTHControlConnection")};  // last: starts once FState exists
};
