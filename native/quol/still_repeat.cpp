#include "native/quol/still_repeat.h"

#include <algorithm>

namespace quol {
namespace {

constexpr int LongestWaitInFirstWaits = 8;

}  // namespace

StillRepeat::StillRepeat(std::chrono::milliseconds first) : FFirst(first), FWait(first) {}

void StillRepeat::changed(Clock::time_point now) {
    FLast = now;
    FWait = FFirst;
}

bool StillRepeat::due(Clock::time_point now) {
    if (now - FLast < FWait)
        return false;
    FLast = now;
    FWait = std::min(FWait * 2, FFirst * LongestWaitInFirstWaits);
    return true;
}

}  // namespace quol
