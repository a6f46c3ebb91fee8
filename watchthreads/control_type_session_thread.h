#pragma once
// TTHControlTypeSession: in multi-user mode, restarts the program when the session it started in
// (a local one) becomes a remote session, so that the new instance starts with the remote
// session's settings. Checked every 2 s. Started inside a remote session the watch is made but
// never runs: that instance already has the remote settings.

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <stop_token>
#include <thread>

struct ControlTypeSessionParts {
    std::function<bool()> isRemoteSession;  // the platform's remote-session test (IsRemoteSession)
    std::function<void()> restart;          // restarts the program through the main window
    std::function<bool()> closingAllTasks;  // the window is closing its tasks; may be empty
};

class TTHControlTypeSession {
public:
    static constexpr std::chrono::milliseconds kPeriod{2000};

    // The watch of a multi-user program: null in single-user mode; suspended for good when the
    // program starts inside a remote session.
    static std::unique_ptr<TTHControlTypeSession> CreateForProgram(bool multiUser, ControlTypeSessionParts parts);

    TTHControlTypeSession(ControlTypeSessionParts parts, bool Suspended);
    // Stops and joins: at most one step of the wait, or the restart under way.
    ~TTHControlTypeSession();
    TTHControlTypeSession(const TTHControlTypeSession&) = delete;
    TTHControlTypeSession& operator=(const TTHControlTypeSession&) = delete;

    void Stop();
    bool Ended() const { return FEnded.load(); }
    // Waits begun so far, for the owner's and the tests' view of progress.
    int WaitsStarted() const { return FWaits.load(); }

private:
    void Execute(const std::stop_token& stop);

    const ControlTypeSessionParts FParts;
    // The session type that counts as unchanged: the watch runs only in a local session.
    const bool _isRDP = false;
    std::atomic<int> FWaits{0};
    std::atomic<bool> FEnded{false};
    // One of the main window's background watches, each a thread on its own period that the
    // window starts at its start and stops at its end.
    std::jthread FThread;  // last: starts after the members above exist, joined before they go
};
