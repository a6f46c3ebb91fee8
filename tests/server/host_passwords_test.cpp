#include "server/host_passwords.h"

#include "foundation/string_encryption.h"
#include "server/access_accounts_migration.h"
#include "tests/server/identity_fixture.h"
#include "tests/support/program_log_capture.h"

#include <QRegularExpression>

namespace {

using HostPasswordsTest = IdentityInstallation;

const QString kHP = QStringLiteral("HP");
const QString kTHP = QStringLiteral("THP");

TEST_F(HostPasswordsTest, TheCustomPasswordIsStoredUnderTheMachineKey) {
    const IdentityStores stores = Stores();
    HostPasswords passwords(stores);
    ASSERT_TRUE(passwords.GF_SetHostPassword(QStringLiteral("pässword 1"), true));
    const QString stored = Machine->GetConfigValueS(kHP);
    EXPECT_NE(stored, QStringLiteral("pässword 1"));
    EXPECT_EQ(DecryptWithMachineKey(stored), QStringLiteral("pässword 1"));
    EXPECT_EQ(passwords.GF_GetHostPassword(false), QStringLiteral("pässword 1"));
    EXPECT_EQ(passwords.GF_GetHostPassword(true), stored);

    ASSERT_TRUE(passwords.GF_SetHostPassword(stored, false)) << "an encrypted value is stored as it is";
    EXPECT_EQ(Machine->GetConfigValueS(kHP), stored);
    ASSERT_TRUE(passwords.GF_SetHostPassword(QString(), false));
    EXPECT_EQ(passwords.GF_GetHostPassword(false), QString());
}

TEST_F(HostPasswordsTest, MultiUserModeWritesTheCustomPasswordToTheUsersDatabase) {
    const IdentityStores stores = Stores(kMultiUserLocalSession);
    ASSERT_TRUE(HostPasswords(stores).GF_SetHostPassword(QStringLiteral("mine"), true));
    EXPECT_EQ(DecryptWithMachineKey(User->GetConfigValueS(kHP)), QStringLiteral("mine"));
    EXPECT_EQ(Machine->GetConfigValueS(kHP), QString());
}

TEST_F(HostPasswordsTest, StoringWithoutADatabaseFails) {
    const IdentityStores stores(nullptr, nullptr, {}, ProgramFolder.path());
    EXPECT_FALSE(HostPasswords(stores).GF_SetHostPassword(QStringLiteral("x"), true));
    EXPECT_EQ(HostPasswords(stores).GF_GetHostPassword(false), QString());
}

TEST_F(HostPasswordsTest, AStoredPasswordThatDoesNotDecryptReadsAsNone) {
    const QString foreign = Encrypt128NetComp(QStringLiteral("secret"), QStringLiteral("another machine#z"));
    const struct {
        const char* name;
        QString stored;
    } cases[] = {{"another machine's key", foreign}, {"not Base64", QStringLiteral("!!not base64!!")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Machine->SetConfigValue(kHP, c.stored, 0);
        const IdentityStores stores = Stores();
        EXPECT_EQ(HostPasswords(stores).GF_GetHostPassword(false), QString());
        EXPECT_EQ(HostPasswords(stores).GF_GetHostPassword(true), c.stored);
    }
}

TEST_F(HostPasswordsTest, InAMultiUserRemoteSessionTheUsersOwnPasswordWins) {
    const QString machineStored = EncryptWithMachineKey(QStringLiteral("machine pw"));
    Machine->SetConfigValue(kHP, machineStored, 0);
    User->SetConfigValue(kHP, EncryptWithMachineKey(QStringLiteral("user pw")), 0);
    const IdentityStores stores = Stores(kMultiUserRemoteSession);
    EXPECT_EQ(HostPasswords(stores).GF_GetHostPassword(false), QStringLiteral("user pw"));
    EXPECT_EQ(HostPasswords(Stores(kMultiUserLocalSession)).GF_GetHostPassword(false), QStringLiteral("machine pw"))
        << "outside a remote session the machine's password serves";
}

TEST_F(HostPasswordsTest, WithoutTheUsersOwnPasswordTheMachinesIsCopiedUnchanged) {
    const QString machineStored = EncryptWithMachineKey(QStringLiteral("machine pw"));
    Machine->SetConfigValue(kHP, machineStored, 0);
    const IdentityStores stores = Stores(kMultiUserRemoteSession);
    EXPECT_EQ(HostPasswords(stores).GF_GetHostPassword(false), QStringLiteral("machine pw"));
    EXPECT_EQ(User->GetConfigValueS(kHP), machineStored) << "the encrypted form, not the password";
    EXPECT_EQ(HostPasswords(stores).GF_GetHostPassword(true), machineStored);
}

TEST_F(HostPasswordsTest, AMachinePasswordThatDoesNotDecryptIsNotCopied) {
    Machine->SetConfigValue(kHP, QStringLiteral("!!not base64!!"), 0);
    const IdentityStores stores = Stores(kMultiUserRemoteSession);
    EXPECT_EQ(HostPasswords(stores).GF_GetHostPassword(false), QString());
    EXPECT_EQ(User->GetConfigValueS(kHP), QString());
}

TEST_F(HostPasswordsTest, TheOldFilesPasswordIsTakenOverWhileTheMigrationIsDue) {
    ProgramLogCapture log;
    WriteOldAccessAccounts(QStringLiteral("old-guid"), EncryptedWithFixedKey(QStringLiteral("old secret")));
    const IdentityStores stores = Stores(kMultiUserRemoteSession);
    HostPasswords passwords(stores);
    EXPECT_EQ(passwords.GF_GetHostPassword(false), QStringLiteral("old secret"));
    const QString stored = Machine->GetConfigValueS(kHP);
    EXPECT_EQ(DecryptWithMachineKey(stored), QStringLiteral("old secret")) << "in the machine database";
    EXPECT_EQ(passwords.GF_GetHostPassword(true), stored) << "a raw read gets the stored form";

    ASSERT_TRUE(MarkAccessAccountsMigrated(stores));
    ASSERT_TRUE(passwords.GF_SetHostPassword(QString(), false));
    Machine->SetConfigValue(kHP, QString(), 0);
    EXPECT_EQ(passwords.GF_GetHostPassword(false), QString()) << "taken over once only";
    EXPECT_FALSE(log.text().contains(QStringLiteral("old secret")));
}

TEST_F(HostPasswordsTest, AnOldPasswordThatDoesNotDecryptKeepsTheStoredOne) {
    WriteOldAccessAccounts(QStringLiteral("old-guid"), QStringLiteral("garbage"));
    const QString stored = EncryptWithMachineKey(QStringLiteral("current"));
    Machine->SetConfigValue(kHP, stored, 0);
    const IdentityStores stores = Stores();
    EXPECT_EQ(HostPasswords(stores).GF_GetHostPassword(false), QStringLiteral("current"));
    EXPECT_EQ(Machine->GetConfigValueS(kHP), stored);
}

TEST_F(HostPasswordsTest, ACustomPasswordGivesModeCAndNoneAnAutomaticOne) {
    const IdentityStores stores = Stores();
    HostPasswords passwords(stores);
    GV_HostPassword = QStringLiteral("custom");
    passwords.GF_InitCurrentPassword();
    EXPECT_EQ(GV_HostPassword.get(), QStringLiteral("custom"));
    EXPECT_EQ(GV_HostPasswordType.get(), QStringLiteral("C"));

    GV_HostPassword = QString();
    passwords.GF_InitCurrentPassword();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{7}$")).match(GV_HostPassword.get()).hasMatch());
    EXPECT_EQ(GV_HostPasswordType.get(), QStringLiteral("A"));
}

TEST_F(HostPasswordsTest, AKeptAutomaticPasswordServesExactlyOneStart) {
    for (const IdentityStores::Placement where : {IdentityStores::Placement{}, kMultiUserLocalSession}) {
        SCOPED_TRACE(where.MultiUser ? "multi-user: the user's database" : "single user: the machine database");
        TDBUser* keeper = where.MultiUser ? User.get() : Machine.get();
        const IdentityStores stores = Stores(where);
        HostPasswords passwords(stores);
        GV_HostPassword = QStringLiteral("a1b2c3d");
        GV_HostPasswordType = QStringLiteral("A");
        ASSERT_TRUE(passwords.GF_SetTemporaryHostPassword());
        EXPECT_EQ(keeper->GetConfigValueS(kTHP), QStringLiteral("a1b2c3d"));

        GV_HostPassword = QString();
        passwords.GF_InitCurrentPassword();
        EXPECT_EQ(GV_HostPassword.get(), QStringLiteral("a1b2c3d"));
        EXPECT_EQ(GV_HostPasswordType.get(), QStringLiteral("A"));
        EXPECT_EQ(passwords.GF_GetTemporaryHostPassword(), QString()) << "read once, then empty";
    }
}

TEST_F(HostPasswordsTest, ACustomPasswordIsNeverKeptInPlainText) {
    const IdentityStores stores = Stores();
    HostPasswords passwords(stores);
    Machine->SetConfigValue(kTHP, QStringLiteral("stale"), 0);
    GV_HostPassword = QStringLiteral("custom");
    GV_HostPasswordType = QStringLiteral("C");
    ASSERT_TRUE(passwords.GF_SetTemporaryHostPassword());
    EXPECT_EQ(Machine->GetConfigValueS(kTHP), QString());
}

}  // namespace
