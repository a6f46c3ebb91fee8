#include "mainform/main_form_lifetime.h"

bool MainFormLifetime::enter() {
    std::lock_guard lock(FLock);
    if (!FAlive)
        return false;
    ++FCallsInProgress[std::this_thread::get_id()];
    return true;
}

void MainFormLifetime::leave() {
    {
        std::lock_guard lock(FLock);
        const auto found = FCallsInProgress.find(std::this_thread::get_id());
        if (found != FCallsInProgress.end() && --found->second == 0)
            FCallsInProgress.erase(found);
    }
    FLeft.notify_all();
}

void MainFormLifetime::end() {
    std::unique_lock lock(FLock);
    FAlive = false;
    const std::thread::id self = std::this_thread::get_id();
    FLeft.wait(lock, [&] {
        for (const auto& [thread, count] : FCallsInProgress)
            if (thread != self && count > 0)
                return false;
        return true;
    });
}

bool MainFormLifetime::alive() const {
    std::lock_guard lock(FLock);
    return FAlive;
}
