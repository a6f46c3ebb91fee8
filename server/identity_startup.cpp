#include "server/identity_startup.h"

#include "foundation/global_vars.h"
#include "server/access_accounts_file.h"
#include "server/access_accounts_migration.h"
#include "server/host_identity.h"
#include "server/host_passwords.h"

void LoadIdentityAtStartup(const IdentityStores& Stores) {
    HostIdentity identity(Stores);
    HostPasswords passwords(Stores);
    GV_AccessAccountsIniName = GF_GetAccessAccountsIniName(Stores.programFolder());
    GV_IDRemote = identity.GF_GetIDRemote();
    GV_GuidRemote = identity.GF_GetGuidRemote();
    GV_IsOnBook = identity.GF_GetIsOnBook() == QLatin1String("1");
    GV_HostPassword = passwords.GF_GetHostPassword(false);
    MarkAccessAccountsMigrated(Stores);
    passwords.GF_InitCurrentPassword();
    GV_Device_GUID = identity.DeviceGuid();
}
