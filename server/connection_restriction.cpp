#include "server/connection_restriction.h"

#include "foundation/global_vars.h"

namespace {

bool Listed(const QStringList& entries, const QString& value) {
    if (value.isEmpty())
        return false;
    for (const QString& entry : entries)
        if (entry.compare(value, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

}  // namespace

bool GF_IsIDOrIPAllowed(const QString& id, const QString& ip) {
    if (!GV_ConnectionRestricted.load())
        return true;
    const QStringList entries = GV_RestrictedIDIP.get();
    return Listed(entries, id) || Listed(entries, ip);
}
