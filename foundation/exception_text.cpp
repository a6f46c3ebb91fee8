#include "foundation/exception_text.h"

#include "foundation/program_log.h"

#include <QSet>
#include <cstdio>
#include <exception>
#include <mutex>

namespace {

// A chain deeper than this is cut short; a real one is two or three links long.
constexpr int kMaxNestedExceptionDepth = 8;
constexpr qsizetype kMaxOnceFailureKinds = 256;

QString DescribeException(const std::exception_ptr& error, int depth);

// The messages nested inside the exception being handled, each after ": ".
template <typename Outer>
QString NestedExceptionText(const Outer& outer, int depth) {
    if (depth >= kMaxNestedExceptionDepth)
        return {};
    try {
        std::rethrow_if_nested(outer);
    } catch (...) {
        return QStringLiteral(": ") + DescribeException(std::current_exception(), depth + 1);
    }
    return {};
}

QString DescribeException(const std::exception_ptr& error, int depth) {
    if (!error)
        return QStringLiteral("no exception");
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what()) + NestedExceptionText(e, depth);
    } catch (const std::nested_exception& e) {
        return QStringLiteral("unknown exception") + NestedExceptionText(e, depth);
    } catch (...) {
        return QStringLiteral("unknown exception");
    }
}

QString CaughtExceptionLine(const QString& Where, const QString& Text) {
    return QLatin1Char('[') + Where + QStringLiteral("] EX ") + Text;
}

}  // namespace

QString CurrentExceptionText() { return DescribeException(std::current_exception(), 0); }

void LogCaughtException(const QString& Where, bool Forced) { GF_WriteLog(CaughtExceptionLine(Where, CurrentExceptionText()), Forced); }

void LogCaughtExceptionOnce(const QString& Where) {
    LogCaughtExceptionOnce(Where, [](const QString& line) { GF_WriteLog(line, true); });
}

void LogCaughtExceptionOnce(const QString& Where, const std::function<void(const QString& Line)>& Log) {
    static std::mutex lock;
    static QSet<QString> written;  // guarded by lock
    const QString line = CaughtExceptionLine(Where, CurrentExceptionText());
    QString toWrite = line;
    {
        std::lock_guard guard(lock);
        if (written.contains(line) || written.size() > kMaxOnceFailureKinds)
            return;
        written.insert(line);
        if (written.size() > kMaxOnceFailureKinds)
            toWrite = QStringLiteral("[LogCaughtExceptionOnce] too many kinds of failure; the rest are not written");
    }
    try {
        if (Log)
            Log(toWrite);
    } catch (...) {
        std::fprintf(stderr, "%s; the log failed as well: %s\n", qPrintable(toWrite), qPrintable(CurrentExceptionText()));
    }
}
