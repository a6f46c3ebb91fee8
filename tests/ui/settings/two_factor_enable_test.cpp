// Switching this computer's second factor on from the settings of a window logged in at the local
// service: the dialog draws the service's provisioning text as a QR code that a decoder nobody
// here wrote reads back, shows its secret, and the authenticator's current code switches the
// factor on at the service and in the store; a wrong code, Cancel, the close button and a failing
// provisioning request leave it off; the confirm button and Enter need exactly six digits.

#include "tests/ui/home/message_collector.h"
#include "tests/ui/qr_decoder.h"
#include "tests/ui/settings/two_factor_fixture.h"
#include "tools/localservice/host_second_factor_routes.h"

#include <QLineEdit>
#include <QToolButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

const QString kEnableRoute = QStringLiteral("/auth/mfa/enable");

class TwoFactorEnable : public TwoFactorWindow {
protected:
    // After a case: the switch off and usable again, nothing stored, the service asks no code.
    void ExpectStillOff(uint64_t after, int enableRequests) {
        ASSERT_TRUE(PumpQtUntil([&] { return MainSwitch()->isEnabled(); }, 30s));
        EXPECT_FALSE(MainSwitch()->isChecked());
        EXPECT_EQ(Stored("EnableMFA"), QString());
        EXPECT_FALSE(ServiceRequiresCode());
        EXPECT_EQ(RequestsTo(kEnableRoute, after), enableRequests);
        EXPECT_EQ(WhereIsHostCode(), QString());
    }
};

TEST_F(TwoFactorEnable, TheServicesCodeIsDrawnAndItsCurrentCodeSwitchesTheFactorOn) {
    const MessageCollector messages;
    const uint64_t after = Service.journal().lastSequence();
    QStringList decoded;
    QString secret;
    QString shownWhileWaiting;
    bool hiddenAtOnce = false;
    SwitchOnWith([&](TForm_TwoFactorAuth& dialog) {
        shownWhileWaiting = dialog.scGPPanel_BarCode->text();
        When([&] { return BarcodeShown(dialog); }, [&] {
            decoded = DecodeQrCodes(dialog.scGPPanel_BarCode->grab().toImage());
            secret = dialog.scGPLabel_Code->text();
            QTest::keyClicks(dialog.scGPEdit_VerificationCode, FreshCode(secret));
            EXPECT_TRUE(dialog.btnEnable->isEnabled());
            QTest::keyClick(dialog.scGPEdit_VerificationCode, Qt::Key_Return);
            hiddenAtOnce = !dialog.isVisible();
        });
    });
    EXPECT_EQ(shownWhileWaiting, QStringLiteral("Generating barcode .."));
    EXPECT_TRUE(hiddenAtOnce);
    ASSERT_EQ(decoded.size(), 1) << "no QR code read back from the dialog";
    EXPECT_EQ(decoded.first(), EnrolmentUri(GV_IDRemote.get(), secret)) << "the service's auth_uri, secret included";
    EXPECT_EQ(secret.size(), 32);

    ASSERT_TRUE(PumpQtUntil([&] { return !messages.texts().isEmpty(); }, 30s));
    EXPECT_TRUE(messages.texts().first().contains(QStringLiteral("Two-factor Authentication enabled")))
        << messages.texts().first().toStdString();
    ASSERT_TRUE(PumpQtUntil([&] { return MainSwitch()->isEnabled(); }, 30s));
    EXPECT_TRUE(MainSwitch()->isChecked());
    EXPECT_TRUE(Switch("scGPToggleSwitch_Enable2FASavedLogin")->isChecked());
    EXPECT_EQ(Stored("EnableMFA"), QStringLiteral("1"));
    EXPECT_EQ(RequestsTo(kEnableRoute, after), 1);
    EXPECT_TRUE(ServiceRequiresCode());
    EXPECT_EQ(WhereIsHostCode(), QStringLiteral("MFA_REQUIRED"));
}

TEST_F(TwoFactorEnable, AWrongCodeWarnsAndLeavesTheFactorOff) {
    const MessageCollector messages;
    const uint64_t after = Service.journal().lastSequence();
    SwitchOnWith([&](TForm_TwoFactorAuth& dialog) {
        When([&] { return BarcodeShown(dialog); }, [&] {
            QTest::keyClicks(dialog.scGPEdit_VerificationCode, WrongCode(dialog.scGPLabel_Code->text()));
            dialog.btnEnable->click();
        });
    });
    ASSERT_TRUE(PumpQtUntil([&] { return !messages.texts().isEmpty(); }, 30s));
    EXPECT_TRUE(messages.texts().first().contains(QStringLiteral("Two-factor Authentication not enabled. Please try again")))
        << messages.texts().first().toStdString();
    ExpectStillOff(after, 1);
}

// Cancel, the close button and Escape each put the switch back off and confirm nothing.
TEST_F(TwoFactorEnable, LeavingTheDialogSendsNoCodeAndSwitchesBackOff) {
    const std::vector<std::pair<const char*, std::function<void(TForm_TwoFactorAuth&)>>> ways{
        {"Cancel", [](TForm_TwoFactorAuth& dialog) { dialog.btnAnnulla->click(); }},
        {"close button", [](TForm_TwoFactorAuth& dialog) { dialog.CloseButton()->click(); }},
        {"Escape", [](TForm_TwoFactorAuth& dialog) { QTest::keyClick(dialog.scGPEdit_VerificationCode, Qt::Key_Escape); }},
    };
    for (const auto& [name, leave] : ways) {
        SCOPED_TRACE(name);
        const uint64_t after = Service.journal().lastSequence();
        bool hidden = false;
        SwitchOnWith([&, &leave = leave](TForm_TwoFactorAuth& dialog) {
            When([&] { return BarcodeShown(dialog); }, [&] {
                QTest::keyClicks(dialog.scGPEdit_VerificationCode, QStringLiteral("123456"));
                leave(dialog);
                hidden = !dialog.isVisible();
            });
        });
        EXPECT_TRUE(hidden);
        dialog_test::pumpFor(2 * TForm_TwoFactorAuth::kStepPauseMs);
        ExpectStillOff(after, 0);
    }
}

// The service fails the provisioning request: no code is drawn, no secret shown, six digits do
// not enable the button, and Cancel is the way out.
TEST_F(TwoFactorEnable, AFailedProvisioningRequestLeavesOnlyCancel) {
    Service.setOverride(QStringLiteral("POST"), QStringLiteral("/rest/api/computers/auth/mfa"),
                        {.status = 500, .body = "{\"message\":\"internal\"}"});
    const uint64_t after = Service.journal().lastSequence();
    bool answered = false;
    SwitchOnWith([&](TForm_TwoFactorAuth& dialog) {
        When([&] { return RequestsTo(QStringLiteral("/auth/mfa"), after) == 1; }, [&] {
            // Past the step that would have drawn the code.
            QTimer::singleShot(3 * TForm_TwoFactorAuth::kStepPauseMs, &dialog, [&] {
                answered = true;
                EXPECT_FALSE(dialog.PaintBox_QrCode->isVisible());
                EXPECT_TRUE(dialog.QRCodeBitmap().isNull());
                EXPECT_EQ(dialog.scGPLabel_Code->text(), QString());
                QTest::keyClicks(dialog.scGPEdit_VerificationCode, QStringLiteral("123456"));
                EXPECT_FALSE(dialog.btnEnable->isEnabled());
                QTest::keyClick(dialog.scGPEdit_VerificationCode, Qt::Key_Return);
                EXPECT_TRUE(dialog.isVisible());
                EXPECT_TRUE(dialog.btnAnnulla->isEnabled());
                dialog.btnAnnulla->click();
            });
        });
    });
    Service.clearOverrides();
    EXPECT_TRUE(answered);
    ExpectStillOff(after, 0);
}

// Only exactly six digits enable the button and let Enter confirm, however the box got its text.
TEST_F(TwoFactorEnable, TheButtonAndEnterNeedExactlySixDigits) {
    const uint64_t after = Service.journal().lastSequence();
    bool checked = false;
    SwitchOnWith([&](TForm_TwoFactorAuth& dialog) {
        When([&] { return BarcodeShown(dialog); }, [&] {
            checked = true;
            QLineEdit* box = dialog.scGPEdit_VerificationCode;
            QTest::keyClicks(box, QStringLiteral("12a3 45"));
            EXPECT_EQ(box->text(), QStringLiteral("12345")) << "digits only";
            EXPECT_FALSE(dialog.btnEnable->isEnabled());
            QTest::keyClick(box, Qt::Key_Return);
            EXPECT_TRUE(dialog.isVisible()) << "Enter with five digits";
            QTest::keyClicks(box, QStringLiteral("67"));
            EXPECT_EQ(box->text(), QStringLiteral("123456")) << "at most six";
            EXPECT_TRUE(dialog.btnEnable->isEnabled());
            box->selectAll();
            QTest::keyClick(box, Qt::Key_Delete);
            EXPECT_EQ(box->text(), QString());
            EXPECT_FALSE(dialog.btnEnable->isEnabled()) << "after select-all-delete";
            QTest::keyClick(box, Qt::Key_Return);
            EXPECT_TRUE(dialog.isVisible()) << "Enter in an emptied box";
            dialog.btnAnnulla->click();
        });
    });
    EXPECT_TRUE(checked);
    ExpectStillOff(after, 0);
}

}  // namespace
