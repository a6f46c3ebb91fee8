#pragma once
// The wait every watch thread makes between its passes: the period on the program's replaceable
// clock, slept in short steps so that a stop request ends it within one step. The deadline is
// read from the clock, not counted in steps, so that a test clock that returns early from a sleep
// does not shorten the period.

#include <atomic>
#include <chrono>
#include <functional>

inline constexpr std::chrono::milliseconds kWatchStep{50};

// True when the whole period has passed; false as soon as `stopped` answers true. `begun`, when
// given, is raised once the deadline is fixed, so that an owner (a test) that moves the clock
// after seeing it raised knows the move counts toward this wait.
bool WaitUnlessStopped(std::chrono::milliseconds period, const std::function<bool()>& stopped,
                       std::atomic<int>* begun = nullptr, std::chrono::milliseconds step = kWatchStep);
