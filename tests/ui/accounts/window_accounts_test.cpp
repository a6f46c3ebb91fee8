// The window's account part: the account button opens the login box for nobody and the account
// menu for a logged-in operator; an accepted login reaches the settings (combo refilled, toggle
// on, everything saved) or, session-only, the announcement; closing the manage dialog with no
// account left switches the use-account toggle off.

#include "accounts_fixture.h"

#include "ui/accounts/window_accounts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QTest>

using namespace accounts_test;

namespace {

class WindowAccountsTest : public AccountsTest {
protected:
    void SetUp() override {
        AccountsTest::SetUp();
        Toggle.setCheckable(true);
        Accounts = std::make_unique<WindowAccounts>(
            WindowAccountsParts{.window = WindowHandle(),
                                .busy = [](bool) {},
                                .accountsCombo = &Combo,
                                .useAccountToggle = &Toggle,
                                .saveAllSettings = [this] { Calls << "saveAll"; },
                                .updateLogin = [this] { Calls << "updateLogin"; },
                                .loadRecordingSettings = [this] { Calls << "recording"; },
                                .returnToPreviousPage = [this] { Calls << "back"; },
                                .showLoginBox = [this] { Calls << "loginBox"; }},
            AccountLabelWidgets{}, AccountLabelSources{});
    }

    QComboBox Combo;
    QCheckBox Toggle;
    QStringList Calls;
    std::unique_ptr<WindowAccounts> Accounts;
};

TEST_F(WindowAccountsTest, TheAccountButtonOpensTheLoginBoxOrTheMenu) {
    QWidget anchor;
    QMenu menu;
    menu.addAction(QStringLiteral("Sign out"));
    Accounts->AccountButtonClick(&anchor, &menu);
    EXPECT_EQ(Calls, QStringList{"loginBox"});
    EXPECT_FALSE(menu.isVisible());

    CT_TOperatorInfo session;
    session.sOperatorRole = QStringLiteral("Admin");
    GV_OperatorInfo = session;
    Accounts->AccountButtonClick(&anchor, &menu);
    EXPECT_TRUE(menu.isVisible());
    EXPECT_EQ(Calls, QStringList{"loginBox"});
    menu.hide();
}

TEST_F(WindowAccountsTest, AnAcceptedLoginReachesTheSettingsOrTheAnnouncement) {
    TLoginBox box(nullptr, Accounts->loginBoxParts());
    box.scGPEdit_Username->setText(kAdmin.username);
    box.scGPPasswordEdit_PasswordLogin->setText(kAdmin.password);
    box.scGPCheckBox_StayLoggedAndSave->setChecked(true);
    box.scGPButton_LoginClick();
    EXPECT_EQ(Calls, (QStringList{"saveAll", "back"}));
    EXPECT_TRUE(Toggle.isChecked());
    ASSERT_EQ(Combo.count(), 1);
    EXPECT_EQ(Combo.currentText(), kAdmin.username);
    EXPECT_EQ(Combo.currentData().toString(), JoinAccount(ReadCurrentMA().user, ReadCurrentMA().encryptedPassword));

    Calls.clear();
    box.scGPEdit_Username->setText(kOperator.username);
    box.scGPPasswordEdit_PasswordLogin->setText(kOperator.password);
    box.scGPCheckBox_StayLoggedAndSave->setChecked(false);
    box.scGPButton_LoginClick();
    EXPECT_EQ(Calls, (QStringList{"updateLogin", "recording", "back"}));
    EXPECT_EQ(SplitAccount(TempCurrentMA()).user, kOperator.username);
}

TEST_F(WindowAccountsTest, ClosingTheManageDialogWithNoAccountLeftSwitchesTheToggleOff) {
    Toggle.setChecked(true);
    dialog_test::onDialog(QStringLiteral("ManageMOAccounts"), [](QWidget* form) {
        form->findChild<QPushButton*>(QStringLiteral("scGPButton_Close"))->click();
    });
    Accounts->OpenManageAccounts(nullptr);
    EXPECT_FALSE(Toggle.isChecked());
    EXPECT_EQ(Combo.count(), 0);
}

}  // namespace
