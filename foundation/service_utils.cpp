#include "foundation/service_utils.h"

#include "foundation/message_waits.h"
#include "platform/clock.h"
#include "platform/last_error.h"

#include <QSysInfo>

GuardedValue<QString> SU_LastErrorText;
std::atomic<uint32_t> SU_LastErrorCode{0};

namespace {

constexpr std::chrono::milliseconds kPollStep{100};
constexpr int64_t kPollStep100ns = 100 * 10'000;

bool IsLocalMachine(const QString& machine) {
    QString name = machine.trimmed();
    while (name.startsWith(u'\\'))
        name.remove(0, 1);
    return name.isEmpty() || name == u"." || name.compare(u"localhost", Qt::CaseInsensitive) == 0 ||
           name == u"127.0.0.1" || name.compare(QSysInfo::machineHostName(), Qt::CaseInsensitive) == 0;
}

void Record(uint32_t code) { SU_LastErrorText = ServiceMessageText(code); }

// Checks the machine, then runs the request on the local manager; 1722 for another machine.
template <class Request>
uint32_t OnLocalMachine(const QString& machine, Request&& request) {
    return IsLocalMachine(machine) ? request(ServiceManager::current()) : ServiceError::RemoteUnavailable;
}

}  // namespace

QString ServiceMessageText(uint32_t Code) {
    return Code == LastError::NoError ? QStringLiteral("The operation completed successfully.") : LastError::message(Code);
}

ServiceStatus QueryServiceStatus(const QString& MachineName, const QString& ServiceName) {
    if (!IsLocalMachine(MachineName))
        return {ServiceState::Unknown, ServiceError::RemoteUnavailable};
    return ServiceManager::current().status(ServiceName);
}

bool SU_InstallService(const QString& BinaryPath, const QString& ServiceName, const QString& DisplayName,
                       const QString& Account, const QString& Password, bool /*Interactive*/) {
    const bool asAccount = !Account.isEmpty() && !Password.isEmpty();
    const ServiceConfig config{ServiceName, DisplayName, BinaryPath, asAccount ? Account : QString()};
    const uint32_t code = ServiceManager::current().install(config);
    SU_LastErrorCode = code;
    Record(code);
    return code == ServiceError::None;
}

bool SU_DeleteService(const QString& ServiceName) {
    SU_LastErrorText = QString();
    const uint32_t code = ServiceManager::current().remove(ServiceName);
    if (code != ServiceError::None) {
        SU_LastErrorCode = code;
        Record(code);
    }
    return code == ServiceError::None;
}

uint32_t SU_GetServiceState(const QString& MachineName, const QString& ServiceName) {
    const ServiceStatus status = QueryServiceStatus(MachineName, ServiceName);
    Record(status.error);
    return uint32_t(status.state);
}

bool SU_ServiceExists(const QString& MachineName, const QString& ServiceName) {
    return SU_GetServiceState(MachineName, ServiceName) != uint32_t(ServiceState::Unknown);
}

bool SU_ServiceIsRunning(const QString& MachineName, const QString& ServiceName) {
    return SU_GetServiceState(MachineName, ServiceName) == uint32_t(ServiceState::Running);
}

QString SU_GetServicePath(const QString& MachineName, const QString& ServiceName) {
    ServiceConfig config;
    const uint32_t code =
        OnLocalMachine(MachineName, [&](IServiceManager& manager) { return manager.configuration(ServiceName, config); });
    Record(code);
    return code == ServiceError::None ? config.binaryPath : QString();
}

bool SU_StartService(const QString& MachineName, const QString& ServiceName) {
    const uint32_t code = OnLocalMachine(MachineName, [&](IServiceManager& manager) { return manager.start(ServiceName); });
    Record(code);
    if (code != ServiceError::None)
        return false;
    const IClock::TimePoint deadline = Clock::now() + kServiceWaitBound;
    for (;;) {
        const ServiceStatus status = ServiceManager::current().status(ServiceName);
        Record(status.error);
        if (status.state == ServiceState::Running)
            return true;
        // Ended while starting (its program exited), or gone: it will not run without a new start.
        if (status.state == ServiceState::Stopped || status.state == ServiceState::Unknown)
            return false;
        if (Clock::now() >= deadline) {
            Record(ServiceError::RequestTimeout);
            return false;
        }
        Clock::sleepFor(kPollStep);
    }
}

bool SU_StopService(const QString& MachineName, const QString& ServiceName) {
    SU_LastErrorText = QString();
    const uint32_t code = OnLocalMachine(MachineName, [&](IServiceManager& manager) { return manager.stop(ServiceName); });
    if (code != ServiceError::None)
        Record(code);
    // A refused stop still reports the service's state: a service that was not running is stopped.
    if (code == ServiceError::NotActive)
        return ServiceManager::current().status(ServiceName).state == ServiceState::Stopped;
    if (code != ServiceError::None)
        return false;
    const IClock::TimePoint deadline = Clock::now() + kServiceWaitBound;
    for (;;) {
        const ServiceStatus status = ServiceManager::current().status(ServiceName);
        // A service removed while it ran is gone once it has stopped.
        if (status.state == ServiceState::Stopped || status.error == ServiceError::DoesNotExist)
            return true;
        if (status.state == ServiceState::Unknown) {
            Record(status.error);
            return false;
        }
        if (Clock::now() >= deadline) {
            Record(ServiceError::RequestTimeout);
            return false;
        }
        GF_WaitWithoutBlockinApp(kPollStep100ns);
    }
}

bool SU_ZandrexServiceExists() { return SU_ServiceExists(QString(), QLatin1String(kZandrexServiceName)); }

bool SU_StartZandrexService() { return SU_StartService(QString(), QLatin1String(kZandrexServiceName)); }

void SU_GetZandrexServicePath(bool& Running, QString& Path) {
    Running = SU_ServiceIsRunning(QString(), QLatin1String(kZandrexServiceName));
    if (Running)
        Path = SU_GetServicePath(QString(), QLatin1String(kZandrexServiceName));
}
