#pragma once
// The watchdog of one viewer's session: once a second it asks the session to act on the
// connection's status (ControlConnectionStatus), until the session closes, the answer says to
// end, or it is released. Each second is a timer on the session's executor, whose clock tests
// replace and move by hand.
//
// Made, used and released only on that executor, so nothing of it is shared with another thread.
// A tick not yet due when the watchdog goes finds it stopped and does nothing; the session owns
// the executor and closes it before anything a tick reads goes.

#include <memory>

class SequencedExecutor;
class ViewerSession;

class TTHControlConnection {
public:
    // Starts at once; the first tick comes a second later. On Executor.
    TTHControlConnection(ViewerSession& Session, SequencedExecutor& Executor);
    // Stops the ticks; the exit is logged unless they had ended already. On the executor, a tick
    // of this watchdog included.
    ~TTHControlConnection();
    TTHControlConnection(const TTHControlConnection&) = delete;
    TTHControlConnection& operator=(const TTHControlConnection&) = delete;

    // The ticks have ended (the session closed, or the answer said to end).
    bool Finished() const { return FState->Finished; }

private:
    // What a pending tick holds: the watchdog itself may be gone when it falls due.
    struct TState {
        TState(ViewerSession& Session, SequencedExecutor& Executor) : Session(Session), Executor(Executor) {}
        ViewerSession& Session;
        SequencedExecutor& Executor;
        bool Stop = false;
        bool Finished = false;
    };
    static void PostTick(const std::shared_ptr<TState>& State);
    static void Tick(const std::shared_ptr<TState>& State);
    static void Finish(TState& State);

    const std::shared_ptr<TState> FState;
};
