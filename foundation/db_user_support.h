#pragma once
// What the operations of TDBUser share: how they word their failures in the program log and how
// they read the clock. Private to the db_user_*.cpp files.

#include "foundation/date_time_utils.h"
#include "foundation/program_log.h"
#include "foundation/sqlcipher_connection.h"

#include <QString>
#include <exception>

namespace DbUserLog {

inline QString Message(const std::exception& error) { return QString::fromUtf8(error.what()); }

// The error's kind as the "error raised" lines name it.
inline QString ClassName(const std::exception& error) {
    return dynamic_cast<const SqlCipherError*>(&error) ? QStringLiteral("SqlCipherError") : QStringLiteral("Exception");
}

// Prefix + the error's message, forced or only under debug logging.
inline void Failure(const QString& prefix, const std::exception& error, bool forced = true) {
    GF_WriteLog(prefix + Message(error), forced);
}

// "[TDBUser.<operation>] - <class> error raised, with message : <message>", forced.
inline void Raised(const char* operation, const std::exception& error) {
    GF_WriteLog(QStringLiteral("[TDBUser.%1] - %2 error raised, with message : %3")
                    .arg(QLatin1String(operation), ClassName(error), Message(error)),
                true);
}

}  // namespace DbUserLog

namespace DbUserTime {

// The current second as the tables store it: "yyyymmddhhnnss", local time, from the replaceable
// clock. Stored moments compare as these texts.
inline QString NowStamp() { return DateTimeToCompact(NowDateTime()); }

// The moment `days` before now, in the same form.
inline QString StampDaysAgo(int days) { return DateTimeToCompact(NowDateTime() - days); }

}  // namespace DbUserTime
