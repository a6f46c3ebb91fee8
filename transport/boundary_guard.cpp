#include "transport/boundary_guard.h"

#include "foundation/exception_text.h"

#include <QSet>
#include <cstdio>
#include <mutex>

namespace {

// The most distinct failures remembered; beyond it every failure is logged (a flood of distinct
// messages is itself worth seeing).
constexpr qsizetype kRememberedFailures = 256;

std::mutex LoggedLock;  // guards Logged
QSet<QString> Logged;

}  // namespace

void LogBoundaryFailure(const std::function<void(const QString&)>& Log, const char* Where, const QString& Message) {
    const QString line = QLatin1Char('[') + QLatin1String(Where) + QStringLiteral("] EX ") + Message;
    {
        std::lock_guard lock(LoggedLock);
        if (Logged.contains(line))
            return;
        if (Logged.size() < kRememberedFailures)
            Logged.insert(line);
    }
    try {
        if (Log)
            Log(line);
    } catch (...) {
        // The log itself failed: standard error is the one place left to say so.
        std::fprintf(stderr, "%s; the log failed as well: %s\n", qPrintable(line), qPrintable(CurrentExceptionText()));
    }
}
