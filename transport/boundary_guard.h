#pragma once
// The guard at every place where a thread of the native library, or a pool task, calls into the
// program's handlers: nothing thrown crosses it. A failure is written to the given log as
// "[Class.Function] EX " + its message, once per place and message (LogCaughtExceptionOnce),
// because the same handler may fail on every frame or message and the log must not drown in one
// repeated line.

#include "foundation/exception_text.h"

#include <QString>
#include <functional>
#include <utility>

// Runs Body; anything it throws is logged through Log (see above) and goes no further. True when
// Body returned normally.
template <class Body>
bool RunGuarded(const std::function<void(const QString&)>& Log, const char* Where, Body&& body) noexcept {
    try {
        std::forward<Body>(body)();
        return true;
    } catch (...) {
        LogCaughtExceptionOnce(QLatin1String(Where), Log);
    }
    return false;
}
