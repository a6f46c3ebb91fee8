// The saved accounts over a real user database: a name saved again in another letter case
// replaces its row, a Base64 password ending in "=" is stored escaped and comes back unchanged
// in the combo and in CurrentMA, the combo keeps the current account and drops the session-only
// one, and removing the last account clears the three keys.

#include "foundation/ini_escape.h"
#include "foundation/string_encryption.h"
#include "tests/support/fake_machine_identity.h"
#include "tests/ui/program_databases.h"
#include "ui/accounts/account_functions.h"
#include "ui/accounts/saved_accounts.h"

#include <QComboBox>
#include <gtest/gtest.h>

namespace {

class SavedAccounts : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(Databases.Install(), ""); }
    QString Config(const char* key) { return Databases.User->GetConfigValueS(QString::fromLatin1(key)); }

    FakeMachineIdentity Machine;
    ProgramDatabases Databases;
};

// An encrypted password that ends in "=" (Base64 padding); the encryption is salted, so a few tries.
QString EncryptedEndingInEquals() {
    for (int i = 0; i < 1000; ++i)
        if (const QString text = EncryptWithMachineKey(QStringLiteral("secret-%1").arg(i)); text.endsWith('='))
            return text;
    return {};
}

TEST_F(SavedAccounts, ANameSavedAgainInAnotherCaseReplacesItsRowAndANewNameIsAppended) {
    ASSERT_TRUE(MAF_SaveAccount(QStringLiteral(" op1 "), QStringLiteral("first"), false));
    ASSERT_TRUE(MAF_SaveAccount(QStringLiteral("other"), QStringLiteral("x"), false));
    ASSERT_TRUE(MAF_SaveAccount(QStringLiteral("Op1"), QStringLiteral(" second "), false));
    const QStringList rows = SavedAccountRows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(RowUserName(rows[0]), "Op1");
    EXPECT_EQ(DecryptWithMachineKey(RowEncryptedPassword(rows[0])), "second");
    EXPECT_EQ(RowUserName(rows[1]), "other");
    const CurrentAccount current = ReadCurrentMA();
    EXPECT_EQ(current.user, "Op1");
    EXPECT_EQ(DecryptWithMachineKey(current.encryptedPassword), "second");
}

TEST_F(SavedAccounts, APasswordEndingInEqualsIsStoredEscapedAndComesBackUnchanged) {
    const QString encrypted = EncryptedEndingInEquals();
    ASSERT_FALSE(encrypted.isEmpty());
    ASSERT_TRUE(MAF_SaveAccount(QStringLiteral("op1"), encrypted, true));
    const QStringList rows = SavedAccountRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows[0].endsWith("&#61;")) << rows[0].toStdString();
    EXPECT_EQ(rows[0].count('='), 1);
    EXPECT_EQ(Config("CurrentMA"), "op1|" + encrypted);

    QComboBox combo;
    RiempiComboboxAccounts(&combo, true);
    ASSERT_EQ(combo.count(), 1);
    EXPECT_EQ(combo.itemText(0), "op1");
    EXPECT_EQ(combo.itemData(0).toString(), "op1|" + encrypted);
}

TEST_F(SavedAccounts, TheComboKeepsTheCurrentAccountAndDropsTheSessionOnlyOne) {
    for (const char* name : {"a", "b", "c"})
        ASSERT_TRUE(MAF_SaveAccount(QString::fromLatin1(name), QStringLiteral("pw"), false));
    ASSERT_TRUE(MAF_SaveAccount(QStringLiteral("b"), QStringLiteral("pw2"), false));
    QComboBox combo;
    SetTempCurrentMA(QStringLiteral("t|x"));
    RiempiComboboxAccounts(&combo, true);
    EXPECT_EQ(combo.currentText(), "b");
    EXPECT_TRUE(TempCurrentMA().isEmpty());
    RiempiComboboxAccounts(&combo, false);
    EXPECT_EQ(combo.currentText(), "a");

    ASSERT_TRUE(Databases.User->DeleteAllRercordByKey(QStringLiteral("M_ACCOUNTS")));
    RiempiComboboxAccounts(&combo, true);
    EXPECT_EQ(combo.count(), 0);
    EXPECT_EQ(combo.currentIndex(), -1);
}

TEST_F(SavedAccounts, RemovingTheLastAccountClearsTheThreeKeys) {
    ASSERT_TRUE(MAF_SaveAccount(QStringLiteral("a"), QStringLiteral("pw"), false));
    ASSERT_TRUE(MAF_SaveAccount(QStringLiteral("b"), QStringLiteral("pw"), false));
    ASSERT_TRUE(Databases.User->SetConfigValue("MasterAccountUsername", "b", 0));
    ASSERT_TRUE(Databases.User->SetConfigValue("MasterAccountPassword", "enc", 0));
    bool lastGone = true;
    ASSERT_TRUE(RemoveAccountRow(QStringLiteral("A"), lastGone));
    EXPECT_FALSE(lastGone);
    EXPECT_EQ(SavedAccountRows().size(), 1);
    EXPECT_EQ(Config("MasterAccountUsername"), "b");

    ASSERT_TRUE(RemoveAccountRow(QStringLiteral("b"), lastGone));
    EXPECT_TRUE(lastGone);
    EXPECT_TRUE(SavedAccountRows().isEmpty());
    for (const char* key : {"MasterAccountUsername", "MasterAccountPassword", "CurrentMA"})
        EXPECT_TRUE(Config(key).isEmpty()) << key;
    EXPECT_FALSE(RemoveAccountRow(QStringLiteral("b"), lastGone));
}

}  // namespace
