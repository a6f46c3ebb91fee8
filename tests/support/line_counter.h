#pragma once
// Counts lines a reader received on its own thread and lets the measuring thread wait until a
// number of them has arrived.

#include <condition_variable>
#include <mutex>

class LineCounter {
public:
    void add() {
        {
            std::lock_guard lock(FLock);
            ++FCount;
        }
        FChanged.notify_all();
    }
    void waitFor(long count) {
        std::unique_lock lock(FLock);
        FChanged.wait(lock, [&] { return FCount >= count; });
    }

private:
    std::mutex FLock;  // guards FCount
    std::condition_variable FChanged;
    long FCount = 0;
};
