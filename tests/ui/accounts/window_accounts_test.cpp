// The window's account part. On a real main window: the home page's account button opens the login
// box for a visitor and the account menu for a logged-in operator; an accepted login from that box
// goes back to the remembered page (home with its identity panel again), a kept one reaches the
// settings and is saved with them; the settings page's "Accounts" button opens the saved accounts'
// dialog. With the surroundings played by the test: an accepted login reaches the settings (combo
// refilled, toggle on, everything saved) or, session-only, the announcement; closing the manage
// dialog with no account left switches the use-account toggle off.

#include "accounts_fixture.h"

#include "ui/accounts/login_box.h"
#include "ui/accounts/window_accounts.h"
#include "ui/home/home_page.h"
#include "ui/primary_form.h"
#include "ui/primary_form_widgets.h"
#include "ui/kit/toggle_switch.h"
#include "ui/settings/settings_pages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QMenu>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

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
                                .returnToPage = [this](QWidget*) { Calls << "back"; },
                                .scGPButton_ManageAccount = {}},
            AccountLabelWidgets{}, AccountLabelSources{});
    }

    QComboBox Combo;
    QCheckBox Toggle;
    QStringList Calls;
    std::unique_ptr<WindowAccounts> Accounts;
};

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

// A main window whose signalling link counts as up, over the fixture's databases and service.
class AccountsOnTheWindow : public AccountsTest {
protected:
    void SetUp() override {
        AccountsTest::SetUp();
        Form = std::make_unique<TPrimaryForm>();
        Form->updateAppState(CT_TClientState::Connected);
    }
    void TearDown() override {
        Form.reset();
        AccountsTest::TearDown();
    }

    PrimaryFormWidgets& W() { return Form->widgets(); }
    const HomePageWidgets& Home() { return Form->home().widgets(); }
    TLoginBox& Box() { return *Home().scGPPanel_LoginBox; }
    QMenu* AccountMenu() { return Form->home().accountButton().PopupMenu_AccountAction(); }
    bool LoginPageShown() {
        return W().PGV_Main->currentWidget() == W().Page_Home &&
               Home().scGPPageViewer_Anonymous_Login->currentWidget() == Home().scGPPageViewerPage_Login;
    }

    void LogIn(const ServiceAccount& Account, bool Keep) {
        Box().scGPEdit_Username->setText(Account.username);
        Box().scGPPasswordEdit_PasswordLogin->setText(Account.password);
        Box().scGPCheckBox_StayLoggedAndSave->setChecked(Keep);
        QTest::mouseClick(Box().scGPButton_Login, Qt::LeftButton);
    }

    std::unique_ptr<TPrimaryForm> Form;
};

TEST_F(AccountsOnTheWindow, TheAccountButtonLeadsAVisitorToTheLoginBoxAndBackHomeAndAnOperatorToTheMenu) {
    W().PGV_Main->setCurrentWidget(W().Page_Cronologia);
    W().scGPCharGlyphButton_Anonymous->click();
    ASSERT_TRUE(LoginPageShown());
    EXPECT_TRUE(Box().isVisibleTo(Home().scGPPageViewerPage_Login));
    EXPECT_FALSE(AccountMenu()->isVisible());

    LogIn(kOperator, false);
    EXPECT_EQ(GV_OperatorInfo.get().username, kOperator.username);
    EXPECT_EQ(SplitAccount(TempCurrentMA()).user, kOperator.username);
    // Back on the home page the user was sent to, with the identity and connect panels again.
    EXPECT_EQ(W().PGV_Main->currentWidget(), W().Page_Home);
    EXPECT_EQ(Home().scGPPageViewer_Anonymous_Login->currentWidget(), Home().scGPPageViewerPage_Anonymous);
    EXPECT_EQ(Home().scGPPageViewer_ConnectTo_ZandrexProducts->currentWidget(), Home().scGPPageViewerPage_ConnectTo);
    EXPECT_TRUE(Box().scGPEdit_Username->text().isEmpty());
    EXPECT_TRUE(Box().scGPPasswordEdit_PasswordLogin->text().isEmpty());

    W().scGPCharGlyphButton_Anonymous->click();
    EXPECT_TRUE(AccountMenu()->isVisible());
    EXPECT_FALSE(LoginPageShown());
    AccountMenu()->hide();
}

// The program ends without destructors: a refresh sequence's thread left unjoined after its end
// would stay behind until then, a leaked thread. A show during a sequence replaces it.
TEST_F(AccountsOnTheWindow, EachShowsRefreshSequenceIsJoinedOnceItEnds) {
    Form->accounts().StartUpdateInfo();
    Form->accounts().StartUpdateInfo();
    EXPECT_TRUE(Form->accounts().UpdateInfoRunning());
    EXPECT_TRUE(dialog_test::waitPumping([&] { return !Form->accounts().UpdateInfoRunning(); }));
}

TEST_F(AccountsOnTheWindow, ARefusedLoginStaysOnTheLoginBoxAndAPageThatIsNeitherHomeNorTheAddressBookIsNotReturnedTo) {
    W().scGPCharGlyphButton_Anonymous->click();
    std::shared_ptr<ShownMessage> shown = CatchMessage();
    LogIn({.username = kOperator.username, .password = "wrong"}, false);
    EXPECT_EQ(shown->text, "Username or password is incorrect or account is invalid");
    EXPECT_TRUE(LoginPageShown());
    EXPECT_TRUE(GV_OperatorInfo.get().sOperatorRole.isEmpty());

    // The history page remembered: an accepted login leaves the window where it is.
    Form->accounts().RememberPageForLogin(W().Page_Cronologia);
    LogIn(kOperator, false);
    EXPECT_FALSE(GV_OperatorInfo.get().sOperatorRole.isEmpty());
    EXPECT_TRUE(LoginPageShown());
}

TEST_F(AccountsOnTheWindow, AKeptLoginIsSavedWithTheSettingsAndTheAccountsButtonListsIt) {
    W().scGPCharGlyphButton_Anonymous->click();
    LogIn(kAdmin, true);
    const SettingsWidgets& settings = Form->settings().widgets();
    EXPECT_TRUE(settings.masterAccountPanel.toggle->isChecked());
    ASSERT_EQ(settings.scComboBox_MasterAccounts->count(), 1);
    EXPECT_EQ(settings.scComboBox_MasterAccounts->currentText(), kAdmin.username);
    // Saving all settings stored the chosen account as the one in use.
    EXPECT_EQ(Databases.User->GetConfigValueS(QStringLiteral("MasterAccountUsername")), kAdmin.username);
    EXPECT_EQ(DecryptWithMachineKey(ReadCurrentMA().encryptedPassword), kAdmin.password);
    EXPECT_FALSE(LoginPageShown());

    QStringList listed;
    dialog_test::onDialog(QStringLiteral("ManageMOAccounts"), [&](QWidget* form) {
        for (const QListWidgetItem* item : form->findChild<QListWidget*>(QStringLiteral("lstAccounts"))->findItems("*", Qt::MatchWildcard))
            listed << item->text();
        form->findChild<QPushButton*>(QStringLiteral("scGPButton_Close"))->click();
    });
    ASSERT_NE(settings.scGPButton_ManageAccount, nullptr);
    settings.scGPButton_ManageAccount->click();
    EXPECT_EQ(listed, QStringList{kAdmin.username});
    EXPECT_TRUE(settings.masterAccountPanel.toggle->isChecked());
}

}  // namespace
