#pragma once
// What every command handler of the pipe server shares: its log lines' prefix and the reading of
// a number a companion sent.

#include "foundation/program_log.h"

#include <QString>

inline void PipeCommandLog(const QString& text, bool forced = false) {
    GF_WriteLog(QStringLiteral("[TPipeServer.PipeServerOnDataIn] ") + text, forced);
}

// The text as a whole number; 0 when it is none.
inline qint64 PipeIntOrZero(const QString& text) {
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? value : 0;
}
