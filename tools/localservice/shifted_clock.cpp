#include "tools/localservice/shifted_clock.h"

#include <thread>

void ShiftedClock::sleepFor(std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); }
