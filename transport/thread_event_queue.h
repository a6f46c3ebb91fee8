#pragma once
// Runs work on the thread that created the queue (the engine's events on the main thread), in the
// order it was posted. The work itself waits in a list of ours under a standard mutex; the
// thread's event loop only carries a wake-up without data. So the hand-over of each event's
// values is visible to the thread sanitizer, which cannot see inside Qt's own queue. Work still
// waiting when the queue goes is dropped unrun.

#include <QObject>
#include <deque>
#include <functional>
#include <mutex>

class ThreadEventQueue final : public QObject {
    Q_OBJECT
public:
    ThreadEventQueue() = default;

    // On the queue's thread the work runs at once; from any other thread it is queued. Any thread.
    void Post(std::function<void()> work);

private:
    Q_INVOKABLE void Drain();

    std::mutex FLock;  // guards FWaiting
    std::deque<std::function<void()>> FWaiting;
};
