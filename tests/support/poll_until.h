#pragma once
// The one waiting loop of the tests that wait for another thread or process: `step` moves things
// along (runs the main thread's queued events, carries signalling, sleeps a little) until `done`
// holds or `timeout` of real time has passed. Each fixture wraps it with its own step and limit.

#include <chrono>

// True as soon as `done` holds (checked before the first step); false when the time ran out.
template <class Done, class Step>
bool PollUntil(Done&& done, Step&& step, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        step();
    }
    return true;
}
