// "Set password" as the service installation asks it, through the foundation's hook: the three
// warnings in their order, and the password trimmed before it is measured, so that blanks cannot
// make a short password long enough.

#include "foundation/program_functions.h"
#include "tests/ui/home/message_collector.h"
#include "ui/home/custom_password_hook.h"
#include "ui/home/request_client_custom_password.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using dialog_test::onDialog;
using dialog_test::waitPumping;

const QString kRequired = QStringLiteral("Passwords required but none set");
const QString kMismatch = QStringLiteral("Passwords does not match");
const QString kTooShort = QStringLiteral("The password must be at least 4 characters long");

struct Attempt {
    QString password;
    QString confirmation;
    QStringList warnings;
    bool accepted;
};

// Types each attempt into the dialog the hook shows and presses Confirm; the warnings of each
// attempt are checked, and the dialog is closed with "Close" when the last attempt left it open.
QString AskThroughHook(const QList<Attempt>& attempts) {
    const CustomPasswordHook hook;
    onDialog(QStringLiteral("TRequestClientCustomPassword"), [attempts](QWidget* form) {
        auto* dialog = static_cast<TRequestClientCustomPassword*>(form);
        MessageCollector messages;
        for (const Attempt& attempt : attempts) {
            messages.clear();
            dialog->edtPassword->setText(attempt.password);
            dialog->edtPasswordConf->setText(attempt.confirmation);
            dialog->scGPButton_Confirm->click();
            waitPumping([&] { return messages.texts().size() >= attempt.warnings.size(); });
            dialog_test::pumpFor(50);
            EXPECT_EQ(messages.texts(), attempt.warnings) << attempt.password.toStdString();
            EXPECT_EQ(dialog->isVisible(), !attempt.accepted) << attempt.password.toStdString();
        }
        if (dialog->isVisible())
            dialog->scGPButton_Annulla->click();
    });
    return GF_RequestClientCustomPassword();
}

TEST(RequestClientCustomPassword, EachBrokenRuleWarnsInOrderAndTheDialogStaysOpen) {
    const QString chosen = AskThroughHook({
        {QString(), QString(), {kRequired, kTooShort}, false},
        {QStringLiteral("abc"), QStringLiteral("abc"), {kTooShort}, false},
        {QStringLiteral("abcd"), QStringLiteral("abce"), {kMismatch}, false},
        {QStringLiteral("   "), QStringLiteral("   "), {kRequired, kTooShort}, false},
        // Two blanks and "ab" are six characters as typed, but "ab" is what would be stored.
        {QStringLiteral("  ab"), QStringLiteral("  ab"), {kTooShort}, false},
    });
    EXPECT_EQ(chosen, QString());
}

TEST(RequestClientCustomPassword, ATrimmedPasswordOfFourCharactersIsReturnedTrimmed) {
    EXPECT_EQ(AskThroughHook({{QStringLiteral("  abcd"), QStringLiteral("  abcd"), {}, true}}), QStringLiteral("abcd"));
}

TEST(RequestClientCustomPassword, CloseAndTheTitleBarGlyphLeaveNoPassword) {
    for (const char* closer : {"scGPButton_Annulla", "CloseButton_CCP"}) {
        const CustomPasswordHook hook;
        onDialog(QStringLiteral("TRequestClientCustomPassword"), [closer](QWidget* form) {
            auto* dialog = static_cast<TRequestClientCustomPassword*>(form);
            dialog->edtPassword->setText(QStringLiteral("abcdef"));
            dialog->edtPasswordConf->setText(QStringLiteral("abcdef"));
            form->findChild<QAbstractButton*>(QLatin1String(closer))->click();
        });
        EXPECT_EQ(GF_RequestClientCustomPassword(), QString()) << closer;
    }
}

TEST(RequestClientCustomPassword, TheHookGoesWithItsOwnerAndTheNeutralAnswerComesBack) {
    { const CustomPasswordHook hook; }
    // No dialog shows: the neutral fallback answers at once.
    EXPECT_EQ(GF_RequestClientCustomPassword(), QString());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
