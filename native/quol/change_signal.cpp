#include "native/quol/change_signal.h"

namespace quol {

void ChangeSignal::raise() {
    {
        std::lock_guard guard(FLock);
        ++FGeneration;
    }
    FRaised.notify_all();
}

std::uint64_t ChangeSignal::generation() const {
    std::lock_guard guard(FLock);
    return FGeneration;
}

bool ChangeSignal::waitPast(std::uint64_t seen, TimePoint deadline) {
    std::unique_lock lock(FLock);
    return FRaised.wait_until(lock, deadline, [&] { return FGeneration != seen; });
}

}  // namespace quol
