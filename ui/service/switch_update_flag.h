#pragma once
// The switch-update flag: set while code, not the user, changes a switch of the main window, so
// that the switches' change handlers that act at once ignore that change. Main thread.

#include <atomic>

extern std::atomic<bool> GV_SwitchUpdate;

// Sets the flag for its lifetime (and puts back what it was).
class SwitchUpdateScope {
public:
    SwitchUpdateScope() : FWas(GV_SwitchUpdate.exchange(true)) {}
    ~SwitchUpdateScope() { GV_SwitchUpdate = FWas; }
    SwitchUpdateScope(const SwitchUpdateScope&) = delete;
    SwitchUpdateScope& operator=(const SwitchUpdateScope&) = delete;

private:
    bool FWas;
};
