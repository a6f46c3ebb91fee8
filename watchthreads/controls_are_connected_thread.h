#pragma once
// TTHControlsAreConnected: the host's liveness watch over its controllers. Every round of 5 s it
// walks a snapshot of the registry, from the last controller to the first; a controller newer than
// 40703003 that has been silent for more than 5 whole seconds gets a contact probe per round, at
// most four, and its call is closed in the round after the fourth, so a silent controller goes
// about 26 to 31 s after its last sign of life. Older controllers cannot answer the probe and are
// left alone. The main window's peer-event handler refreshes the last contact and clears the
// counter whenever a controller speaks.

#include "desktopcontrol/control_pc.h"
#include "foundation/awaitable_flag.h"

#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

class TZRTCDesktopControl;

// What the watch needs of the session component.
struct ControlsWatchTarget {
    std::function<std::vector<IControlPCPtr>()> snapshot;      // the registry's ToArray
    std::function<void(const QString& id)> sendContact;        // SendContactToControl
    std::function<void(const QString& id)> closeCall;          // ReqCloseCall
};

// The session component itself, held weakly: once it is gone the rounds find no controller.
ControlsWatchTarget DesktopControlWatchTarget(const std::weak_ptr<TZRTCDesktopControl>& desktopControl);

class TTHControlsAreConnected {
public:
    static constexpr int32_t kOldestProbedVersion = 40703004;
    static constexpr int32_t kProbesBeforeClose = 4;
    static constexpr int64_t kSilentSeconds = 5;
    static constexpr std::chrono::milliseconds kRound{5000};

    // Starts at once unless Suspended; a suspended watch never runs.
    explicit TTHControlsAreConnected(ControlsWatchTarget target, bool Suspended = false);
    // Stop, then joins: at most one step of the wait, or the round under way.
    ~TTHControlsAreConnected();
    TTHControlsAreConnected(const TTHControlsAreConnected&) = delete;
    TTHControlsAreConnected& operator=(const TTHControlsAreConnected&) = delete;

    // Ends the thread at the next step of its wait. Any thread.
    void Stop();
    // Waits for the thread's end; false when it is still running after `limit`. Any thread but its
    // own, several at once included: the first to see the end joins, the others find it joined.
    bool Join(std::chrono::milliseconds limit);
    // The watch's thread; a default id once it has been joined. Any thread.
    std::thread::id ThreadId() const;
    int RoundsDone() const { return FRounds.load(); }

private:
    void Execute(const std::stop_token& stop);
    void Round();
    void Watch(const IControlPCPtr& control);

    const ControlsWatchTarget FTarget;
    std::atomic<bool> _terminate{false};
    std::atomic<int> FRounds{0};
    AwaitableFlag FEnded;
    mutable std::mutex FJoinLock;  // guards the join of FThread and the reading of its id
    // One of the main window's background watches, a thread on its own period that the window
    // starts at its start and stops at its end.
    // Last: it starts once every other member exists, and is joined before they go.
    std::jthread FThread;
};
