#pragma once
// Waits that keep the calling thread's Qt event loop running, so that a window stays responsive
// and calls queued to the thread run during the wait. The thread must be able to run a Qt event
// loop (the main thread, or any thread once a QCoreApplication exists); without an application
// object they only sleep.

#include <cstdint>

// Runs the thread's events until Duration (in units of 100 nanoseconds) has passed. 0 or less
// handles only the events already waiting and returns.
void GF_WaitWithoutBlockinApp(int64_t Duration);

// Repeats: sleep 50 ms, handle the waiting events, until more than Milliseconds have passed;
// returns the milliseconds that passed.
int64_t GF_WaitProcessingMessages(int64_t Milliseconds);
