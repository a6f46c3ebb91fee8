#pragma once
// The one wait on a descriptor with a limit: what a process descriptor, a socket or a pipe is
// waited on with, instead of a sleep between looks.

#include <chrono>

// Waits until `descriptor` reports one of `events` (POLLIN, POLLOUT; an error or a hang-up count
// too), at most `limit`, carrying on after a signal; false at the limit or when it cannot be
// waited on. Any thread.
bool WaitForDescriptor(int descriptor, short events, std::chrono::milliseconds limit);
