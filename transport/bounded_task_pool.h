#pragma once
// A few worker threads of an owner that run short tasks in the order they came (the client's
// local-frame tasks). Threads start as tasks come, up to the bound, and stay until the pool goes;
// the queue and the hand-over are under a standard mutex, so the thread sanitizer sees them.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class BoundedTaskPool {
public:
    explicit BoundedTaskPool(int maxThreads) : FMaxThreads(maxThreads) {}
    BoundedTaskPool(const BoundedTaskPool&) = delete;
    BoundedTaskPool& operator=(const BoundedTaskPool&) = delete;
    // Runs every task already queued, then ends the threads.
    ~BoundedTaskPool() { WaitForDone(); }

    // Queues a task. Any thread; nothing runs after WaitForDone began.
    void Start(std::function<void()> task);
    // Runs what is queued and waits for the threads to end. Not from a task.
    void WaitForDone();

private:
    void Run(const std::stop_token& stop);

    const int FMaxThreads;
    std::mutex FLock;  // guards FTasks, FIdle, FClosed and FThreads
    std::condition_variable_any FWake;
    std::deque<std::function<void()>> FTasks;
    int FIdle = 0;
    bool FClosed = false;
    // The pool's own workers, kept until the pool goes: frames come many times a second, and a
    // task group would start a thread for each one, an executor run only one at a time.
    std::vector<std::jthread> FThreads;
};
