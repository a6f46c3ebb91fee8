#include "server/host_passwords.h"

#include "foundation/global_vars.h"
#include "foundation/program_functions.h"
#include "foundation/string_encryption.h"
#include "server/access_accounts_migration.h"

namespace {
const QString kCustomPasswordKey = QStringLiteral("HP");
const QString kKeptPasswordKey = QStringLiteral("THP");
const QString kCustomMode = QStringLiteral("C");
const QString kAutomaticMode = QStringLiteral("A");

// A stored `HP` as the caller asked for it; one that does not decrypt reads as empty.
QString AsRequested(const QString& stored, bool raw) { return raw ? stored : DecryptWithMachineKey(stored); }

}  // namespace

bool HostPasswords::GF_SetHostPassword(const QString& Value, bool Encrypt) {
    return StoreConfigText(FStores.multiUserScoped(), kCustomPasswordKey, Encrypt ? EncryptWithMachineKey(Value) : Value);
}

QString HostPasswords::GF_GetHostPassword(bool Raw) {
    if (const QString migrated = MigratedPassword(Raw); !migrated.isEmpty())
        return migrated;
    const QString machineStored = ReadConfigText(FStores.machine(), kCustomPasswordKey);
    const QString machineValue = AsRequested(machineStored, Raw);
    if (!FStores.multiUserRemoteSession())
        return machineValue;
    TDBUser* user = FStores.sessionScoped();
    if (const QString userValue = AsRequested(ReadConfigText(user, kCustomPasswordKey), Raw); !userValue.isEmpty())
        return userValue;
    if (!machineValue.isEmpty())
        StoreConfigText(user, kCustomPasswordKey, machineStored);
    return machineValue;
}

// The old file's password, stored under the machine key. A value that does not decrypt is not
// taken over: it would replace a custom password by none. A raw read gets the stored form, as
// every raw read does.
QString HostPasswords::MigratedPassword(bool Raw) {
    const std::optional<OldAccessSettings> old = PendingAccessAccountsMigration(FStores);
    if (!old || old->EncryptedPassword.isEmpty())
        return {};
    const QString password = DecryptWithFixedKey(old->EncryptedPassword);
    if (password.isEmpty())
        return {};
    const QString stored = EncryptWithMachineKey(password);
    StoreConfigText(FStores.machine(), kCustomPasswordKey, stored);
    return Raw ? stored : password;
}

void HostPasswords::GF_InitCurrentPassword() {
    if (!GV_HostPassword.get().isEmpty()) {
        GV_HostPasswordType = kCustomMode;
        return;
    }
    QString password = GF_GetTemporaryHostPassword();
    if (password.isEmpty())
        password = GF_GenerateRandomPassword();
    GV_HostPassword = password;
    GV_HostPasswordType = kAutomaticMode;
}

// Only an automatic password is kept. The custom password has its own encrypted store; written
// here in plain text it would outlive its removal and come back as the automatic password of a
// later start.
bool HostPasswords::GF_SetTemporaryHostPassword() {
    const QString kept = GV_HostPasswordType.get() == kAutomaticMode ? GV_HostPassword.get() : QString();
    return StoreConfigText(FStores.multiUserScoped(), kKeptPasswordKey, kept);
}

QString HostPasswords::GF_GetTemporaryHostPassword() {
    TDBUser* store = FStores.multiUserScoped();
    const QString kept = ReadConfigText(store, kKeptPasswordKey);
    if (!kept.isEmpty())
        StoreConfigText(store, kKeptPasswordKey, QString());
    return kept;
}
