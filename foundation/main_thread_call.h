#pragma once
// A call a worker thread makes on the main thread and waits for: the main thread's event loop
// runs it, and the worker goes on when it has run. The call itself waits in a list of ours under a
// standard mutex and the event loop only carries a wake-up without data, so the thread sanitizer
// sees the hand-over (it cannot see inside Qt's own queue).

#include <functional>

// On the main thread, or before the application object exists, Work runs at once (the first such
// call on the main thread also prepares the hand-over; the start-up's own call does). From any
// other thread it runs on the main thread and this returns after it; the main thread must run its
// event loop meanwhile: never call this from a thread the main thread waits for. A call still
// waiting when the application object goes is not run: the caller goes on. Any thread.
void RunOnMainThreadAndWait(const std::function<void()>& Work);
