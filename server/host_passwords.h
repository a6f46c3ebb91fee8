#pragma once
// The host's access passwords. The custom password the user sets for unattended access is kept
// as `HP`, encrypted with the machine-bound pass phrase; the current password (the custom one,
// else an automatic one) and its access mode are program-wide values (GV_HostPassword,
// GV_HostPasswordType "C" or "A"); an automatic password survives a restart of the program as
// `THP`. The program compares no password itself: the signalling service checks them.
//
// Passwords are never written to a log.

#include "server/identity_stores.h"

#include <QString>

class HostPasswords {
public:
    explicit HostPasswords(const IdentityStores& Stores) : FStores(Stores) {}

    // Stores Value as `HP` (the user's database in multi-user mode), first encrypting it with the
    // machine-bound pass phrase when Encrypt is set. Callers give an encrypted value with Encrypt
    // off, a plain one with Encrypt on, or an empty text for "no custom password". False when
    // it could not be stored.
    bool GF_SetHostPassword(const QString& Value, bool Encrypt);
    // The custom password, decrypted, or as stored when Raw is set; empty when there is none or
    // the stored value does not decrypt. The earlier access-account file's password is taken
    // over first while the migration is due. In a multi-user remote session the user's own `HP`
    // wins; without one, the machine's stored value is copied to the user's database unchanged.
    QString GF_GetHostPassword(bool Raw);
    // Start-up, after GV_HostPassword was loaded from `HP`: a custom password gives access mode
    // "C"; otherwise the kept automatic password, else a new random one, with access mode "A".
    void GF_InitCurrentPassword();
    // Keeps the current automatic password as `THP` for the next start (the user's database in
    // multi-user mode). False when it could not be stored.
    bool GF_SetTemporaryHostPassword();
    // The kept password, emptied as it is read: it serves exactly one start.
    QString GF_GetTemporaryHostPassword();

private:
    QString MigratedPassword(bool Raw);

    const IdentityStores& FStores;
};
