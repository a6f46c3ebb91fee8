#pragma once
// The library's own thread for slow or re-entrant work: stopping a pipeline, closing the ICE
// agent, draining a channel before it closes. Stopping a pipeline from inside one of its own
// callbacks deadlocks, and the program closes peers from inside its callbacks, so every
// teardown is handed to this thread.

#include <condition_variable>
#include <chrono>
#include <deque>
#include <map>
#include <functional>
#include <mutex>
#include <thread>

namespace quol {

class LibraryWorker {
public:
    static LibraryWorker& instance();
    ~LibraryWorker();

    // Any thread; jobs run one at a time in order.
    void post(std::function<void()> job);
    // Any thread; the job runs once `delay` has passed (in order with other jobs then due).
    void postDelayed(std::chrono::milliseconds delay, std::function<void()> job);
    // Blocks until every job posted before the call has run (never call from a job).
    void drain();
    bool onThisThread() const;

private:
    LibraryWorker();
    void run(std::stop_token stop);

    std::mutex FLock;  // guards FJobs, FPosted, FDone
    std::condition_variable_any FWake;
    std::condition_variable FProgress;
    std::deque<std::function<void()>> FJobs;
    std::multimap<std::chrono::steady_clock::time_point, std::function<void()>> FDelayed;
    bool FDelayedAdded = false;
    unsigned long long FPosted = 0;
    unsigned long long FDone = 0;
    // An operating-system thread of its own for the library's whole life: it is the library's
    // executor (the program's is not linked in), the one thread outside every pipeline and
    // callback where a teardown cannot deadlock, and the thread onThisThread() names.
    std::jthread FThread;
};

}  // namespace quol
