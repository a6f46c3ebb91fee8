#include "foundation/hook_slot.h"

#include "foundation/program_log.h"

void LogUnregisteredHook(const char* operation, const char* part) {
    GF_WriteLog(QStringLiteral("[%1] no %2 registered").arg(QLatin1String(operation), QLatin1String(part)), false);
}
