#pragma once
// The one-time take-over of the earlier access-account file's settings. It is due while the
// machine database's `IDMIG` is not "S"; the start-up sets it once the identifier, the remote
// GUID and the custom password have each had their chance to migrate.

#include "server/access_accounts_file.h"
#include "server/identity_stores.h"

#include <optional>

// The old file's settings while the migration is due and the file (named by
// GF_GetAccessAccountsIniName in the stores' program folder) is an access-account file; none
// otherwise.
std::optional<OldAccessSettings> PendingAccessAccountsMigration(const IdentityStores& Stores);

// `IDMIG` := "S" in the machine database: the migration never runs again.
bool MarkAccessAccountsMigrated(const IdentityStores& Stores);
