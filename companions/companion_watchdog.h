#pragma once
// Keeps the pipe bridge, and unless told otherwise the file viewer and the chat, running while an
// interactive display exists: every second a companion whose process is gone (an ended child is
// reaped by the test, so it never lingers as a zombie counted as running) is started again and
// its new id kept. Starts run on the watchdog's own executor.

#include "companions/companion_check_loop.h"

#include <functional>

class TTHControlIfModulesIsActive {
public:
    // Made suspended: set what to watch, then Start().
    TTHControlIfModulesIsActive();
    // Stops and waits for a check under way.
    ~TTHControlIfModulesIsActive() = default;
    TTHControlIfModulesIsActive(const TTHControlIfModulesIsActive&) = delete;
    TTHControlIfModulesIsActive& operator=(const TTHControlIfModulesIsActive&) = delete;

    // False: only the pipe bridge is watched (the file viewer is run by hand). Before Start().
    void setControlFileViewer(bool on) { _controlFileViewer = on; }
    // Replaces the interactive-display test (GF_IsGuiActive). Before Start().
    void setGuiActiveTest(std::function<bool()> test) { FGuiActive = std::move(test); }
    void Start() { FLoop.start(); }
    // No check starts after this; waits for nothing. Any thread.
    void Stop() { FLoop.stop(); }

private:
    void Check();

    bool _controlFileViewer = true;
    std::function<bool()> FGuiActive;
    CompanionCheckLoop FLoop;  // last: its checks read the two above
};
