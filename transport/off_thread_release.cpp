#include "transport/off_thread_release.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace {

class ReleaseThread {
public:
    ReleaseThread() { std::thread([this] { Run(); }).detach(); }

    void Queue(std::shared_ptr<const void> held) {
        std::lock_guard lock(FLock);
        FQueued.push_back(std::move(held));
        ++FQueuedCount;
        FWork.notify_one();
    }

    void WaitUntilReleased() {
        std::unique_lock lock(FLock);
        const uint64_t target = FQueuedCount;
        FDone.wait(lock, [&] { return FReleasedCount >= target; });
    }

private:
    void Run() {
        std::unique_lock lock(FLock);
        for (;;) {
            FWork.wait(lock, [this] { return !FQueued.empty(); });
            std::vector<std::shared_ptr<const void>> batch;
            batch.swap(FQueued);
            const uint64_t count = batch.size();
            lock.unlock();
            // Destructors run here, outside the lock: one may queue more holds of its own.
            batch.clear();
            lock.lock();
            FReleasedCount += count;
            FDone.notify_all();
        }
    }

    std::mutex FLock;  // guards everything below
    std::condition_variable FWork;
    std::condition_variable FDone;
    std::vector<std::shared_ptr<const void>> FQueued;
    uint64_t FQueuedCount = 0;
    uint64_t FReleasedCount = 0;
};

ReleaseThread& Instance() {
    // Never destroyed: holds may still be queued while the process leaves.
    static ReleaseThread* const instance = new ReleaseThread;
    return *instance;
}

}  // namespace

void ReleaseOffThread(std::shared_ptr<const void> held) {
    if (held)
        Instance().Queue(std::move(held));
}

void WaitForOffThreadReleases() { Instance().WaitUntilReleased(); }
