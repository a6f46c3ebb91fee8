#include "server/access_accounts_migration.h"

namespace {
const QString kMigrationKey = QStringLiteral("IDMIG");
const QString kMigrated = QStringLiteral("S");
}  // namespace

std::optional<OldAccessSettings> PendingAccessAccountsMigration(const IdentityStores& Stores) {
    if (ReadConfigText(Stores.machine(), kMigrationKey) == kMigrated)
        return std::nullopt;
    return ReadOldAccessSettings(Stores.programFolder() + GF_GetAccessAccountsIniName(Stores.programFolder()));
}

bool MarkAccessAccountsMigrated(const IdentityStores& Stores) {
    return StoreConfigText(Stores.machine(), kMigrationKey, kMigrated);
}
