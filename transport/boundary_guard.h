#pragma once
// The guard at every place where a thread of the native library, or a pool task, calls into the
// program's handlers: nothing thrown crosses it. A failure is written to the log as
// "[Class.Function] EX " + its message, once per place and message, because the same handler may
// fail on every frame or message and the log must not drown in one repeated line.

#include <QString>
#include <exception>
#include <functional>
#include <utility>

// Writes "[Where] EX " + Message once per (Where, Message) for the life of the process; later
// repeats are counted only. Any thread.
void LogBoundaryFailure(const std::function<void(const QString&)>& Log, const char* Where, const QString& Message);

// Runs Body; anything it throws is logged through Log (see above) and goes no further. True when
// Body returned normally.
template <class Body>
bool RunGuarded(const std::function<void(const QString&)>& Log, const char* Where, Body&& body) noexcept {
    try {
        std::forward<Body>(body)();
        return true;
    } catch (const std::exception& e) {
        LogBoundaryFailure(Log, Where, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        LogBoundaryFailure(Log, Where, QStringLiteral("unknown exception"));
    }
    return false;
}
