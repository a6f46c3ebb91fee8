#pragma once
// The program's service operations: install, remove, start, stop and query any service of the
// local machine through the machine's service manager (platform/service_manager.h), and the
// shortcuts fixed to the program's own service "ZandrexService". Failures answer false, 0 or an
// empty text; the reason stays in SU_LastErrorText (and, for install and delete, SU_LastErrorCode).

#include "foundation/guarded_value.h"
#include "platform/service_manager.h"

#include <QString>
#include <atomic>
#include <chrono>
#include <cstdint>

// The system's message for the last error code of the last operation ("The operation completed
// successfully." when its last step succeeded). Written by whichever thread calls.
extern GuardedValue<QString> SU_LastErrorText;
// The last error code of SU_InstallService and SU_DeleteService.
extern std::atomic<uint32_t> SU_LastErrorCode;

inline constexpr char kZandrexServiceName[] = "ZandrexService";
inline constexpr char kZandrexServiceDisplayName[] = "ZandrexRemoteService";
// The longest a start or stop waits for its state, on the program's clock: a service stuck in a
// pending state would otherwise hold the caller for ever.
inline constexpr std::chrono::seconds kServiceWaitBound{30};

// The system's message for a code, the success text for 0.
QString ServiceMessageText(uint32_t Code);
// The state query every service test shares: the machine must be the local one (empty, ".",
// "localhost" or this machine's name; another machine's manager is out of reach: 1722).
ServiceStatus QueryServiceStatus(const QString& MachineName, const QString& ServiceName);

// Creates the service, started automatically with the machine where the backend can. Account and
// Password both given: it runs as that account (the password is not needed on this system, and not
// kept); otherwise as the system account. Interactive has no meaning here.
bool SU_InstallService(const QString& BinaryPath, const QString& ServiceName, const QString& DisplayName,
                       const QString& Account, const QString& Password, bool Interactive);
// Removes the service; a running one goes once it stops.
bool SU_DeleteService(const QString& ServiceName);
// 1 stopped, 2 start pending, 3 stop pending, 4 running; 0 when the state cannot be read.
uint32_t SU_GetServiceState(const QString& MachineName, const QString& ServiceName);
bool SU_ServiceExists(const QString& MachineName, const QString& ServiceName);
bool SU_ServiceIsRunning(const QString& MachineName, const QString& ServiceName);
// The binary path as configured; empty when unavailable.
QString SU_GetServicePath(const QString& MachineName, const QString& ServiceName);
// Starts the service and waits (blocking the thread, polling the state on the program's clock)
// until it runs: true then; false when the request failed (a running service: 1056), the service
// ended while starting, or kServiceWaitBound passed.
bool SU_StartService(const QString& MachineName, const QString& ServiceName);
// Stops the service and waits, keeping the thread's event loop running, until it stopped: true
// then, and for a service that was not running (1062 recorded); false when the request failed or
// kServiceWaitBound passed.
bool SU_StopService(const QString& MachineName, const QString& ServiceName);

bool SU_ZandrexServiceExists();
bool SU_StartZandrexService();
// Running := the service runs; only when it runs, Path := its binary path (else left untouched).
void SU_GetZandrexServicePath(bool& Running, QString& Path);
