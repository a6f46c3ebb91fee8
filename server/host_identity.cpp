#include "server/host_identity.h"

#include "foundation/input_validation.h"
#include "foundation/program_log.h"
#include "server/access_accounts_migration.h"
#include "server/derived_id_remote.h"

#include <QUuid>

namespace {
const QString kIDKey = QStringLiteral("ID");
const QString kGuidKey = QStringLiteral("guid_remote");
const QString kOnBookKey = QStringLiteral("is_onbook");
const QString kDeviceGuidKey = QStringLiteral("Device_GUID");
}  // namespace

QString HostIdentity::GF_GetIDRemote() {
    if (const std::optional<OldAccessSettings> old = PendingAccessAccountsMigration(FStores); old && !old->Guid.isEmpty()) {
        // Only a whole identifier is kept: a shorter one would be sent at login as this
        // computer's identity, where an empty one lets the service assign a valid one.
        const QString derived = GF_ComputeIDRemote();
        if (GF_IsValidIDRemote(derived))
            StoreConfigText(FStores.machine(), kIDKey, derived);
    }
    return StoredOrOtherProductValue(GF_GetZOVIdRemoteFromRegistry(), kIDKey);
}

QString HostIdentity::GF_GetGuidRemote() {
    if (const std::optional<OldAccessSettings> old = PendingAccessAccountsMigration(FStores); old && !old->Guid.isEmpty())
        StoreConfigText(FStores.machine(), kGuidKey, old->Guid);
    return StoredOrOtherProductValue(GF_GetZOVComputerGuidFromRegistry(), kGuidKey);
}

QString HostIdentity::GF_GetIsOnBook() {
    const QString value = ReadConfigText(FStores.sessionScoped(), kOnBookKey);
    return value.isEmpty() ? QStringLiteral("0") : value;
}

QString HostIdentity::DeviceGuid() {
    QString guid = ReadConfigText(FStores.machine(), kDeviceGuidKey);
    if (guid.isEmpty()) {
        guid = GF_NewGuidString();
        StoreConfigText(FStores.machine(), kDeviceGuidKey, guid);
        GF_WriteLog(QStringLiteral("[TPrimaryForm.FormCreate] - GV_Device_GUID ") + guid, true);
    }
    return guid;
}

QString HostIdentity::StoredOrOtherProductValue(const QString& otherProductValue, const QString& key) {
    return otherProductValue.isEmpty() ? ReadConfigText(FStores.sessionScoped(), key) : otherProductValue;
}

QString GF_GetZOVIdRemoteFromRegistry() {
    GF_WriteLog(QStringLiteral("[UN_GlobalFunctions.GF_GetZOVIdRemoteFromRegistry] Unable to open registry key"), true);
    return {};
}

QString GF_GetZOVComputerGuidFromRegistry() {
    GF_WriteLog(QStringLiteral("[UN_GlobalFunctions.GF_GetZOVComputerGuidFromRegistry] Unable to open registry key"), true);
    return {};
}

QString GF_NewGuidString() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower(); }
