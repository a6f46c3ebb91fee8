#include "foundation/global_vars.h"
#include "foundation/ini_text_encoding.h"
#include "foundation/language_lookup.h"
#include "tests/support/manual_clock.h"
#include "tests/support/rcdata_resource_fixture.h"
#include "tests/ui/test_language.h"
#include "tests/ui/dialog_test_support.h"
#include "ui/fade_message_form.h"
#include "ui/message_form.h"
#include "ui/request_password_form.h"
#include "ui/validity_request_form.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <thread>

using namespace dialog_test;

namespace {

const QString kLanguage = QStringLiteral(
    "[MESSAGES_STRINGS]\r\n"
    "The password must be at least @1 characters long=Servono almeno @1 caratteri\r\n"
    "Enter your password=Inserisci la password\r\n"
    "[FRM_REQUEST_PASSWORD]\r\n"
    "FRM_REQUEST_PASSWORD=Autenticazione\r\n"
    "lblPassword=Parola chiave\r\n"
    "btnConnect=Connetti\r\n"
    "btnClose=Chiudi\r\n"
    "[FValidityRequest]\r\n"
    "lblValidity=Validita\r\n"
    "btnConfirm=Conferma\r\n");

class SmallDialogs : public TestLanguageTest {
protected:
    SmallDialogs() : TestLanguageTest(kLanguage) {}
};

TEST_F(SmallDialogs, ThePasswordDialogRefusesThreeCharactersAndAcceptsFourWithBlanks) {
    TFRM_REQUEST_PASSWORD dialog(nullptr);
    EXPECT_EQ(dialog.TitleText(), QStringLiteral("Autenticazione"));
    EXPECT_EQ(dialog.btnConnect->text(), QStringLiteral("Connetti"));
    EXPECT_EQ(dialog.lblPassword->text(), QStringLiteral("Parola chiave"));
    QString warning;
    bool stayedOpen = false;
    onDialog(QStringLiteral("FRM_REQUEST_PASSWORD"), [&](QWidget*) {
        QTest::keyClicks(dialog.edtPassword, QStringLiteral("abc"));
        onDialog(QStringLiteral("MessageForm"), [&](QWidget* form) {
            auto* message = static_cast<TMessageForm*>(form);
            warning = message->MessageLabel->text();
            message->OkButton->click();
        });
        dialog.btnConnect->click();
        stayedOpen = dialog.isVisible() && dialog._pwd.isEmpty();
        EXPECT_TRUE(grabToPng(&dialog, QStringLiteral("request_password.png")));
        dialog.edtPassword->setText(QStringLiteral(" a  "));
        QTest::keyClick(dialog.edtPassword, Qt::Key_Return);
    });
    EXPECT_EQ(dialog.exec(), 1);
    EXPECT_EQ(warning, QStringLiteral("Servono almeno 4 caratteri"));
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(dialog._pwd, QStringLiteral(" a  "));
}

TEST_F(SmallDialogs, ClosingThePasswordDialogLeavesNoPassword) {
    for (const QString& button : {QStringLiteral("btnClose"), QStringLiteral("CloseButton")}) {
        TFRM_REQUEST_PASSWORD dialog(nullptr);
        onDialog(QStringLiteral("FRM_REQUEST_PASSWORD"), [&](QWidget*) {
            dialog.edtPassword->setText(QStringLiteral("long enough"));
            dialog.findChild<QAbstractButton*>(button)->click();
        });
        dialog.exec();
        EXPECT_TRUE(dialog._pwd.isEmpty()) << button.toStdString();
    }
}

TEST_F(SmallDialogs, AnEmptyCaptionBecomesEnterYourPassword) {
    TFRM_REQUEST_PASSWORD dialog(nullptr);
    dialog.setWindowTitle(QString());
    dialog.show();
    EXPECT_EQ(dialog.TitleText(), QStringLiteral("Inserisci la password"));
}

TEST_F(SmallDialogs, TheValidityDialogGivesHoursAndEscapeLeavesZero) {
    struct ValidityCase {
        int item;
        bool escape;
        int expected;
    };
    for (const ValidityCase& c : {ValidityCase{0, false, 1}, ValidityCase{1, false, 4}, ValidityCase{2, false, 12},
                                  ValidityCase{-1, false, -1}, ValidityCase{2, true, 0}}) {
        SCOPED_TRACE(c.item);
        TFValidityRequest dialog(nullptr);
        EXPECT_EQ(dialog.scValidity->currentIndex(), 0);
        onDialog(QStringLiteral("FValidityRequest"), [&](QWidget*) {
            dialog.scValidity->setCurrentIndex(c.item);
            if (c.escape) {
                QTest::keyClick(&dialog, Qt::Key_Escape);
            } else {
                EXPECT_TRUE(grabToPng(&dialog, QStringLiteral("validity_request.png")));
                dialog.btnConfirm->click();
            }
        });
        dialog.exec();
        EXPECT_EQ(dialog._validity, c.expected);
        EXPECT_EQ(dialog.btnConfirm->text(), QStringLiteral("Conferma"));
    }
}

TEST_F(SmallDialogs, TheFadeNoticeHidesOnlyAfterASecondOnTheClock) {
    ManualClock clock;
    TFormFadeMessage notice;
    EXPECT_EQ(notice.size(), QSize(200, 50));
    notice.show();
    EXPECT_TRUE(grabToPng(&notice, QStringLiteral("fade_message.png")));
    clock.advance(std::chrono::milliseconds(999));
    pumpFor(150);
    EXPECT_TRUE(notice.isVisible());
    // The fade's 1 ms steps move the clock on by themselves, so it runs without real waiting.
    clock.advanceWhenSleeping(std::this_thread::get_id());
    clock.advance(std::chrono::milliseconds(2));
    EXPECT_TRUE(waitPumping([&] { return !notice.isVisible(); }));
    clock.advanceWhenSleeping(std::thread::id());
    notice.show();
    EXPECT_TRUE(notice.isVisible());
    EXPECT_DOUBLE_EQ(notice.windowOpacity(), 1.0);
}

}  // namespace
