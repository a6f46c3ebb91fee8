// The account and update labels: the texts for logged-out, operator and administrator sessions,
// for client accounts and for a partner build's title bar; the update button's caption by
// announcement; a refresh while the window is hidden only marks itself, and the refresh sequence
// of TTHUpdateInfo redraws then.

#include "foundation/global_vars.h"
#include "foundation/rebranding_values.h"
#include "tests/support/rcdata_resource_fixture.h"
#include "tests/support/rebranding_resource.h"
#include "tests/support/qt_gtest_printers.h"
#include "tests/support/recording_main_form.h"
#include "tests/ui/dialog_test_support.h"
#include "ui/accounts/account_labels.h"
#include "ui/accounts/th_update_info.h"

#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QToolButton>
#include <gtest/gtest.h>
#include <thread>

namespace {

CT_TOperatorInfo Session(const char* role, const char* first, const char* last) {
    CT_TOperatorInfo session;
    session.sOperatorRole = QString::fromLatin1(role);
    session.firstname = QString::fromLatin1(first);
    session.lastname = QString::fromLatin1(last);
    session.ma_username = QStringLiteral("user");
    session.username = QStringLiteral("ada@example.test");
    return session;
}

TEST(AccountLabelTexts, EachSessionGetsItsTexts) {
    const struct {
        const char* name;
        AccountLabelFacts facts;
        bool loggedIn;
        QString connectedUser, accountName, fullName, glyphHint;
    } cases[] = {
        {"logged out", {}, false, "Not logged in", " <no account set> ", " -- ", "Login"},
        {"administrator", {Session("Admin", "First", "Last"), true}, true, "First Last (user/Administrator) ",
         "ada@example.test / Admin", "First Last", "First Last (user/Administrator) "},
        {"operator with one name", {Session("user", "Carl", "Carl"), true}, true, "Carl (user/Operator) ",
         "ada@example.test / user", "Carl", "Carl (user/Operator) "},
        {"a role without an account", {Session("Admin", "First", "Last"), false}, false, "Not logged in",
         " <no account set> ", " -- ", "Login"},
        {"client accounts", {{}, false, false, {"c1", "c2"}}, false, "Client account: c1,c2", " <no account set> ",
         " -- ", "Login"},
        {"client accounts, rebranded", {{}, false, true, {"c1"}}, false, "Not logged in", " <no account set> ",
         " -- ", "Login"},
        {"rebranded with a company", {{}, false, true, {"c1"}, "Acme Desk", "Acme Support"}, false,
         "Acme Desk - Acme Support", " <no account set> ", " -- ", "Login"},
        {"administrator, rebranded with a company", {Session("Admin", "First", "Last"), true, true, {}, "Acme Desk", "Acme Support"},
         true, "First Last (user/Administrator) ", "ada@example.test / Admin", "First Last",
         "First Last (user/Administrator) "},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const AccountLabelTexts texts = AccountLabelTextsFor(test.facts);
        EXPECT_EQ(texts.loggedIn, test.loggedIn);
        EXPECT_EQ(texts.connectedUser, test.connectedUser);
        EXPECT_EQ(texts.accountName, test.accountName);
        EXPECT_EQ(texts.fullName, test.fullName);
        EXPECT_EQ(texts.glyphHint, test.glyphHint);
    }
}

TEST(AccountLabelTexts, TheUpdateButtonFollowsTheAnnouncement) {
    EXPECT_FALSE(UpdateButtonTextFor(false, false, 1));
    EXPECT_EQ(UpdateButtonTextFor(true, true, 1)->caption, "Rebuild client");
    EXPECT_EQ(UpdateButtonTextFor(true, false, 0)->hint, "New version available");
    EXPECT_EQ(UpdateButtonTextFor(true, false, 1)->hint, "New version required");
    EXPECT_EQ(UpdateButtonTextFor(true, false, 1)->caption, "New version");
    EXPECT_FALSE(UpdateButtonTextFor(true, false, 2));
}

class AccountLabelsRefresh : public ::testing::Test {
protected:
    AccountLabelsRefresh()
        : Labels({.window = &Window,
                  .scGPLabel_UtenteConnesso = new QLabel(&Window),
                  .scGPLabel_AccountName = new QLabel(&Window),
                  .scGPCharGlyphButton_Anonymous = new QToolButton(&Window),
                  .scGPButton_DoUpdate = new QPushButton(&Window)},
                 {.facts = [this] { return Facts; },
                  .updateButton = [] { return UpdateButtonTextFor(true, false, 1); },
                  .rightsCheck = [this] { ++RightsChecks; }}) {
        Connected = Window.findChildren<QLabel*>().value(0);
        Update = Window.findChild<QPushButton*>();
    }

    QWidget Window;
    AccountLabelFacts Facts{Session("Admin", "First", "Last"), true};
    int RightsChecks = 0;
    AccountLabels Labels;
    QLabel* Connected = nullptr;
    QPushButton* Update = nullptr;
};

TEST_F(AccountLabelsRefresh, AHiddenWindowOnlyMarksTheRefreshAndTheNextShowDrawsIt) {
    Labels.TextForLabelsAccount(QStringLiteral("Self"));
    EXPECT_TRUE(Labels.GetUpdateAccountLabels());
    EXPECT_TRUE(Connected->text().isEmpty());

    Window.show();
    Labels.TextForLabelsAccount(QStringLiteral("Self"));
    EXPECT_FALSE(Labels.GetUpdateAccountLabels());
    EXPECT_EQ(Connected->text(), "First Last (user/Administrator) ");
    EXPECT_EQ(Update->text(), "New version");
    EXPECT_EQ(Update->toolTip(), "New version required");
    EXPECT_TRUE(Update->isVisible());
    EXPECT_EQ(RightsChecks, 0);
    // An empty origin checks the rights first.
    Labels.TextForLabelsAccount(QString());
    EXPECT_EQ(RightsChecks, 1);
    Labels.SetUpdateButtonText(QString(), QString());
    EXPECT_FALSE(Update->isVisible());
}

TEST_F(AccountLabelsRefresh, ACallFromAnotherThreadIsDrawnOnTheMainThread) {
    Window.show();
    std::thread worker([this] { Labels.TextForLabelsAccount(QStringLiteral("Self")); });
    worker.join();
    EXPECT_TRUE(Connected->text().isEmpty());
    EXPECT_TRUE(dialog_test::waitPumping([&] { return !Connected->text().isEmpty(); }));
}

// A partner build's title bar names the program and the company while nobody is logged in; without
// a company name it says "Not logged in" as any build does.
TEST(AccountLabelsRebranded, TheTitleBarNamesTheProgramAndTheCompanyWhileNobodyIsLoggedIn) {
    const struct {
        const char* name;
        QString companyInfo;
        QString shown;
    } cases[] = {
        {"with a company", "Acme Support|www.acme.example|help@acme.example|+39 02 1234", "Acme Desk - Acme Support"},
        {"without a company name", "|www.acme.example||", "Not logged in"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        RcDataResourceFixture resource(QStringLiteral("REBR"),
                                       RebrandingResource({{QStringLiteral("an"), QStringLiteral("Acme Desk")},
                                                           {QStringLiteral("ci"), test.companyInfo}}));
        ASSERT_TRUE(resource.ok());
        GF_LoadRebrandingIni();
        GV_bIsRebranded = GF_IsRebrandedBuild();
        QWidget window;
        auto* titleInfo = new QLabel(&window);
        AccountLabels labels({.window = &window, .scGPLabel_UtenteConnesso = titleInfo}, {.facts = CurrentAccountLabelFacts});
        window.show();
        labels.TextForLabelsAccount(QStringLiteral("Self"));
        EXPECT_EQ(titleInfo->text(), test.shown);
        GV_RebrandingIni = nullptr;
        GV_bIsRebranded = false;
    }
}

TEST(TTHUpdateInfoTest, TheSequenceRedrawsADeferredRefreshAndEndsWithTheWindowInformation) {
    for (const bool deferred : {true, false}) {
        RecordingMainForm window;
        window.script(QStringLiteral("GetUpdateAccountLabels"), deferred);
        TTHUpdateInfo thread(window.interfaceHandle<IStatusRole>(), true);
        EXPECT_FALSE(thread.Finished());
        thread.Start();
        ASSERT_TRUE(dialog_test::waitPumping([&] { return thread.Finished(); }));
        QStringList expected{"SetUpdateLabelStatus(true)", "GetUpdateAccountLabels()"};
        if (deferred)
            expected << "TextForLabelsAccount(Self)";
        expected << "SetFormInormationforShow()";
        EXPECT_EQ(window.Journal.calls(), expected);
    }
    // The window gone before the thread runs: it ends without calling anything.
    auto window = std::make_unique<RecordingMainForm>();
    TTHUpdateInfo thread(window->interfaceHandle<IStatusRole>(), true);
    window.reset();
    thread.Start();
    EXPECT_TRUE(dialog_test::waitPumping([&] { return thread.Finished(); }));
}

}  // namespace
