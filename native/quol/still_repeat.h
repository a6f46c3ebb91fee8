#pragma once
// When a still screen sends its last frame again. A frame that went out just before the link
// lost it, or a picture the encoder had to squeeze into a small budget, is put right by sending
// the same frame again: a repeat soon after a change does that. A screen left alone keeps
// repeating at a steady, slow pace: a receiver that hears nothing for a few seconds takes the
// stream for broken (a standard engine asks for a key frame after about three seconds, a big
// frame on a desktop; our own viewer counts the frames of each second to tell a frozen picture),
// while the same frame encoded again is almost all skipped blocks, a few bytes on the wire. So
// the waits double after each change from the first up to the longest, and stay there.

#include <chrono>

namespace quol {

class StillRepeat {
public:
    using Clock = std::chrono::steady_clock;

    // `longest` below `first` counts as `first`.
    StillRepeat(std::chrono::milliseconds first, std::chrono::milliseconds longest);

    // A new picture went out at `now`: the first repeat follows after the first wait.
    void changed(Clock::time_point now);
    // Whether the last frame is to go again at `now`; a repeat it allows moves the next one
    // further away (up to the longest wait).
    bool due(Clock::time_point now);
    // When the next repeat is due.
    Clock::time_point nextDue() const { return FLast + FWait; }

private:
    const std::chrono::milliseconds FFirst;
    const std::chrono::milliseconds FLongest;
    std::chrono::milliseconds FWait;
    Clock::time_point FLast;
};

}  // namespace quol
