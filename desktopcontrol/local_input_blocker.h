#pragma once
// The session's local input lock: whether this side's keyboard and pointer are held off, and the
// devices behind it (platform/local_input_lock.h). Where Windows keeps hooks installed and lets
// them consult the flag, X switches the local devices off and on; the flag follows what was asked.
// The screen service owns it (screen/screen_service.h), with the privacy screen it goes with.

#include <atomic>

class ILocalInputLock;

class LocalInputBlocker {
public:
    LocalInputBlocker() = default;
    LocalInputBlocker(const LocalInputBlocker&) = delete;
    LocalInputBlocker& operator=(const LocalInputBlocker&) = delete;

    // Switches the local input of the calling thread's display off and sets the flag; a failure
    // of the platform is logged there and the flag is set all the same. Any thread.
    void Lock();
    // Switches back on what Lock switched off and clears the flag. Any thread.
    void Unlock();
    // Whether the local input is held off now. Any thread.
    bool Locked() const { return FLocked.load(); }

    // Tests replace the platform lock; null restores the system one. The caller keeps ownership and
    // unlocks before giving it back. The devices are the process's display's, so the platform lock
    // is one for the process.
    static void SetPlatform(ILocalInputLock* Lock);

private:
    std::atomic<bool> FLocked{false};
};
