#include "foundation/awaitable_flag.h"

void AwaitableFlag::Set(bool Value) {
    {
        std::lock_guard guard(FLock);
        FValue = Value;
    }
    FChanged.notify_all();
}

bool AwaitableFlag::Get() const {
    std::lock_guard guard(FLock);
    return FValue;
}

bool AwaitableFlag::WaitFor(bool Value, std::chrono::milliseconds Limit) const {
    std::unique_lock lock(FLock);
    return FChanged.wait_for(lock, Limit, [&] { return FValue == Value; });
}
