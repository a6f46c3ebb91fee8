#include "native/quol/still_repeat.h"

#include <algorithm>

namespace quol {

StillRepeat::StillRepeat(std::chrono::milliseconds first, std::chrono::milliseconds longest)
    : FFirst(first), FLongest(std::max(first, longest)), FWait(first) {}

void StillRepeat::changed(Clock::time_point now) {
    FLast = now;
    FWait = FFirst;
}

bool StillRepeat::due(Clock::time_point now) {
    if (now - FLast < FWait)
        return false;
    FLast = now;
    FWait = std::min(FWait * 2, FLongest);
    return true;
}

}  // namespace quol
