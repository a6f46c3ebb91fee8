#pragma once
// The program's single-instance mark: an exclusive lock on "ZandrexRemoteMainApp.lock" in the
// runtime folder, taken without waiting at the very start and held until the process ends. It
// does not refuse a start; it only tells the start decision whether another instance may run.

#include "foundation/start_decision.h"
#include "platform/interprocess_path_lock.h"

#include <QString>
#include <memory>

class SingleInstanceLock {
public:
    static constexpr const char* kFileName = "ZandrexRemoteMainApp.lock";

    // Takes the lock in DataRoots::runtimeFolder() (made when missing).
    SingleInstanceLock();
    // Drops the lock (the process's end does so as well).
    void release() { FLock.reset(); }

    // Obtained: the lock file could be opened; Existed: another process holds the lock. A file
    // that cannot be opened leaves Obtained false, which counts like a held lock.
    StartMutexState state() const { return FState; }
    QString path() const { return FPath; }

private:
    QString FPath;
    std::unique_ptr<InterprocessPathLock> FLock;
    StartMutexState FState;
};
