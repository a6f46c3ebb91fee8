#pragma once
// The identity part of the main window's start-up.

#include "server/identity_stores.h"

// In this order: the name of the earlier access-account file (GV_AccessAccountsIniName), the
// identifier (GV_IDRemote), the remote GUID (GV_GuidRemote), the address-book flag (GV_IsOnBook),
// the custom password (GV_HostPassword); then the migration from the earlier file is marked done
// (`IDMIG` := "S"), the current password and its access mode are chosen, and the device GUID
// (GV_Device_GUID) is read, made once when missing. Main thread.
void LoadIdentityAtStartup(const IdentityStores& Stores);
