#include "platform/sequenced_executor.h"

#include "platform/clock_condition.h"
#include "platform/platform_log.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <thread>

// Shared by the owner and the thread, so a thread let go by an executor ended in one of its own
// jobs never touches freed memory.
struct SequencedExecutor::Core {
    explicit Core(QString name) : name(std::move(name)) {}

    const QString name;
    std::atomic<std::thread::id> threadId;
    mutable std::mutex queueLock;  // guards ready, timers, closed and running
    ClockCondition wake{queueLock};    // the thread: a job, a timer due or the close
    std::condition_variable jobEnded;  // close(): the running job is done
    std::deque<Job> ready;
    // Keyed by due time; jobs with equal keys keep the order they were inserted in.
    std::multimap<IClock::TimePoint, Job> timers;
    bool closed = false;
    // Taken with the job under the lock, so that a close() seeing it clear knows no job will run.
    bool running = false;

    void run() {
        threadId.store(std::this_thread::get_id());
        std::unique_lock lock(queueLock);
        while (!closed) {
            const IClock::TimePoint now = Clock::now();
            while (!timers.empty() && timers.begin()->first <= now) {
                ready.push_back(std::move(timers.begin()->second));
                timers.erase(timers.begin());
            }
            if (ready.empty()) {
                waitForWork(lock);
                continue;
            }
            Job job = std::move(ready.front());
            ready.pop_front();
            running = true;
            lock.unlock();
            runGuarded(job);
            job = nullptr;  // what the job holds goes outside every lock
            lock.lock();
            running = false;
            jobEnded.notify_all();
        }
    }

    // Until a job is posted, the executor closes, or the first timer falls due; a timer posted
    // for earlier than that one ends the wait too.
    void waitForWork(std::unique_lock<std::mutex>& lock) {
        if (timers.empty()) {
            wake.wait(lock, [this] { return closed || !ready.empty() || !timers.empty(); });
            return;
        }
        const IClock::TimePoint first = timers.begin()->first;
        wake.waitUntil(lock, first, [this, first] { return closed || !ready.empty() || timers.begin()->first != first; });
    }

    // A job's failure is its own: the line says which executor it was, and the next job runs.
    void runGuarded(const Job& job) const {
        try {
            job();
        } catch (const std::exception& error) {
            PlatformLog::write(QStringLiteral("[SequencedExecutor.run] EX %1: %2").arg(name, QString::fromLocal8Bit(error.what())),
                               true);
        } catch (...) {
            PlatformLog::write(QStringLiteral("[SequencedExecutor.run] EX %1: unknown exception").arg(name), true);
        }
    }
};

SequencedExecutor::SequencedExecutor(QString Name) : FCore(std::make_shared<Core>(std::move(Name))) {
    FThread.Launch([core = FCore](std::stop_token) { core->run(); });
}

SequencedExecutor::~SequencedExecutor() {
    close();
    // The thread leaves its loop once closed; the group waits for it unless this is that thread.
    FThread.StopAndWait();
}

void SequencedExecutor::post(Job job) {
    {
        std::lock_guard guard(FCore->queueLock);
        if (FCore->closed)
            return;  // the job is released on return, outside the lock
        FCore->ready.push_back(std::move(job));
    }
    FCore->wake.notifyOne();
}

void SequencedExecutor::postAfter(std::chrono::milliseconds Delay, Job job) {
    const IClock::TimePoint due = Clock::now() + Delay;
    {
        std::lock_guard guard(FCore->queueLock);
        if (FCore->closed)
            return;
        FCore->timers.emplace(due, std::move(job));
    }
    FCore->wake.notifyOne();
}

void SequencedExecutor::close() {
    std::deque<Job> dropped;
    std::multimap<IClock::TimePoint, Job> droppedTimers;
    {
        // From here on the thread takes no job: it takes one only under this lock, while open.
        std::unique_lock lock(FCore->queueLock);
        FCore->closed = true;
        dropped.swap(FCore->ready);
        droppedTimers.swap(FCore->timers);
        FCore->wake.notifyAll();
        if (!onThisThread())
            FCore->jobEnded.wait(lock, [this] { return !FCore->running; });
    }
    // The dropped jobs release what they captured here, outside the lock.
}

bool SequencedExecutor::isClosed() const {
    std::lock_guard guard(FCore->queueLock);
    return FCore->closed;
}

bool SequencedExecutor::onThisThread() const { return FCore->threadId.load() == std::this_thread::get_id(); }
