#pragma once
// Whether a program started below a data root has recorded itself for its session in
// "ini_pid.ini" (UTF-16, section "PIDS", the session id = its process id), which it does just
// before its message loop runs.

#include "tests/support/file_helpers.h"

#include <QString>

inline bool RecordedInPidIni(const QString& root, qint64 pid) {
    const QByteArray bytes = ReadWholeFile(root + QStringLiteral("/machine/ini_pid.ini"));
    if (bytes.size() < 2)
        return false;
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    return text.contains(QStringLiteral("[PIDS]")) && text.contains(QStringLiteral("=%1\r\n").arg(pid));
}
