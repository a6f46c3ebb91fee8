#include "native/quol/dispatch_thread.h"

#include "native/quol/quol_log.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace quol {

// Shared by the owner and the thread, so a thread that outlives its owner never touches freed
// memory.
struct DispatchThread::Core {
    explicit Core(std::string name) : name(std::move(name)) {}

    const std::string name;
    std::atomic<std::thread::id> threadId;
    std::mutex queueLock;  // guards jobs, closed
    std::condition_variable_any wake;
    std::deque<std::function<void()>> jobs;
    bool closed = false;
    std::mutex runLock;  // held while a job runs, so close() can wait for it

    void run(std::stop_token stop) {
        threadId.store(std::this_thread::get_id());
        while (true) {
            std::function<void()> job;
            {
                std::unique_lock guard(queueLock);
                wake.wait(guard, stop, [this] { return !jobs.empty(); });
                if (jobs.empty())
                    return;  // stop requested
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            {
                std::lock_guard running(runLock);
                bool isClosed;
                {
                    std::lock_guard guard(queueLock);
                    isClosed = closed;
                }
                if (!isClosed)
                    runGuarded(job);
            }
            job = nullptr;
        }
    }

    void runGuarded(const std::function<void()>& job) {
        try {
            job();
        } catch (const std::exception& error) {
            logError("[DispatchThread.run] EX " + name + ": " + error.what());
        } catch (...) {
            logError("[DispatchThread.run] EX " + name + ": unknown exception");
        }
    }
};

DispatchThread::DispatchThread(std::string name) : FCore(std::make_shared<Core>(std::move(name))) {
    FThread.Launch([core = FCore](std::stop_token stop) { core->run(stop); });
}

DispatchThread::~DispatchThread() {
    close();
    // The stop wakes the thread's wait; the group lets the thread go when this is one of its jobs.
    FThread.StopAndWait();
}

void DispatchThread::post(std::function<void()> job) {
    {
        std::lock_guard guard(FCore->queueLock);
        if (FCore->closed)
            return;
        FCore->jobs.push_back(std::move(job));
    }
    FCore->wake.notify_one();
}

void DispatchThread::close() {
    std::deque<std::function<void()>> dropped;
    {
        // From here on the thread starts no job (it checks under this lock, holding the run lock).
        std::lock_guard guard(FCore->queueLock);
        FCore->closed = true;
        dropped.swap(FCore->jobs);
    }
    // A job already started on the thread finishes first; from inside a job, that is the caller.
    if (!onThisThread()) {
        FCore->runLock.lock();
        FCore->runLock.unlock();
    }
    // The dropped jobs release what they captured here, outside both locks.
}

bool DispatchThread::isClosed() const {
    std::lock_guard guard(FCore->queueLock);
    return FCore->closed;
}

bool DispatchThread::onThisThread() const { return std::this_thread::get_id() == FCore->threadId.load(); }

}  // namespace quol
