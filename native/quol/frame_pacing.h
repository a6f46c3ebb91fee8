#pragma once
// When a capture may hand on its next frame, so that frames come at most at the source's rate on
// average. Frames have slots a period apart, and a frame may go up to a quarter period before
// its slot. A change a little early for its slot (a video of the same rate, its frames drawn a
// millisecond sooner or later) goes at once: held to the slot, each capture would move the next
// slot a little later, and the lag would build up frame by frame to a whole period. A frame up
// to a quarter period late keeps the slots where they are, for the same reason; a slot left
// further behind (a pause, a slow frame) moves to the frame, so no more than a quarter frame's
// credit builds up; and no two frames come less than three quarters of a period apart.

#include <chrono>

namespace quol {

class FramePacing {
public:
    using Clock = std::chrono::steady_clock;

    // A frame went, its look begun at `lookedAt`: the earliest moment for the next one.
    Clock::time_point framed(Clock::time_point lookedAt, std::chrono::microseconds period);
    // The earliest moment for the next frame.
    Clock::time_point earliest() const { return FEarliest; }

private:
    Clock::time_point FSlot{};  // the next frame's slot
    Clock::time_point FEarliest{};
};

}  // namespace quol
