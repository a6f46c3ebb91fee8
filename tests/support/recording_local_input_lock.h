#pragma once
// A local input lock that records what it was asked instead of switching devices.

#include "platform/local_input_lock.h"

#include <QStringList>
#include <mutex>

class RecordingLocalInputLock final : public ILocalInputLock {
public:
    bool lock(const QString& displayName) override {
        std::lock_guard guard(FLock);
        FCalls << QStringLiteral("lock ") + displayName;
        FLocked = true;
        return true;
    }
    void unlock() override {
        std::lock_guard guard(FLock);
        FCalls << QStringLiteral("unlock");
        FLocked = false;
    }
    bool locked() const override {
        std::lock_guard guard(FLock);
        return FLocked;
    }
    QStringList Calls() const {
        std::lock_guard guard(FLock);
        return FCalls;
    }

private:
    mutable std::mutex FLock;  // guards both
    QStringList FCalls;
    bool FLocked = false;
};
