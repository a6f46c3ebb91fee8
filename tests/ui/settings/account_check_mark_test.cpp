// The mark beside the operator-account combo of a window logged in at the local service: the
// service's answer to the "updatelogin1" a save sends marks the account in use green as verified,
// a wrong stored password (no token to stand in for it) red as refused; with the account switch
// off no mark shows, and loading the settings clears it.

#include "foundation/string_encryption.h"
#include "tests/ui/settings/two_factor_fixture.h"
#include "tools/localservice/account_book.h"
#include "ui/accounts/saved_accounts.h"

#include <QLineEdit>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

const QString kOperator = QStringLiteral("boss");
const QString kPassword = QStringLiteral("right-pw");

class AccountCheckMark : public TwoFactorWindow {
protected:
    void SetUp() override {
        TwoFactorWindow::SetUp();
        // The window logs each answer it shows in debug mode only; every reload of the pages reads it.
        ASSERT_TRUE(Databases.System->SetConfigValue(QStringLiteral("DebugMode"), QStringLiteral("1"), 0));
    }
    QToolButton* Mark() const { return Window->settings().widgets().scGPCharGlyphButton_AccountCheck; }
    // The account stored as the one in use, with no token of an earlier sign-in to stand in for
    // its password, and the pages reloaded.
    void UseAccount(const QString& password) {
        ASSERT_TRUE(SaveAccountRow(kOperator, EncryptWithMachineKey(password)));
        Databases.System->InsertToken(kOperator, QString(), 0, QStringLiteral("S"));
        Window->settings().SetAllSettingsFields(QStringLiteral("test"));
    }
    // A changed company name makes the save announce the computer with "updatelogin1", which
    // carries the account in use; true once the service's answer has been shown.
    bool Announce() {
        const int before = Verified;
        Window->settings().widgets().edit(QStringLiteral("scEdit_CompanyName"))->setText(QStringLiteral("Acme %1").arg(++Saves));
        Window->settings().widgets().scGPButton_SaveAllSettings->click();
        return PumpQtUntil([&] { return Captured.text().count(QStringLiteral("[ShowAccountVerified] ")) > before; }, 30s) &&
               (Verified = int(Captured.text().count(QStringLiteral("[ShowAccountVerified] "))), true);
    }
    int Saves = 0;
    int Verified = 0;
};

TEST_F(AccountCheckMark, TheServicesAnswerMarksTheAccountInUse) {
    Service.onServiceThread([](LocalServiceCore& core) {
        core.state().accounts.add({.username = kOperator, .password = kPassword, .roles = QStringLiteral("admin"), .idUser = QStringLiteral("7")});
    });
    UseAccount(kPassword);
    ASSERT_TRUE(Switch("scGPToggleSwitch_UseMasterAccount")->isChecked());
    ASSERT_TRUE(Announce());
    EXPECT_EQ(Mark()->text(), QStringLiteral("Account verified"));
    EXPECT_TRUE(Mark()->styleSheet().contains(QStringLiteral("#ff008000"))) << Mark()->styleSheet().toStdString();

    // Loading the settings clears the mark.
    Window->settings().SetAllSettingsFields(QStringLiteral("test"));
    EXPECT_EQ(Mark()->text(), QString());

    // A wrong password: the service refuses the account, and the switch is on.
    UseAccount(QStringLiteral("wrong-pw"));
    ASSERT_TRUE(Switch("scGPToggleSwitch_UseMasterAccount")->isChecked());
    ASSERT_TRUE(Announce());
    EXPECT_EQ(Mark()->text(), QStringLiteral("Account refused: wrong user name or password"));
    EXPECT_TRUE(Mark()->styleSheet().contains(QStringLiteral("#fff4430c"))) << Mark()->styleSheet().toStdString();

    // The switch off: the save forgets the account, and the answer shows no mark.
    Switch("scGPToggleSwitch_UseMasterAccount")->click();
    EXPECT_EQ(Mark()->text(), QString()) << "the switch's change clears the mark";
    ASSERT_TRUE(Announce());
    EXPECT_EQ(Mark()->text(), QString());
}

}  // namespace
