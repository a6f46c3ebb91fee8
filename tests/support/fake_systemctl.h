#pragma once
// systemctl as the systemd backend sees it, where systemd does not run: a unit is loaded while
// its file is in the unit folder (or it still runs), "start" makes it active and running from the
// program's clock's now, "stop" inactive. Every call is journaled; a verb can be made to fail or
// to time out.

#include "platform/clock.h"
#include "platform/systemd_service_manager.h"

#include <QFile>
#include <QMap>
#include <QStringList>
#include <mutex>

class FakeSystemctl {
public:
    explicit FakeSystemctl(QString unitFolder) : FUnitFolder(std::move(unitFolder)) {}

    SystemctlRunner runner() {
        return [this](const QStringList& arguments) { return run(arguments); };
    }

    QList<QStringList> calls() const {
        std::lock_guard lock(FLock);
        return FCalls;
    }
    void failVerb(const QString& verb, int exitCode) {
        std::lock_guard lock(FLock);
        FFailing[verb] = exitCode;
    }
    void timeOutVerb(const QString& verb) { failVerb(verb, kTimesOut); }
    // Units started from now on stay activating, as a service that never finishes starting.
    void holdStartsPending() {
        std::lock_guard lock(FLock);
        FStartsPending = true;
    }
    bool enabled(const QString& unit) const {
        std::lock_guard lock(FLock);
        return FEnabled.contains(unit);
    }
    bool active(const QString& unit) const {
        std::lock_guard lock(FLock);
        return FActiveSince.contains(unit);
    }

private:
    static constexpr int kTimesOut = -1000;

    SystemctlOutcome run(const QStringList& arguments) {
        std::lock_guard lock(FLock);
        FCalls << arguments;
        const QString verb = arguments.value(0);
        if (FFailing.contains(verb))
            return FFailing[verb] == kTimesOut ? SystemctlOutcome{} : SystemctlOutcome{true, FFailing[verb], {}};
        const QString unit = arguments.last();
        if (verb == u"show")
            return {true, 0, show(unit)};
        if (verb == u"enable")
            FEnabled.insert(unit, true);
        else if (verb == u"disable")
            FEnabled.remove(unit);
        else if (verb == u"start" && FStartsPending)
            FActivating.insert(unit, true);
        else if (verb == u"start")
            FActiveSince.insert(unit, std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count());
        else if (verb == u"stop")
            FActiveSince.remove(unit);
        return {true, 0, {}};
    }

    QByteArray show(const QString& unit) const {
        const bool loaded = QFile::exists(FUnitFolder + u'/' + unit);
        const bool running = FActiveSince.contains(unit);
        const QByteArray active = FActivating.contains(unit) ? "activating" : running ? "active" : "inactive";
        return QByteArray("LoadState=") + (loaded ? "loaded" : "not-found") + "\nActiveState=" + active +
               "\nSubState=" + (running ? "running" : "dead") + "\nExecMainStartTimestampMonotonic=" +
               QByteArray::number(FActiveSince.value(unit, 0)) + "\n";
    }

    const QString FUnitFolder;
    mutable std::mutex FLock;
    QList<QStringList> FCalls;
    QMap<QString, int> FFailing;
    QMap<QString, bool> FEnabled;
    QMap<QString, qint64> FActiveSince;
    QMap<QString, bool> FActivating;
    bool FStartsPending = false;
};
