// The two account dialogs against the local service: Modify without retyping the password keeps
// the stored one (and a later login with it succeeds), the save questions of a refused check,
// the single-row rule and "No account selected", and deleting the last account, which clears the
// account keys and announces it to the service with "updatelogin1".

#include "accounts_fixture.h"

#include "server/update_login.h"
#include "tests/support/signalling_client/scripted_signalling_client.h"
#include "tests/ui/test_language.h"
#include "ui/accounts/account_functions.h"
#include "ui/accounts/manage_accounts_form.h"
#include "ui/kit/password_edit.h"

#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QListWidget>
#include <QTest>

using namespace accounts_test;

namespace {

class AccountDialogs : public AccountsTest {
protected:
    AccountDialogParts Parts() { return {.window = WindowHandle(), .busy = [](bool) {}}; }

    // The next question's text, answered Yes (OkButton) or No (btnAnnulla).
    static std::shared_ptr<ShownMessage> AnswerQuestion(bool yes) {
        auto shown = std::make_shared<ShownMessage>();
        dialog_test::onDialog(QStringLiteral("MessageForm"), [shown, yes](QWidget* form) {
            shown->title = static_cast<TBorderlessDialog*>(form)->TitleText();
            shown->text = form->findChild<QLabel*>(QStringLiteral("MessageLabel"))->text();
            form->findChild<QPushButton*>(yes ? QStringLiteral("OkButton") : QStringLiteral("btnAnnulla"))->click();
        });
        return shown;
    }
};

TEST_F(AccountDialogs, ModifyWithoutRetypingKeepsTheStoredPassword) {
    ASSERT_TRUE(MAF_SaveAccount(kAdmin.username, kAdmin.password, false));
    const QString row = SavedAccountRows().value(0);
    TInsertNewAccount dialog(nullptr, Parts());
    dialog.SetWinAccountInModifica(row);
    QString title;
    dialog_test::onDialog(QStringLiteral("InsertNewAccount"), [&](QWidget*) {
        title = dialog.TitleText();
        dialog.scGPButton_Confirm->click();
    });
    EXPECT_EQ(dialog.exec(), 1);
    EXPECT_EQ(title, "Modify account (" + kAdmin.username + ")");
    EXPECT_EQ(DecryptWithMachineKey(RowEncryptedPassword(SavedAccountRows().value(0))), kAdmin.password);
    EXPECT_EQ(DecryptWithMachineKey(ReadCurrentMA().encryptedPassword), kAdmin.password);
    ResetSession();
    EXPECT_TRUE(MAF_RenewToken());
    EXPECT_EQ(GV_OperatorInfo.get().username, kAdmin.username);

    // Retyped, the new text is what is checked and saved.
    TInsertNewAccount retyped(nullptr, Parts());
    retyped.SetWinAccountInModifica(SavedAccountRows().value(0));
    std::shared_ptr<ShownMessage> question;
    dialog_test::onDialog(QStringLiteral("InsertNewAccount"), [&](QWidget*) {
        // Entering the box, as a click or Tab does (the offscreen window may not be active yet).
        QFocusEvent entered(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(retyped.scPasswordEdit_Password, &entered);
        QTest::keyClicks(retyped.scPasswordEdit_Password, QStringLiteral("changed"));
        question = AnswerQuestion(true);
        retyped.scGPButton_Confirm->click();
    });
    EXPECT_EQ(retyped.exec(), 1);
    EXPECT_EQ(question->text, "Invalid account. Save it anyway?");
    EXPECT_EQ(DecryptWithMachineKey(ReadCurrentMA().encryptedPassword), "changed");
}

// The stored encrypted text can never be revealed: the reveal button shows only once the box was
// entered and emptied, and then toggles what the user typed between dots and plain text.
TEST_F(AccountDialogs, OnlyARetypedPasswordCanBeRevealed) {
    ASSERT_TRUE(MAF_SaveAccount(kAdmin.username, kAdmin.password, false));
    TInsertNewAccount dialog(nullptr, Parts());
    dialog.SetWinAccountInModifica(SavedAccountRows().value(0));
    dialog.show();
    PasswordEdit* box = dialog.scPasswordEdit_Password;
    QAction* reveal = box->RevealAction();
    EXPECT_EQ(box->text(), ReadCurrentMA().encryptedPassword);
    EXPECT_FALSE(reveal->isVisible());
    EXPECT_EQ(box->echoMode(), QLineEdit::Password);

    QFocusEvent entered(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(box, &entered);
    EXPECT_TRUE(box->text().isEmpty());
    EXPECT_TRUE(reveal->isVisible());
    QTest::keyClicks(box, QStringLiteral("typed"));
    reveal->trigger();
    EXPECT_EQ(box->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(box->displayText(), "typed");
    reveal->trigger();
    EXPECT_EQ(box->echoMode(), QLineEdit::Password);

    // Left revealed and shown again for the same row: the stored text is back behind dots, with
    // no reveal button.
    reveal->trigger();
    dialog.hide();
    dialog.show();
    EXPECT_EQ(box->text(), ReadCurrentMA().encryptedPassword);
    EXPECT_FALSE(reveal->isVisible());
    EXPECT_EQ(box->echoMode(), QLineEdit::Password);
}

TEST_F(AccountDialogs, ARefusedCheckAsksBeforeSavingAndNoKeepsTheDialogOpen) {
    const struct {
        const char* name;
        std::function<void()> prepare;
        QString question;
    } cases[] = {
        {"no such account", [] {}, "Invalid account. Save it anyway?"},
        {"link down", [&] { Window.ClientStatus = CT_TClientState::Disconnected; },
         "Server connection temporarily unavailable. Unable to verify account, save it anyway?"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        Window.ClientStatus = CT_TClientState::Connected;
        test.prepare();
        TInsertNewAccount dialog(nullptr, Parts());
        std::shared_ptr<ShownMessage> first, second;
        bool openAfterNo = false;
        dialog_test::onDialog(QStringLiteral("InsertNewAccount"), [&](QWidget*) {
            QTest::keyClicks(dialog.scEdit_Username, QStringLiteral("ghost@example.test"));
            QTest::keyClicks(dialog.scPasswordEdit_Password, QStringLiteral("pw"));
            first = AnswerQuestion(false);
            dialog.scGPButton_Confirm->click();
            openAfterNo = dialog.isVisible();
            second = AnswerQuestion(true);
            dialog.scGPButton_Confirm->click();
        });
        EXPECT_EQ(dialog.exec(), 1);
        EXPECT_TRUE(openAfterNo);
        EXPECT_EQ(first->text, test.question);
        EXPECT_EQ(second->text, test.question);
        EXPECT_EQ(ReadCurrentMA().user, "ghost@example.test");
        ASSERT_TRUE(Databases.User->DeleteAllRercordByKey(QStringLiteral("M_ACCOUNTS")));
    }
}

TEST_F(AccountDialogs, ModifyAndDeleteNeedASelectionUnlessTheListHoldsOneAccount) {
    for (const ServiceAccount& account : {kAdmin, kOperator})
        ASSERT_TRUE(MAF_SaveAccount(account.username, account.password, false));
    TManageMOAccounts dialog(nullptr, {.account = Parts()});
    std::shared_ptr<ShownMessage> warning;
    dialog_test::onDialog(QStringLiteral("ManageMOAccounts"), [&](QWidget*) {
        EXPECT_EQ(dialog.lstAccounts->count(), 2);
        warning = CatchMessage();
        dialog.scGPButton_RemoveAccount->click();
        dialog.scGPButton_Close->click();
    });
    dialog.exec();
    EXPECT_EQ(warning->text, "No account selected");
    EXPECT_EQ(SavedAccountRows().size(), 2);
}

TEST_F(AccountDialogs, DeletingTheLastAccountClearsTheKeysAndAnnouncesIt) {
    ScriptedSignallingClient link({.url = Service.signallingUrl(), .caFilePath = Service.caFilePath()});
    ASSERT_TRUE(link.open());
    ASSERT_EQ(link.login({}).result, "authorized");
    GV_IDRemote = link.id();
    GV_HostPassword = QStringLiteral("host-pw");

    ASSERT_TRUE(MAF_SaveAccount(kAdmin.username, kAdmin.password, false));
    ASSERT_TRUE(Databases.User->SetConfigValue("MasterAccountUsername", kAdmin.username, 0));
    ASSERT_TRUE(Databases.User->SetConfigValue("MasterAccountPassword", ReadCurrentMA().encryptedPassword, 0));
    QStringList calls;
    ManageAccountsParts parts{
        .account = Parts(),
        .lastAccountGone =
            [&] {
                calls << "lastAccountGone";
                // The window's link: the announcement goes to the service as the window sends it.
                UpdateLogin(Window, {.tempCurrentMA = TempCurrentMA(), .userDB = Databases.User.get(),
                                     .machineDB = Databases.System.get()});
                for (const QString& frame : Window.socketFrames())
                    link.send(frame);
            },
        .refillSettingsAccounts = [&](bool empty) { calls << (empty ? "refill(empty)" : "refill"); },
    };
    TManageMOAccounts dialog(nullptr, parts);
    std::shared_ptr<ShownMessage> question;
    dialog_test::onDialog(QStringLiteral("ManageMOAccounts"), [&](QWidget*) {
        question = AnswerQuestion(true);
        dialog.scGPButton_RemoveAccount->click();
        EXPECT_EQ(dialog.lstAccounts->count(), 0);
        dialog.scGPButton_Close->click();
    });
    dialog.exec();
    EXPECT_EQ(question->title, "User action required");
    EXPECT_EQ(question->text, "This is the currently logged in account, delete it anyway ?");
    EXPECT_EQ(calls, (QStringList{"lastAccountGone", "refill(empty)", "refill(empty)"}));
    for (const char* key : {"MasterAccountUsername", "MasterAccountPassword", "CurrentMA"})
        EXPECT_TRUE(Databases.User->GetConfigValueS(QString::fromLatin1(key)).isEmpty()) << key;
    EXPECT_TRUE(SavedAccountRows().isEmpty());
    ASSERT_TRUE(link.awaitFrame(QStringLiteral("response"), QStringLiteral("updatelogin")).has_value());
    bool announced = false;
    for (const JournalEntry& entry : Service.journal().entriesFrom(0))
        announced |= entry.kind == JournalKind::FrameIn && entry.text.contains("\"msg\":\"updatelogin1\"") &&
                     entry.text.contains("\"operator_user\":\"\"");
    EXPECT_TRUE(announced);
}

const QString kLanguage = QStringLiteral(
    "[MESSAGES_STRINGS]\r\n"
    "Add new account=Nuovo account\r\n"
    "[InsertNewAccount]\r\n"
    "scGPButton_Confirm=Conferma\r\n"
    "[InsertNewAccount_2]\r\n"
    "scGPButton_Confirm=Conferma 2\r\n"
    "[ManageMOAccounts_5]\r\n"
    "scGPButton_AddAccount=Aggiungi 5\r\n");

class AccountDialogCopies : public TestLanguageTest {
protected:
    AccountDialogCopies() : TestLanguageTest(kLanguage) {}
};

TEST_F(AccountDialogCopies, AnInstanceWithACopySuffixIsTranslatedFromItsCopy) {
    EXPECT_EQ(TInsertNewAccount(nullptr).scGPButton_Confirm->text(), "Conferma");
    EXPECT_EQ(TInsertNewAccount(nullptr, {}, 2).scGPButton_Confirm->text(), "Conferma 2");
    EXPECT_EQ(TInsertNewAccount(nullptr, {}, 6).scGPButton_Confirm->text(), "Conferma");
    EXPECT_EQ(TManageMOAccounts(nullptr, {}, 5).scGPButton_AddAccount->text(), "Aggiungi 5");
    TInsertNewAccount dialog(nullptr);
    dialog.show();
    EXPECT_EQ(dialog.TitleText(), "Nuovo account");
}

}  // namespace
