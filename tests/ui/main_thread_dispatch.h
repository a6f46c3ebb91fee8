#pragma once
// Running a step on the main thread from a worker, as the program's threads do with its windows:
// queued (returns at once) or blocking (returns when the step has run). A blocking call from the
// main thread itself would wait for itself, so it is refused.

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <functional>

namespace dialog_test {

inline void runOnMainQueued(std::function<void()> Step) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(Step), Qt::QueuedConnection);
}

// False, and nothing run, when called from the main thread.
inline bool runOnMainBlocking(std::function<void()> Step) {
    if (QThread::currentThread() == QCoreApplication::instance()->thread()) return false;
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(Step), Qt::BlockingQueuedConnection);
    return true;
}

}  // namespace dialog_test
