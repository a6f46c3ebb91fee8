#include "server/identity_server_hooks.h"

#include "server/host_passwords.h"

void IdentityServerHooks::SetHostPassword(const QString& Password, bool MachineBound) {
    const IdentityStores stores = IdentityStores::forCallingThread();
    HostPasswords(stores).GF_SetHostPassword(Password, MachineBound);
}

QString IdentityServerHooks::GetHostPassword(bool Flag) {
    const IdentityStores stores = IdentityStores::forCallingThread();
    return HostPasswords(stores).GF_GetHostPassword(Flag);
}
