// The account button: the login sub-page of the home page for a visitor, with the home page
// remembered for after the login; the menu with "Sign out" for a logged-in operator; and the
// sign-out, which switches the operator account off.

#include "ui/home/account_button.h"

#include "tests/ui/program_databases.h"
#include "ui/home/home_page.h"
#include "ui/primary_form.h"
#include "ui/kit/toggle_switch.h"
#include "ui/settings/settings_pages.h"

#include <QAbstractButton>
#include <QMenu>
#include <QStackedWidget>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

TEST(AccountButton, AVisitorGetsTheLoginPageAndTheHomePageIsRememberedForAfterIt) {
    TPrimaryForm window;
    PrimaryFormWidgets& w = window.widgets();
    const HomePageWidgets& home = window.home().widgets();
    QWidget* remembered = nullptr;
    window.home().accountButton().setHooks({.operatorLoggedIn = [] { return false; },
                                            .rememberPageForLogin = [&](QWidget* page) { remembered = page; }});
    w.PGV_Main->setCurrentWidget(w.Page_Rubrica);
    w.scGPCharGlyphButton_Anonymous->click();
    EXPECT_EQ(remembered, w.Page_Home);
    EXPECT_EQ(w.PGV_Main->currentWidget(), w.Page_Home);
    EXPECT_EQ(home.scGPPageViewer_Anonymous_Login->currentWidget(), home.scGPPageViewerPage_Login);
    EXPECT_EQ(home.scGPPageViewer_ConnectTo_ZandrexProducts->currentWidget(), home.scGPPageViewerPage_ZandrexProducts);
    EXPECT_FALSE(window.home().accountButton().PopupMenu_AccountAction()->isVisible());
}

TEST(AccountButton, AnOperatorGetsTheMenuAndSigningOutSwitchesTheAccountOffAndForgetsIt) {
    ProgramDatabases databases;
    ASSERT_EQ(databases.Install(), QString());
    databases.User->SetConfigValue(QStringLiteral("CurrentMA"), QStringLiteral("operator@acme.example|secret"), 0);
    TPrimaryForm window;
    PrimaryFormWidgets& w = window.widgets();
    AccountButton& account = window.home().accountButton();
    bool askedToRemember = false;
    account.setHooks({.operatorLoggedIn = [] { return true; }, .rememberPageForLogin = [&](QWidget*) { askedToRemember = true; }});
    w.scGPCharGlyphButton_Anonymous->click();
    EXPECT_TRUE(account.PopupMenu_AccountAction()->isVisible());
    EXPECT_FALSE(askedToRemember);
    EXPECT_EQ(w.PGV_Main->currentWidget(), w.Page_Home);
    EXPECT_TRUE(w.scGPCharGlyphButton_ControlloRemoto->isChecked());
    account.PopupMenu_AccountAction()->hide();

    QAbstractButton* useAccount = window.settings().widgets().masterAccountPanel.toggle;
    ASSERT_NE(useAccount, nullptr);
    useAccount->setChecked(true);
    account.SignOut_Menu()->trigger();
    EXPECT_FALSE(useAccount->isChecked());
    EXPECT_EQ(databases.User->GetConfigValueS(QStringLiteral("CurrentMA")), QString());
    EXPECT_TRUE(w.scGPCharGlyphButton_ControlloRemoto->isChecked());
}

TEST(AccountButton, ASignOutWithoutDatabasesIsLoggedAndSurvived) {
    TPrimaryForm window;
    window.home().accountButton().SignOut_Menu()->trigger();
    EXPECT_TRUE(window.widgets().scGPCharGlyphButton_ControlloRemoto->isChecked());
}

}  // namespace
