#pragma once
// Starts the inbox viewer when the invitation badge asks for it, and sends it the pending
// invitations when asked; a check every 250 ms while an interactive display exists and the
// session user's folders and database are ready. A start request is served once; a viewer that
// runs is never started twice, and a list request waits until one runs.

#include "companions/companion_check_loop.h"

#include <atomic>
#include <functional>

class TTHStartInboxViewerProgramAndSincronizeInvite {
public:
    // Starts at once unless suspended (a test sets its display test first).
    explicit TTHStartInboxViewerProgramAndSincronizeInvite(bool CreateSuspended = false);
    // Stops and waits for a check under way.
    ~TTHStartInboxViewerProgramAndSincronizeInvite() = default;
    TTHStartInboxViewerProgramAndSincronizeInvite(const TTHStartInboxViewerProgramAndSincronizeInvite&) = delete;
    TTHStartInboxViewerProgramAndSincronizeInvite& operator=(const TTHStartInboxViewerProgramAndSincronizeInvite&) = delete;

    void setGuiActiveTest(std::function<bool()> test) { FGuiActive = std::move(test); }
    void Start() { FLoop.start(); }
    // The badge: start the viewer (when none runs) and send it the list. Any thread.
    void requestViewerAndList() {
        _callmetorefreshlist = true;
        _allowStartInboxViewer = true;
    }
    // No check starts after this; waits for nothing. Any thread.
    void Stop() { FLoop.stop(); }
    bool isTerminated() const { return FLoop.stopped(); }

    std::atomic<bool> _allowStartInboxViewer{false};
    std::atomic<bool> _callmetorefreshlist{false};

private:
    void Check();

    std::function<bool()> FGuiActive;
    CompanionCheckLoop FLoop;  // last: its checks read the members above
};
