#include "companions/companion_check_loop.h"

#include "foundation/program_functions.h"
#include "platform/clock.h"

void CompanionCheckLoop::run(const std::atomic<bool>& stopFlag) const {
    constexpr std::chrono::milliseconds kStep{20};
    bool firstDue = true;
    IClock::TimePoint started = Clock::now();
    while (!stopFlag.load()) {
        Clock::sleepFor(kStep);
        if (stopFlag.load())
            break;
        if (!firstDue && Clock::now() - started < interval)
            continue;
        const bool active = guiActive ? guiActive() : GF_IsGuiActive();
        if (!active)
            continue;  // stays due: the display is tested again at the next step
        firstDue = false;
        check();
        started = Clock::now();
    }
}
