#include "ui/busy_bar_animation.h"

#include <algorithm>

void BusyBarAnimation::restart(int width) {
    FWidth = std::max(width, 0);
    // A strip narrower than 50 pixels still moves, by one pixel a frame.
    FStep = std::max(FWidth / kStepsAcross, 1);
    FLeft = 0;
    FRight = 0;
    FPhase = 0;
    FFrames = 0;
}

void BusyBarAnimation::advance() {
    if (++FFrames >= kFramesPerRound) {
        restart(FWidth);
        return;
    }
    if (FPhase == 0) {
        FRight += FStep;
        if (FRight > FWidth) {
            FRight = FWidth;
            FPhase = 1;
        }
        return;
    }
    FLeft += FStep;
    if (FLeft >= FRight) {
        FLeft = 0;
        FRight = 0;
        FPhase = 0;
    }
}
