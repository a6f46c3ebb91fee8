#include "watchthreads/stoppable_wait.h"

#include "platform/clock.h"

#include <algorithm>

bool WaitUnlessStopped(std::chrono::milliseconds period, const std::function<bool()>& stopped,
                       std::atomic<int>* begun, std::chrono::milliseconds step) {
    const auto deadline = Clock::now() + period;
    if (begun)
        ++*begun;
    while (!stopped()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left <= std::chrono::milliseconds::zero())
            return true;
        Clock::sleepFor(std::min(step, left));
    }
    return false;
}
