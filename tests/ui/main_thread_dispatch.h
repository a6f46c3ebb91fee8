#pragma once
// Running a step on the main thread from a worker, as the program's threads do with its windows,
// returning when the step has run. A blocking call from the main thread itself would wait for
// itself, so it is refused. The step passes through the program's own hand-over
// (RunOnMainThreadAndWait), which the thread sanitizer follows.

#include "foundation/main_thread_call.h"

#include <QCoreApplication>
#include <QThread>
#include <functional>

namespace dialog_test {

// False, and nothing run, when called from the main thread.
inline bool runOnMainBlocking(const std::function<void()>& Step) {
    if (QThread::currentThread() == QCoreApplication::instance()->thread()) return false;
    RunOnMainThreadAndWait(Step);
    return true;
}

}  // namespace dialog_test
