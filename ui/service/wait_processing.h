#pragma once
// Waiting on the main thread while its events run (GF_WaitProcessingMessages): the window stays
// responsive and pipe events queued to it are delivered. Counted on the program's clock.

#include "platform/clock.h"

#include <QCoreApplication>
#include <chrono>

inline void WaitProcessingMessages(std::chrono::milliseconds Duration, std::chrono::milliseconds Step = std::chrono::milliseconds(50)) {
    const IClock::TimePoint end = Clock::now() + Duration;
    while (Clock::now() < end) {
        QCoreApplication::processEvents();
        Clock::sleepFor(Step);
    }
}
