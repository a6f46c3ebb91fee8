#include "desktopcontrol/local_input_blocker.h"

#include "platform/desktop_attachment.h"
#include "platform/local_input_lock.h"

#include <memory>
#include <mutex>

namespace {

struct BlockerState {
    std::mutex Lock;  // guards both, and serialises the platform calls
    std::unique_ptr<ILocalInputLock> System;
    ILocalInputLock* Replaced = nullptr;

    ILocalInputLock& Platform() {
        if (Replaced)
            return *Replaced;
        if (!System)
            System = ILocalInputLock::create();
        return *System;
    }
};

BlockerState& State() {
    // Never destroyed before the last caller: the system lock's own destructor unlocks at exit.
    static BlockerState state;
    return state;
}

}  // namespace

void LocalInputBlocker::Lock() {
    BlockerState& state = State();
    std::lock_guard lock(state.Lock);
    state.Platform().lock(DesktopAttachment::ThreadDisplayName());
    FLocked.store(true);
}

void LocalInputBlocker::Unlock() {
    BlockerState& state = State();
    std::lock_guard lock(state.Lock);
    state.Platform().unlock();
    FLocked.store(false);
}

void LocalInputBlocker::SetPlatform(ILocalInputLock* Lock) {
    BlockerState& state = State();
    std::lock_guard lock(state.Lock);
    state.Replaced = Lock;
}
