#pragma once
// Calls that a worker thread makes on the main thread and waits for, as long as its owner lives.
// Unlike RunOnMainThreadAndWait, the wait gives up as soon as `keepWaiting` turns false (the owner
// is ending and its main thread no longer runs its event loop), and a call given up never runs.
// The calls wait in a list of ours under a standard mutex; the event loop carries only a wake-up.
//
// Made and destroyed on the main thread; the object must outlive every waiting caller (its owner
// waits for its callers before its members go).

#include <QObject>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class MainThreadSyncCalls final : public QObject {
    Q_OBJECT
public:
    MainThreadSyncCalls() = default;
    // Runs Work at once on the main thread; from another thread, on the main thread, returning
    // when it ran (true) or when keepWaiting turned false first (false; Work never runs).
    bool RunAndWait(const std::function<void()>& Work, const std::function<bool()>& keepWaiting);

private:
    struct Call {
        const std::function<void()>* work;
        bool running = false;
        bool ran = false;
        bool abandoned = false;
    };
    // Invoked by name: the wake-up then carries no functor of ours, whose captures the thread
    // sanitizer would see handed over under Qt's own (invisible) lock.
    Q_INVOKABLE void Drain();

    std::mutex FLock;
    std::condition_variable FRan;
    std::deque<std::shared_ptr<Call>> FWaiting;
};
