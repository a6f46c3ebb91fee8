#pragma once
// The calls a recording hook fake received, in order, each written "Operation(arguments)". Any
// thread.

#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>

class HookCallJournal {
public:
    void record(const QString& call) {
        QMutexLocker lock(&FLock);
        FCalls.append(call);
    }
    QStringList calls() const {
        QMutexLocker lock(&FLock);
        return FCalls;
    }

private:
    mutable QMutex FLock;
    QStringList FCalls;
};

inline QString HookFlag(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }
