#pragma once
// The thread on which every callback of one peer connection reaches the program, one job after
// the other in the order they were posted. GStreamer's own threads only post here: the program
// re-enters the library from its callbacks (it opens a channel from inside a message), and doing
// that inside webrtcbin's signal handlers deadlocks.

#include "platform/task_group.h"

#include <functional>
#include <memory>
#include <string>

namespace quol {

class DispatchThread {
public:
    explicit DispatchThread(std::string name);
    // Closes and stops the thread; waits for its end unless called from a job on it (the last
    // reference to a peer may go away inside one of its own jobs), in which case the thread ends
    // by itself once that job returns.
    ~DispatchThread();
    DispatchThread(const DispatchThread&) = delete;
    DispatchThread& operator=(const DispatchThread&) = delete;

    // Any thread. Dropped once the thread is closed.
    void post(std::function<void()> job);
    // Any thread. When it returns no job runs any more: it waits for a job that is running on
    // another thread, and called from inside a job it lets that job finish on its own.
    void close();
    bool isClosed() const;
    bool onThisThread() const;

private:
    struct Core;
    std::shared_ptr<Core> FCore;
    TaskGroup FThread;  // last: the thread starts once the core exists
};

}  // namespace quol
