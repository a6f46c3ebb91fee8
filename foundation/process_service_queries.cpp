#include "foundation/process_service_queries.h"

#include "foundation/service_utils.h"

GuardedValue<QString> PF_LastServiceErrorText;

uint32_t PF_GetServiceState(const QString& MachineName, const QString& ServiceName) {
    const ServiceStatus status = QueryServiceStatus(MachineName, ServiceName);
    PF_LastServiceErrorText = ServiceMessageText(status.error);
    return uint32_t(status.state);
}

bool PF_ServiceExists(const QString& MachineName, const QString& ServiceName) {
    return PF_GetServiceState(MachineName, ServiceName) != uint32_t(ServiceState::Unknown);
}

bool PF_ServiceIsRunning(const QString& MachineName, const QString& ServiceName) {
    return PF_GetServiceState(MachineName, ServiceName) == uint32_t(ServiceState::Running);
}
