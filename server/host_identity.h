#pragma once
// This computer's identity as the signalling service and the peers know it: the nine-digit
// identifier, the remote GUID, the address-book flag `is_onbook` and the installation's device
// GUID. The service may assign another identifier and GUID at login; these functions give what
// the program starts with.

#include "server/identity_stores.h"

#include <QString>

class HostIdentity {
public:
    explicit HostIdentity(const IdentityStores& Stores) : FStores(Stores) {}

    // The identifier: once, a derived one stored when the earlier access-account file is taken
    // over; then the other product's value, else the stored `ID` (empty when none is stored).
    QString GF_GetIDRemote();
    // The remote GUID the same way: the old file's GUID copied to `guid_remote` once; then the
    // other product's value, else the stored `guid_remote`.
    QString GF_GetGuidRemote();
    // `is_onbook`; "0" when absent.
    QString GF_GetIsOnBook();
    // The machine database's `Device_GUID`, made once (GF_NewGuidString) and stored when empty.
    QString DeviceGuid();

private:
    QString StoredOrOtherProductValue(const QString& otherProductValue, const QString& key);

    const IdentityStores& FStores;
};

// The identifier and GUID of the maker's other product. No such product exists on this
// platform: both report the key as unopened (always logged) and give an empty text.
QString GF_GetZOVIdRemoteFromRegistry();
QString GF_GetZOVComputerGuidFromRegistry();

// A new GUID as lower-case text without braces.
QString GF_NewGuidString();

inline QString GF_IfThenStr(bool Condition, const QString& WhenTrue, const QString& WhenFalse) {
    return Condition ? WhenTrue : WhenFalse;
}
