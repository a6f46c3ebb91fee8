#include "server/reconnect_backoff.h"

#include <cmath>
#include <cstdlib>

void ReconnectBackoff::reset() {
    FInterval = kStartIntervalSeconds;
    FAttempts = 0;
}

int64_t ReconnectBackoff::ageSeconds(TDateTime lastActivity, TDateTime now) {
    if (lastActivity == 0)
        return kAgeWithoutActivity;
    // Whole seconds either way: a clock set back must not make the age negative.
    return std::llround(std::floor(std::fabs(now - lastActivity) * 86400.0 + 1e-6));
}

int32_t ReconnectBackoff::intervalForAge(int64_t elapsedSeconds) {
    if (elapsedSeconds <= 30)
        return 3;
    if (elapsedSeconds <= 86400)
        return 10;
    if (elapsedSeconds <= 604800)
        return 20;
    return 30;
}

int32_t ReconnectBackoff::setFromLastActivity(TDateTime lastActivity, TDateTime now) {
    FInterval = intervalForAge(ageSeconds(lastActivity, now));
    return FInterval;
}

bool ReconnectBackoff::beforeTry(bool online) {
    if (!online)
        return false;
    ++FAttempts;
    if (FInterval < kFloorSeconds && FAttempts % 3 == 0)
        FInterval = FInterval * 2 > kFloorSeconds ? FInterval * 2 : kFloorSeconds;
    return true;
}
