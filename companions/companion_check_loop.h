#pragma once
// The loop both companion threads run: a check every `interval` of the program's clock, looked at
// every 20 ms, and only while an interactive display exists. Without one, the first check stays
// due and the display is tested again at the next step. The loop ends within one step of stop().

#include <atomic>
#include <chrono>
#include <functional>

struct CompanionCheckLoop {
    std::chrono::milliseconds interval;
    // GF_IsGuiActive unless a test replaces it.
    std::function<bool()> guiActive;
    std::function<void()> check;

    // Runs until `stopFlag` is set. The calling thread.
    void run(const std::atomic<bool>& stopFlag) const;
};
