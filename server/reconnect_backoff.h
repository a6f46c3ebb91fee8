#pragma once
// How long the signalling link waits between reconnection tries, and when a try is skipped.
// After a loss the interval follows the age of the last activity (the last relayed peer message
// or session peer event): the more recently the computer was in a session, the sooner it comes
// back. From the third counted try on, a short interval becomes at least 60 s, so that a service
// that stays away is not hammered; the count runs across losses until an authorised login resets
// it. A try due while the computer is offline is skipped and not counted.
// A plain value: its owner (the link's thread) confines it.

#include "foundation/custom_types.h"

#include <cstdint>

class ReconnectBackoff {
public:
    static constexpr int32_t kStartIntervalSeconds = 3;
    static constexpr int32_t kFloorSeconds = 60;
    // The age assumed when no activity was ever recorded.
    static constexpr int64_t kAgeWithoutActivity = 60;

    // Interval 3 s, count 0.
    void reset();
    // The interval after a loss, from the whole seconds between `lastActivity` (0: never) and `now`.
    int32_t setFromLastActivity(TDateTime lastActivity, TDateTime now);
    // Before a try: false (skip, nothing counted) when offline; otherwise counts the try and
    // applies the 60-s floor on every third count.
    bool beforeTry(bool online);

    int32_t intervalSeconds() const { return FInterval; }
    int32_t attempts() const { return FAttempts; }

    // The interval for an activity age of `elapsedSeconds`.
    static int32_t intervalForAge(int64_t elapsedSeconds);
    static int64_t ageSeconds(TDateTime lastActivity, TDateTime now);

private:
    int32_t FInterval = kStartIntervalSeconds;
    int32_t FAttempts = 0;
};
