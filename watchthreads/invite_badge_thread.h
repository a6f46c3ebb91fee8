#pragma once
// TTHShowUpdateBellButtonBadge: keeps the count of unviewed session invitations on the main
// window's bell button. Counts every 20 ms until the first count, then every 10 s, and only while
// an X display can be opened; a stored invitation (invite_badge_request.h) brings the next count
// forward to the next 20-ms step.

#include "mainform/main_form_lifetime.h"
#include "mainform/status_role.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <stop_token>
#include <thread>

struct InviteBadgeParts {
    MainFormHandle<IStatusRole> window;
    // Whether an interactive desktop is there; empty: GF_IsGuiActive (the session's X display).
    std::function<bool()> guiActive;
};

class TTHShowUpdateBellButtonBadge {
public:
    static constexpr std::chrono::milliseconds kStep{20};
    static constexpr std::chrono::milliseconds kRefresh{10000};

    explicit TTHShowUpdateBellButtonBadge(InviteBadgeParts parts);
    ~TTHShowUpdateBellButtonBadge();
    TTHShowUpdateBellButtonBadge(const TTHShowUpdateBellButtonBadge&) = delete;
    TTHShowUpdateBellButtonBadge& operator=(const TTHShowUpdateBellButtonBadge&) = delete;

    void Stop();
    bool isTerminated() const { return FStopped.load(); }
    // Steps begun so far (each a 20-ms wait whose deadline is fixed).
    int StepsStarted() const { return FSteps.load(); }

private:
    void Execute(const std::stop_token& stop);
    void Count(class ThreadUserDatabase& database);

    const InviteBadgeParts FParts;
    std::atomic<bool> FStopped{false};
    std::atomic<int> FSteps{0};
    std::chrono::milliseconds sleepSecs{0};  // touched by the thread only
    // One of the main window's background watches, each a thread on its own period that the
    // window starts and stops; this one also keeps its own user-database connection.
    std::jthread FThread;  // last: joined before the members above go
};
