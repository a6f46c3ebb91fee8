#include "foundation/app_exception_handler.h"

#include "foundation/app_exit.h"
#include "foundation/exception_text.h"
#include "foundation/global_vars.h"
#include "foundation/program_log.h"
#include "foundation/program_restart.h"
#include "foundation/txt_file_log.h"
#include "platform/clock.h"
#include "platform/last_error.h"

#include <QMetaObject>
#include <QObject>
#include <atomic>

namespace {

std::atomic<IClock::TimePoint>& ProcessStart() {
    static std::atomic<IClock::TimePoint> start{Clock::now()};
    return start;
}

// Marked while the program loads, before any fault can reach the handler.
[[maybe_unused]] const bool kStartMarked = (ProcessStart(), true);

QString SenderText(QObject* sender) {
    QString className = QStringLiteral("NIL");
    QString name = QStringLiteral("NoName Object");
    if (sender) {
        className = QString::fromLatin1(sender->metaObject()->className());
        try {
            if (!sender->objectName().isEmpty())
                name = sender->objectName();
        } catch (...) {
            // A name that cannot be read leaves the default: the fault itself is what matters.
            LogCaughtException(QStringLiteral("AppExceptionHandler.SenderText"));
        }
    }
    return className + QLatin1Char(' ') + name;
}

bool RestartedMoments() {
    return GV_Reboot && Clock::now() - ProcessStart().load() < kRestartLoopGuard;
}

}  // namespace

void GF_MarkProcessStart() { ProcessStart() = Clock::now(); }

void AppExceptionHandler(QObject* Sender, const QString& Message) {
    try {
        const QString line = SenderText(Sender) + QLatin1Char(' ') + Message;
        GF_WriteLog(QStringLiteral("(#E) ") + line, true);
        const uint32_t code = LastError::get();
        if (TTxtFileLog* errorLog = GV_ErrorLog.load())
            errorLog->LogError(code, line);
        if (GV_StartedAsService)
            AppExit(0);
        if (RestartedMoments()) {
            GF_WriteLog(QStringLiteral("(#E) a restarted copy failed within its first minute: not restarted again"), true);
            AppExit(0);
        }
        GF_RestartProgram(false);
    } catch (...) {
        GF_WriteLog(QStringLiteral("(#EX) EX:") + CurrentExceptionText(), true);
    }
}
