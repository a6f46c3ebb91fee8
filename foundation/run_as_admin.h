#pragma once
// Starting a program with administrator rights through the system's authorisation prompt.

#include "platform/elevation_broker.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

// Starts File with Parameters (split as a command line) elevated; StandardInput, when given,
// is written to its standard input. 0 when it started, 1223 when the prompt was dismissed, else
// the error code. OwnerWindow only places the prompt on Windows; here the authorisation agent
// chooses. Blocks until the prompt is answered.
uint32_t WF_RunAsAdmin(const QString& File, const QString& Parameters, uint64_t OwnerWindow,
                       const QByteArray& StandardInput = {});
uint32_t WF_RunAsAdmin(IElevationBroker& Broker, const QString& File, const QString& Parameters,
                       const QByteArray& StandardInput = {});
