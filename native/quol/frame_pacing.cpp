#include "native/quol/frame_pacing.h"

#include <algorithm>

namespace quol {

FramePacing::Clock::time_point FramePacing::framed(Clock::time_point lookedAt, std::chrono::microseconds period) {
    const auto early = period / 4;
    FSlot = std::max(FSlot, lookedAt - early) + period;
    FEarliest = std::max(FSlot, lookedAt + period) - early;
    return FEarliest;
}

}  // namespace quol
