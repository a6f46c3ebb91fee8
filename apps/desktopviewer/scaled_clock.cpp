#include "apps/desktopviewer/scaled_clock.h"

#include <QtGlobal>
#include <algorithm>
#include <thread>

ScaledClock::ScaledClock(int rate)
    : FRate(std::max(1, rate)), FStart(std::chrono::steady_clock::now()), FStartDateTime(QDateTime::currentDateTime()) {}

IClock::TimePoint ScaledClock::now() const { return FStart + (std::chrono::steady_clock::now() - FStart) * FRate; }

QDateTime ScaledClock::currentDateTime() const {
    const auto passed = std::chrono::duration_cast<std::chrono::milliseconds>(now() - FStart);
    return FStartDateTime.addMSecs(passed.count());
}

void ScaledClock::sleepFor(std::chrono::milliseconds duration) {
    std::this_thread::sleep_for(std::max(std::chrono::milliseconds(1), duration / FRate));
}

int ScaledClock::rateFromEnvironment() {
    bool number = false;
    const int rate = qEnvironmentVariableIntValue("ZR_VIEWER_CLOCK_RATE", &number);
    return number && rate > 1 ? std::min(rate, 1000) : 1;
}
