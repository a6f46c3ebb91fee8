#pragma once
// The peak resident memory of this process (VmHWM), for benchmark reports and for tests that
// bound what a hostile input may cost.

#include <QFile>

inline long PeakResidentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Starts the peak over from the resident memory of now, so that a test can measure what one
// call took at most. False where the kernel does not allow it.
inline bool ResetPeakResident() {
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}
