#include "platform/systemd_service_manager.h"

#include "platform/clock.h"
#include "platform/last_error.h"
#include "platform/platform_log.h"
#include "platform/systemd_unit.h"
#include "platform/user_account.h"

#include <QFile>
#include <QMap>
#include <QProcess>
#include <QSaveFile>
#include <cerrno>
#include <unistd.h>

namespace {

constexpr int kSystemctlWaitMs = 30000;

SystemctlOutcome RunMachineSystemctl(const QStringList& arguments) {
    QProcess systemctl;
    systemctl.setStandardErrorFile(QProcess::nullDevice());
    systemctl.start(QStringLiteral("systemctl"), arguments);
    if (!systemctl.waitForFinished(kSystemctlWaitMs)) {
        systemctl.kill();
        systemctl.waitForFinished();
        return {};
    }
    return {systemctl.exitStatus() == QProcess::NormalExit, systemctl.exitCode(), systemctl.readAllStandardOutput()};
}

QMap<QByteArray, QByteArray> ShowProperties(const QByteArray& output) {
    QMap<QByteArray, QByteArray> properties;
    for (const QByteArray& line : output.split('\n')) {
        const qsizetype equals = line.indexOf('=');
        if (equals > 0)
            properties.insert(line.left(equals), line.mid(equals + 1).trimmed());
    }
    return properties;
}

// An active unit whose main process started less than the settle time ago (systemd counts on
// CLOCK_MONOTONIC, as the program's steady clock does) is still starting.
ServiceState StateOfActive(const QByteArray& subState, const QByteArray& startMicroseconds) {
    bool ok = false;
    const qint64 started = startMicroseconds.toLongLong(&ok);
    const auto now = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch());
    const bool settling = ok && started > 0 && now - std::chrono::microseconds(started) < kServiceStartSettle;
    return subState == "running" && settling ? ServiceState::StartPending : ServiceState::Running;
}

class SystemdServiceManager final : public IServiceManager {
public:
    explicit SystemdServiceManager(SystemdSetup setup) : FSetup(std::move(setup)) {
        if (!FSetup.systemctl)
            FSetup.systemctl = RunMachineSystemctl;
    }

    uint32_t install(const ServiceConfig& config) override {
        if (const uint32_t refused = ServiceManager::installRefusal(config))
            return refused;
        // A unit of that name anywhere (ours, or one of the machine's that ours would shadow).
        if (QFile::exists(unitPath(config.name)) || status(config.name).state != ServiceState::Unknown)
            return ServiceError::AlreadyExists;
        QSaveFile unit(unitPath(config.name));
        if (!unit.open(QIODevice::WriteOnly))
            return ServiceError::AccessDenied;
        unit.write(WriteSystemdUnit(config));
        unit.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        if (!unit.commit())
            return ServiceError::AccessDenied;
        uint32_t enabled = run({QStringLiteral("daemon-reload")});
        if (enabled == ServiceError::None)
            enabled = run({QStringLiteral("enable"), unitName(config.name)});
        if (enabled != ServiceError::None) {
            // All or nothing, as a Windows service is created or not.
            QFile::remove(unitPath(config.name));
            run({QStringLiteral("daemon-reload")});
        }
        return enabled;
    }

    uint32_t remove(const QString& name) override {
        if (const uint32_t refused = ServiceManager::controlRefusal(name))
            return refused;
        if (!QFile::exists(unitPath(name)))
            return ServiceError::DoesNotExist;
        // systemd keeps a running unit whose file is gone until it stops, as Windows keeps a
        // service marked for deletion.
        if (const uint32_t disabled = run({QStringLiteral("disable"), unitName(name)}))
            return disabled;
        if (!QFile::remove(unitPath(name)))
            return ServiceError::AccessDenied;
        return run({QStringLiteral("daemon-reload")});
    }

    ServiceStatus status(const QString& name) const override {
        if (!ServiceManager::isValidName(name))
            return {ServiceState::Unknown, ServiceError::InvalidName};
        const SystemctlOutcome show = FSetup.systemctl(
            {QStringLiteral("show"), QStringLiteral("--property=LoadState,ActiveState,SubState,ExecMainStartTimestampMonotonic"),
             unitName(name)});
        if (!show.finished || show.exitCode != 0)
            return {ServiceState::Unknown, ServiceError::RequestTimeout};
        return SystemdStatusFromShow(show.output);
    }

    uint32_t configuration(const QString& name, ServiceConfig& config) const override {
        if (!ServiceManager::isValidName(name))
            return ServiceError::InvalidName;
        QFile unit(unitPath(name));
        if (!unit.open(QIODevice::ReadOnly))
            return ServiceError::DoesNotExist;
        const std::optional<ServiceConfig> read = ReadSystemdUnit(unit.read(kSystemdUnitMaxBytes + 1));
        if (!read)
            return ServiceError::DoesNotExist;
        config = *read;
        config.name = name;
        return ServiceError::None;
    }

    uint32_t start(const QString& name) override {
        if (const uint32_t refused = ServiceManager::controlRefusal(name))
            return refused;
        const ServiceStatus now = status(name);
        if (now.state == ServiceState::Unknown)
            return now.error;
        if (now.state == ServiceState::Running || now.state == ServiceState::StartPending)
            return ServiceError::AlreadyRunning;
        // Waits only until the program runs (Type=exec): the caller's own wait polls the state.
        return run({QStringLiteral("start"), unitName(name)});
    }

    uint32_t stop(const QString& name) override {
        if (const uint32_t refused = ServiceManager::controlRefusal(name))
            return refused;
        const ServiceStatus now = status(name);
        if (now.state == ServiceState::Unknown)
            return now.error;
        if (now.state == ServiceState::Stopped)
            return ServiceError::NotActive;
        return run({QStringLiteral("stop"), QStringLiteral("--no-block"), unitName(name)});
    }

private:
    static QString unitName(const QString& name) { return SystemdUnitName(name); }
    QString unitPath(const QString& name) const { return FSetup.unitFolder + u'/' + unitName(name); }

    uint32_t run(const QStringList& arguments) const {
        const SystemctlOutcome outcome = FSetup.systemctl(arguments);
        if (!outcome.finished)
            return ServiceError::RequestTimeout;
        if (outcome.exitCode != 0) {
            PlatformLog::write(QStringLiteral("[SystemdServiceManager.run] systemctl ") + arguments.join(u' ') +
                                   QStringLiteral(" exited with ") + QString::number(outcome.exitCode), true);
            return ServiceError::ServiceSpecificError;
        }
        return ServiceError::None;
    }

    SystemdSetup FSetup;
};

}  // namespace

ServiceStatus SystemdStatusFromShow(const QByteArray& showOutput) {
    const QMap<QByteArray, QByteArray> properties = ShowProperties(showOutput);
    const QByteArray load = properties.value("LoadState");
    const QByteArray active = properties.value("ActiveState");
    const bool ended = active == "inactive" || active == "failed";
    if (load.isEmpty() || active.isEmpty() || (load != "loaded" && ended))
        return {ServiceState::Unknown, ServiceError::DoesNotExist};
    if (ended)
        return {ServiceState::Stopped, ServiceError::None};
    if (active == "activating")
        return {ServiceState::StartPending, ServiceError::None};
    if (active == "deactivating")
        return {ServiceState::StopPending, ServiceError::None};
    return {StateOfActive(properties.value("SubState"), properties.value("ExecMainStartTimestampMonotonic")),
            ServiceError::None};
}

std::unique_ptr<IServiceManager> CreateSystemdServiceManager(SystemdSetup setup) {
    return std::make_unique<SystemdServiceManager>(std::move(setup));
}
