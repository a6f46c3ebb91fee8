#include "server/identity_startup.h"

#include "server/derived_id_remote.h"
#include "server/host_passwords.h"
#include "tests/server/identity_fixture.h"
#include "tests/support/program_log_capture.h"

#include <QRegularExpression>

namespace {

using IdentityStartup = IdentityInstallation;

// What one start of the program leaves in the program-wide values.
struct StartResult {
    QString id, guid, password, mode, deviceGuid, iniName;
    bool onBook = false;
};

StartResult Start(const IdentityStores& stores) {
    LoadIdentityAtStartup(stores);
    return {GV_IDRemote.get(),     GV_GuidRemote.get(),   GV_HostPassword.get(), GV_HostPasswordType.get(),
            GV_Device_GUID.get(), GV_AccessAccountsIniName.get(), GV_IsOnBook.load()};
}

TEST_F(IdentityStartup, TheFirstStartMigratesTheOldFileAndTheSecondReadsItBack) {
    ProgramLogCapture log;
    WriteOldAccessAccounts(QStringLiteral("6c1d9e20-5b7a-4f3e-9d8c-2a1b0c9d8e7f"),
                           EncryptedWithFixedKey(QStringLiteral("unattended 42")));
    const StartResult first = Start(Stores());
    EXPECT_EQ(first.iniName, QStringLiteral("ZandrexRemote.ini"));
    EXPECT_EQ(first.id, GF_ComputeIDRemote());
    EXPECT_EQ(first.id.size(), 9);
    EXPECT_EQ(first.guid, QStringLiteral("6c1d9e20-5b7a-4f3e-9d8c-2a1b0c9d8e7f"));
    EXPECT_EQ(first.password, QStringLiteral("unattended 42"));
    EXPECT_EQ(first.mode, QStringLiteral("C"));
    EXPECT_FALSE(first.onBook);
    EXPECT_EQ(Machine->GetConfigValueS(QStringLiteral("IDMIG")), QStringLiteral("S"));
    EXPECT_EQ(DecryptWithMachineKey(Machine->GetConfigValueS(QStringLiteral("HP"))), QStringLiteral("unattended 42"));

    // The old file now says something else: a second start must not take it over again.
    WriteOldAccessAccounts(QStringLiteral("another-guid"), EncryptedWithFixedKey(QStringLiteral("another")));
    Reopen();
    const StartResult second = Start(Stores());
    EXPECT_EQ(second.id, first.id);
    EXPECT_EQ(second.guid, first.guid);
    EXPECT_EQ(second.password, QStringLiteral("unattended 42"));
    EXPECT_EQ(second.mode, QStringLiteral("C"));
    EXPECT_EQ(second.deviceGuid, first.deviceGuid);
    EXPECT_FALSE(log.text().contains(QStringLiteral("unattended 42")));
}

TEST_F(IdentityStartup, WithoutAnyStoredPasswordAnAutomaticOneIsMadeAndKeptAcrossARestart) {
    Machine->SetConfigValue(QStringLiteral("HP"), QStringLiteral("does not decrypt"), 0);
    Machine->SetConfigValue(QStringLiteral("is_onbook"), QStringLiteral("1"), 0);
    const StartResult first = Start(Stores());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{7}$")).match(first.password).hasMatch());
    EXPECT_EQ(first.mode, QStringLiteral("A"));
    EXPECT_EQ(first.id, QString()) << "none stored and no old file";
    EXPECT_TRUE(first.onBook);
    EXPECT_EQ(Machine->GetConfigValueS(QStringLiteral("IDMIG")), QStringLiteral("S"));

    // The program restarts itself: it keeps the automatic password for the next start only.
    const IdentityStores stores = Stores();
    ASSERT_TRUE(HostPasswords(stores).GF_SetTemporaryHostPassword());
    Reopen();
    const StartResult restarted = Start(Stores());
    EXPECT_EQ(restarted.password, first.password);
    EXPECT_EQ(restarted.mode, QStringLiteral("A"));
    EXPECT_EQ(restarted.deviceGuid, first.deviceGuid);
    Reopen();
    EXPECT_NE(Start(Stores()).password, first.password) << "a normal start after that makes a new one";
}

}  // namespace
