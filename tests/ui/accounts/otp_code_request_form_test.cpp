// The verification-code dialog: "Ok" exactly for six digits however the box got there, the
// "invalid code" mark of a refused connection code until the first edit, and the results of
// Ok, Cancel and the title-bar close.

#include "foundation/global_vars.h"
#include "tests/ui/dialog_test_support.h"
#include "ui/accounts/otp_code_request_form.h"
#include "ui/accounts/verification_code_prompt.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

class OtpCodeRequest : public ::testing::Test {
protected:
    void TearDown() override { GV_NewConnectionParam = TNewConnectionParam{}; }
    static void RefusedCodeBefore() {
        GV_NewConnectionParam.update([](TNewConnectionParam& attempt) {
            attempt.SetErrorCode(QStringLiteral("MFA_REQUIRED"));
            attempt.PrevErrorType = QStringLiteral("MFA_INVALID");
        });
    }
};

TEST_F(OtpCodeRequest, OkIsEnabledExactlyForSixDigits) {
    TForm_OtpCodeRequest dialog(nullptr);
    EXPECT_FALSE(dialog.btnEnable->isEnabled());
    const struct {
        const char* typed;
        int backspaces;
        bool ok;
        const char* text;
    } cases[] = {
        {"12345", 0, false, "12345"},  {"123456", 0, true, "123456"}, {"1234567", 0, true, "123456"},
        {"12a3b456", 0, true, "123456"}, {"123456", 1, false, "12345"}, {"123456", 6, false, ""},
        {"abcdef", 0, false, ""},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.typed);
        dialog.scGPEdit_VerificationCode->clear();
        QTest::keyClicks(dialog.scGPEdit_VerificationCode, QString::fromLatin1(test.typed));
        for (int i = 0; i < test.backspaces; ++i)
            QTest::keyClick(dialog.scGPEdit_VerificationCode, Qt::Key_Backspace);
        EXPECT_EQ(dialog.scGPEdit_VerificationCode->text(), test.text);
        EXPECT_EQ(dialog.btnEnable->isEnabled(), test.ok);
    }
}

TEST_F(OtpCodeRequest, TheInvalidMarkShowsAfterARefusedCodeUntilTheFirstEdit) {
    {
        TForm_OtpCodeRequest fresh(nullptr);
        EXPECT_FALSE(fresh.InvalidCodeMarkShown());
    }
    RefusedCodeBefore();
    TForm_OtpCodeRequest dialog(nullptr);
    EXPECT_TRUE(dialog.InvalidCodeMarkShown());
    EXPECT_EQ(dialog.scGPCharGlyphButton_AccountCheck->text(), "invalid code");
    QTest::keyClicks(dialog.scGPEdit_VerificationCode, QStringLiteral("1"));
    EXPECT_FALSE(dialog.InvalidCodeMarkShown());
    EXPECT_TRUE(GV_NewConnectionParam.get().PrevErrorType.isEmpty());
    EXPECT_TRUE(GV_NewConnectionParam.get().Error);
}

TEST_F(OtpCodeRequest, OkGivesTheCodeAndCancelOrCloseGiveThree) {
    const struct {
        const char* name;
        std::function<void(TForm_OtpCodeRequest*)> act;
        std::optional<QString> code;
    } cases[] = {
        {"Ok",
         [](TForm_OtpCodeRequest* d) {
             QTest::keyClicks(d->scGPEdit_VerificationCode, QStringLiteral("654321"));
             d->btnEnable->click();
         },
         QStringLiteral("654321")},
        {"Enter",
         [](TForm_OtpCodeRequest* d) {
             QTest::keyClicks(d->scGPEdit_VerificationCode, QStringLiteral("111222"));
             QTest::keyClick(d->scGPEdit_VerificationCode, Qt::Key_Return);
         },
         QStringLiteral("111222")},
        {"Cancel", [](TForm_OtpCodeRequest* d) { d->btnAnnulla->click(); }, std::nullopt},
        {"close", [](TForm_OtpCodeRequest* d) { d->CloseButton()->click(); }, std::nullopt},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        RefusedCodeBefore();
        QString instruction;
        dialog_test::onDialog(QStringLiteral("Form_OtpCodeRequest"), [&](QWidget* form) {
            auto* dialog = static_cast<TForm_OtpCodeRequest*>(form);
            instruction = dialog->scGPLabel_MFaIstructionsDown->text();
            test.act(dialog);
        });
        EXPECT_EQ(AskVerificationCode(QStringLiteral("Type the code")), test.code);
        EXPECT_EQ(instruction, "Type the code");
        // Cancel clears the refused attempt's mark; the title-bar close leaves it.
        if (std::string(test.name) == "Cancel")
            EXPECT_TRUE(GV_NewConnectionParam.get().PrevErrorType.isEmpty());
    }
}

}  // namespace
