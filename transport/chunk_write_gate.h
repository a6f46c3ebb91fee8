#pragma once
// Held around every chunk write and around the release of a removed record's files, so that a
// cancellation or a finalisation never races a write into them. Owned by the engine, shared by
// the parts that write and those that release.

#include <mutex>

class ChunkWriteGate {
public:
    template <typename Work>
    auto WithWritesHeld(Work&& work) {
        std::lock_guard lock(FLock);
        return work();
    }

private:
    std::mutex FLock;
};
