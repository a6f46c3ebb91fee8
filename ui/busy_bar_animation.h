#pragma once
// The frames of the busy bar: on a strip `width` wide the bar's right end runs out to the end,
// then its left end follows it; both return to 0 and it starts again. After 500 frames the whole
// animation restarts from 0. A plain value; its owner confines it.

#include <cstdint>

class BusyBarAnimation {
public:
    static constexpr int kFramesPerRound = 500;
    static constexpr int kStepsAcross = 50;

    explicit BusyBarAnimation(int width = 0) { restart(width); }

    // Back to the first frame on a strip `width` wide.
    void restart(int width);
    // Moves on by one frame.
    void advance();

    int left() const { return FLeft; }
    int right() const { return FRight; }
    int step() const { return FStep; }
    int frames() const { return FFrames; }

private:
    int FWidth = 0;
    int FStep = 1;
    int FLeft = 0;
    int FRight = 0;
    int FPhase = 0;
    int FFrames = 0;
};
