#include "platform/sequenced_executor.h"

#include "platform/clock.h"
#include "platform/platform_log.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <thread>

namespace {

// A replaced clock moves on without telling anyone: a thread waiting for a timer of it looks at it
// again at least this often, so a test's advance is seen within this much real time. With the
// system clock the thread sleeps until the first timer is due, and a replacement of the clock
// wakes it to look at the new one.
constexpr auto kTimerLook = std::chrono::milliseconds(20);

}  // namespace

// Shared by the owner and the thread, so a thread let go by an executor ended in one of its own
// jobs never touches freed memory.
struct SequencedExecutor::Core {
    explicit Core(QString name) : name(std::move(name)) {}

    const QString name;
    std::atomic<std::thread::id> threadId;
    mutable std::mutex queueLock;  // guards ready, timers, closed and running
    std::condition_variable wake;      // the thread: a job, a timer or the close
    std::condition_variable jobEnded;  // close(): the running job is done
    std::deque<Job> ready;
    // Keyed by due time; jobs with equal keys keep the order they were inserted in.
    std::multimap<IClock::TimePoint, Job> timers;
    bool closed = false;
    // Taken with the job under the lock, so that a close() seeing it clear knows no job will run.
    bool running = false;
    // The thread reads the clock and starts its wait under queueLock: taking that lock before the
    // wake-up means a replacement is never missed between the two.
    const Clock::ReplacementWatch clockReplaced{[this] {
        { std::lock_guard guard(queueLock); }
        wake.notify_all();
    }};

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
                if (timers.empty())
                    wake.wait(lock);
                else if (Clock::current().movesOnlyWithRealTime())
                    wake.wait_until(lock, IClock::TimePoint(timers.begin()->first));  // a copy: the map may change while it waits
                else
                    wake.wait_for(lock, std::min<std::chrono::steady_clock::duration>(timers.begin()->first - now,
                                                                                       kTimerLook));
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
    FCore->wake.notify_one();
}

void SequencedExecutor::postAfter(std::chrono::milliseconds Delay, Job job) {
    const IClock::TimePoint due = Clock::now() + Delay;
    {
        std::lock_guard guard(FCore->queueLock);
        if (FCore->closed)
            return;
        FCore->timers.emplace(due, std::move(job));
    }
    FCore->wake.notify_one();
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
        FCore->wake.notify_all();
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
