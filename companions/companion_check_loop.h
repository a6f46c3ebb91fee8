#pragma once
// The checks both companion threads make: one every `interval` of the program's clock, and only
// while an interactive display exists. Without one, the check stays due and the display is tested
// again 20 ms later. Each check is a timer of a sequenced executor of the loop's own, so a stop
// ends the waits at once and a test's clock moves them on.

#include "platform/sequenced_executor.h"

#include <QString>
#include <atomic>
#include <chrono>
#include <functional>

class CompanionCheckLoop {
public:
    struct Parts {
        std::chrono::milliseconds interval;
        // GF_IsGuiActive unless a test replaces it.
        std::function<bool()> guiActive;
        std::function<void()> check;
        // Logged once as the loop begins and once as it ends.
        QString beginLine, endLine;
        bool beginForced = false;
    };

    // Nothing runs before start(). Name names the executor in the lines of a check that threw.
    CompanionCheckLoop(QString Name, Parts Loop);
    // stop(), then waits for a check under way.
    ~CompanionCheckLoop();
    CompanionCheckLoop(const CompanionCheckLoop&) = delete;
    CompanionCheckLoop& operator=(const CompanionCheckLoop&) = delete;

    // The first check is due at once. Once; a second call and a call after stop() do nothing.
    void start();
    // No check starts after this; one under way finishes on its own. Waits for nothing. Any thread.
    void stop();
    bool stopped() const { return FStopped; }

private:
    void tick();
    void end();

    const Parts FLoop;
    std::atomic<bool> FStarted{false};
    std::atomic<bool> FStopped{false};
    std::atomic<bool> FEnded{false};
    SequencedExecutor FChecks;  // last: its jobs read the members above, and it is closed before they go
};
