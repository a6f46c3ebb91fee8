#pragma once
// Collects what the platform layer logs for the lifetime of the object (one at a time), so a test
// can check that a failure below the program left its line.

#include "platform/platform_log.h"

#include <QMutex>
#include <QStringList>

class PlatformLogCapture {
public:
    PlatformLogCapture() { PlatformLog::setSink(&PlatformLogCapture::collect); }
    ~PlatformLogCapture() {
        PlatformLog::setSink(nullptr);
        QMutexLocker guard(&lock());
        lines().clear();
    }
    PlatformLogCapture(const PlatformLogCapture&) = delete;
    PlatformLogCapture& operator=(const PlatformLogCapture&) = delete;

    QString text() const {
        QMutexLocker guard(&lock());
        return lines().join(QLatin1Char('\n'));
    }

private:
    static QMutex& lock() {
        static QMutex mutex;
        return mutex;
    }
    static QStringList& lines() {
        static QStringList collected;
        return collected;
    }
    static void collect(const QString& text, bool) {
        QMutexLocker guard(&lock());
        lines().append(text);
    }
};
