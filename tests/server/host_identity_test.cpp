#include "server/host_identity.h"

#include "server/access_accounts_migration.h"
#include "server/derived_id_remote.h"
#include "tests/server/identity_fixture.h"
#include "tests/support/program_log_capture.h"

#include <QRegularExpression>

namespace {

using HostIdentityTest = IdentityInstallation;

TEST_F(HostIdentityTest, IdentifierGuidAndBookFlagComeFromTheSessionsDatabase) {
    Machine->SetConfigValue(QStringLiteral("ID"), QStringLiteral("111222333"), 0);
    Machine->SetConfigValue(QStringLiteral("guid_remote"), QStringLiteral("machine-guid"), 0);
    Machine->SetConfigValue(QStringLiteral("is_onbook"), QStringLiteral("1"), 0);
    User->SetConfigValue(QStringLiteral("ID"), QStringLiteral("444555666"), 0);
    User->SetConfigValue(QStringLiteral("guid_remote"), QStringLiteral("user-guid"), 0);
    const struct {
        const char* name;
        IdentityStores::Placement where;
        const char *id, *guid, *onBook;
    } cases[] = {
        {"single user", {}, "111222333", "machine-guid", "1"},
        {"multi-user, local session", kMultiUserLocalSession, "111222333", "machine-guid", "1"},
        {"remote session of a single-user program", {.MultiUser = false, .RemoteSession = true}, "111222333",
         "machine-guid", "1"},
        {"multi-user remote session", kMultiUserRemoteSession, "444555666", "user-guid", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const IdentityStores stores = Stores(c.where);
        HostIdentity identity(stores);
        EXPECT_EQ(identity.GF_GetIDRemote(), QLatin1String(c.id));
        EXPECT_EQ(identity.GF_GetGuidRemote(), QLatin1String(c.guid));
        EXPECT_EQ(identity.GF_GetIsOnBook(), QLatin1String(c.onBook));
    }
}

TEST_F(HostIdentityTest, TheOtherProductsRegistryIsReportedAbsentAndTheStoredValuesServe) {
    ProgramLogCapture log;
    const IdentityStores stores = Stores();
    HostIdentity identity(stores);
    EXPECT_EQ(identity.GF_GetIDRemote(), QString()) << "nothing stored: the service assigns one at login";
    Machine->SetConfigValue(QStringLiteral("guid_remote"), QStringLiteral("stored-guid"), 0);
    EXPECT_EQ(identity.GF_GetGuidRemote(), QStringLiteral("stored-guid"));
    const QString text = log.text();
    EXPECT_TRUE(text.contains(QStringLiteral("[UN_GlobalFunctions.GF_GetZOVIdRemoteFromRegistry] Unable to open registry key")));
    EXPECT_TRUE(text.contains(QStringLiteral("[UN_GlobalFunctions.GF_GetZOVComputerGuidFromRegistry] Unable to open registry key")));
}

TEST_F(HostIdentityTest, TheOldFileGivesADerivedIdentifierAndItsGuidWhileTheMigrationIsDue) {
    WriteOldAccessAccounts(QStringLiteral("old-guid"), QString());
    Machine->SetConfigValue(QStringLiteral("ID"), QStringLiteral("111222333"), 0);
    const IdentityStores stores = Stores(kMultiUserRemoteSession);
    HostIdentity identity(stores);

    EXPECT_EQ(identity.GF_GetIDRemote(), QString()) << "the session reads the user's database";
    EXPECT_EQ(identity.GF_GetGuidRemote(), QString());
    EXPECT_EQ(Machine->GetConfigValueS(QStringLiteral("ID")), GF_ComputeIDRemote()) << "stored in the machine database";
    EXPECT_EQ(Machine->GetConfigValueS(QStringLiteral("guid_remote")), QStringLiteral("old-guid"));

    Machine->SetConfigValue(QStringLiteral("ID"), QStringLiteral("777888999"), 0);
    Machine->SetConfigValue(QStringLiteral("guid_remote"), QStringLiteral("service-guid"), 0);
    ASSERT_TRUE(MarkAccessAccountsMigrated(stores));
    identity.GF_GetIDRemote();
    identity.GF_GetGuidRemote();
    EXPECT_EQ(Machine->GetConfigValueS(QStringLiteral("ID")), QStringLiteral("777888999")) << "migrated once only";
    EXPECT_EQ(Machine->GetConfigValueS(QStringLiteral("guid_remote")), QStringLiteral("service-guid"));
}

TEST_F(HostIdentityTest, AnOldFileWithoutGuidMigratesNoIdentity) {
    WriteOldAccessAccounts(QString(), EncryptedWithFixedKey(QStringLiteral("old secret")));
    Machine->SetConfigValue(QStringLiteral("ID"), QStringLiteral("111222333"), 0);
    const IdentityStores stores = Stores();
    HostIdentity identity(stores);
    EXPECT_EQ(identity.GF_GetIDRemote(), QStringLiteral("111222333"));
    EXPECT_EQ(identity.GF_GetGuidRemote(), QString());
}

TEST_F(HostIdentityTest, TheDeviceGuidIsMadeOnceInTheMachineDatabase) {
    ProgramLogCapture log;
    const IdentityStores stores = Stores(kMultiUserRemoteSession);
    const QString first = HostIdentity(stores).DeviceGuid();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"))
                    .match(first)
                    .hasMatch())
        << first.toStdString();
    EXPECT_EQ(Machine->GetConfigValueS(QStringLiteral("Device_GUID")), first);
    EXPECT_EQ(User->GetConfigValueS(QStringLiteral("Device_GUID")), QString());
    EXPECT_EQ(HostIdentity(stores).DeviceGuid(), first);
    EXPECT_EQ(log.text().count(QStringLiteral("[TPrimaryForm.FormCreate] - GV_Device_GUID ") + first), 1);
}

TEST(NewGuidString, IsLowerCaseWithoutBracesAndNewEachTime) {
    const QString guid = GF_NewGuidString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{8}(-[0-9a-f]{4}){3}-[0-9a-f]{12}$")).match(guid).hasMatch())
        << guid.toStdString();
    EXPECT_NE(GF_NewGuidString(), guid);
}

}  // namespace
