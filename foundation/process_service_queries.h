#pragma once
// The service tests of the process functions: the same state query as SU_GetServiceState, with a
// last-error text of their own.

#include "foundation/guarded_value.h"

#include <QString>
#include <cstdint>

// The system's message for the last step of the last query here. Written by whichever thread calls.
extern GuardedValue<QString> PF_LastServiceErrorText;

// 1 stopped, 2 start pending, 3 stop pending, 4 running; 0 when the state cannot be read.
uint32_t PF_GetServiceState(const QString& MachineName, const QString& ServiceName);
// State not 0.
bool PF_ServiceExists(const QString& MachineName, const QString& ServiceName);
// State 4 (running).
bool PF_ServiceIsRunning(const QString& MachineName, const QString& ServiceName);
