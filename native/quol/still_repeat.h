#pragma once
// When a still screen sends its last frame again. A frame that went out just before the link
// lost it, or a picture the encoder had to squeeze into a small budget, is put right by sending
// the same frame again: a repeat soon after a change does that. A screen left alone for long
// needs none (the peer's keep-alive runs on the data channel), so the waits between repeats
// double after each change, up to eight times the first: a still desktop costs almost nothing
// while a receiver still sees the last change again within seconds.

#include <chrono>

namespace quol {

class StillRepeat {
public:
    using Clock = std::chrono::steady_clock;

    explicit StillRepeat(std::chrono::milliseconds first);

    // A new picture went out at `now`: the first repeat follows after the first wait.
    void changed(Clock::time_point now);
    // Whether the last frame is to go again at `now`; a repeat it allows moves the next one
    // further away.
    bool due(Clock::time_point now);

private:
    const std::chrono::milliseconds FFirst;
    std::chrono::milliseconds FWait;
    Clock::time_point FLast;
};

}  // namespace quol
