// The invitation dialog against a recording main window: which ID lists enable sending, the ten
// validity entries, the permissions shown from the opener's fields and read back from the
// switches, the own ID refused, and the note's limit.

#include "foundation/global_vars.h"
#include "tests/support/recording_main_form.h"
#include "tests/ui/home/message_collector.h"
#include "ui/home/invite_to_session_form.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using dialog_test::onDialog;

class InviteToSession : public ::testing::Test {
protected:
    void SetUp() override { GV_IDRemote = QStringLiteral("555666777"); }
    void TearDown() override { GV_IDRemote = QString(); }

    // Runs the dialog modally; Act works on it once it shows.
    void Run(TForm_InviteToSession& dialog, std::function<void(TForm_InviteToSession&)> Act) {
        onDialog(QStringLiteral("Form_InviteToSession"), [&dialog, Act](QWidget*) {
            Act(dialog);
            if (dialog.isVisible())
                dialog.btnAnnulla->click();
        });
        dialog.exec();
    }

    RecordingMainForm Main;
};

TEST(InviteIdsValid, EveryPartMustBeNineDigitsAboveZero) {
    const struct {
        const char* ids;
        bool valid;
    } cases[] = {
        {"123456789", true},
        {"123456789, 987654321", true},
        {"123 456 789,987 654 321", true},
        {"123456789,", false},       // a trailing comma leaves an empty part
        {"12345678", false},         // eight digits
        {"000000000", false},        // nine zeros
        {"123456789,12345678a", false},
        {"1234567890", false},
        {"", false},
        {",123456789", false},
        {"+12345678", false},
        {"-12345678", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InviteIdsValid(QString::fromLatin1(c.ids)), c.valid) << c.ids;
}

TEST_F(InviteToSession, TypingEnablesSendingOnlyForAValidList) {
    TForm_InviteToSession dialog(nullptr, Main.interfaceHandle<IAddressBookRole>());
    Run(dialog, [](TForm_InviteToSession& d) {
        EXPECT_FALSE(d.btnSendInvite->isEnabled());
        QTest::keyClicks(d.scGPEdit_ToClientID, QStringLiteral("123456789, 987654321"));
        EXPECT_TRUE(d.btnSendInvite->isEnabled());
        QTest::keyClicks(d.scGPEdit_ToClientID, QStringLiteral(","));
        EXPECT_FALSE(d.btnSendInvite->isEnabled());
        d.scGPEdit_ToClientID->setText(QString(60, QLatin1Char('1')));
        EXPECT_EQ(d.scGPEdit_ToClientID->text().size(), TForm_InviteToSession::kMaxIdsLength);
    });
    EXPECT_EQ(Main.Journal.calls(), QStringList());
}

TEST_F(InviteToSession, TenValidityEntriesTheFirstSelected) {
    TForm_InviteToSession dialog(nullptr, Main.interfaceHandle<IAddressBookRole>());
    QStringList captions;
    QList<QPair<int, int64_t>> durations;
    Run(dialog, [&](TForm_InviteToSession& d) {
        EXPECT_EQ(d.scGPComboBox_Validity->currentIndex(), 0);
        for (int i = 0; i < d.scGPComboBox_Validity->count(); ++i) {
            d.scGPComboBox_Validity->setCurrentIndex(i);
            captions << d.scGPComboBox_Validity->currentText();
            durations << qMakePair(int(d.SelectedDuration()->Units), d.SelectedDuration()->Value);
        }
    });
    EXPECT_EQ(captions, (QStringList{"10 minutes", "30 minutes", "60 minutes", "2 hours", "4 hours", "12 hours", "24 hours",
                                     "2 days", "5 days", "7 days"}));
    const int m = int(CT_TimeUnit::minutes), h = int(CT_TimeUnit::hours), d = int(CT_TimeUnit::days);
    EXPECT_EQ(durations, (QList<QPair<int, int64_t>>{{m, 10}, {m, 30}, {m, 60}, {h, 2}, {h, 4}, {h, 12}, {h, 24}, {d, 2}, {d, 5}, {d, 7}}));
}

TEST_F(InviteToSession, ThePermissionsShowTheOpenersFieldsAndAreSentAsTheSwitchesStand) {
    TForm_InviteToSession dialog(nullptr, Main.interfaceHandle<IAddressBookRole>());
    dialog._allowFileSharing = true;
    dialog._allowOnlyVieving = false;
    dialog._shareClipboard = false;
    dialog._NeedApprovation = true;
    Run(dialog, [](TForm_InviteToSession& d) {
        EXPECT_TRUE(d.scGPToggleSwitch_allowFileSharing->isChecked());
        EXPECT_TRUE(d.scCheckBox_AllowRemoteControl->isChecked());
        EXPECT_FALSE(d.scGPToggleSwitch_ShareClipboard->isChecked());
        EXPECT_TRUE(d.scGPToggleSwitch_requireConfirmInConn->isChecked());
        // Remote control off means view only; the clipboard switched on.
        d.scCheckBox_AllowRemoteControl->setChecked(false);
        d.scGPToggleSwitch_ShareClipboard->setChecked(true);
        d.scGPComboBox_Validity->setCurrentIndex(8);
        d.scGPMemo_InvitationNote->setPlainText(QStringLiteral("see you"));
        QTest::keyClicks(d.scGPEdit_ToClientID, QStringLiteral("123 456 789 ,987654321"));
        d.btnSendInvite->click();
    });
    EXPECT_EQ(Main.Journal.calls(),
              QStringList{QStringLiteral("SendInviteToSession(123456789|987654321,3,5,see you,true,true,true,true)")});
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(InviteToSession, TheOwnIdIsRefusedWithAWarningAndNothingIsSent) {
    for (const QString& ids : {QStringLiteral("123456789,555666777"), QStringLiteral("555 666 777")}) {
        TForm_InviteToSession dialog(nullptr, Main.interfaceHandle<IAddressBookRole>());
        MessageCollector messages;
        Run(dialog, [&](TForm_InviteToSession& d) {
            d.scGPEdit_ToClientID->setText(ids);
            d.btnSendInvite->click();
        });
        EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Cannot send invite to yourself, please remove your Id")});
        EXPECT_FALSE(dialog.isVisible());
    }
    EXPECT_EQ(Main.Journal.calls(), QStringList());
}

TEST_F(InviteToSession, TheNoteTakesTwoHundredFiftyCharactersAndNoMore) {
    TForm_InviteToSession dialog(nullptr, Main.interfaceHandle<IAddressBookRole>());
    dialog.scGPMemo_InvitationNote->setPlainText(QString(250, QLatin1Char('n')));
    EXPECT_EQ(dialog.scGPMemo_InvitationNote->toPlainText().size(), 250);
    dialog.scGPMemo_InvitationNote->setPlainText(QString(300, QLatin1Char('n')));
    EXPECT_EQ(dialog.scGPMemo_InvitationNote->toPlainText().size(), TForm_InviteToSession::kMaxNoteLength);
}

TEST_F(InviteToSession, CancelAndTheTitleBarButtonSendNothing) {
    for (const char* closer : {"btnAnnulla", "CloseButton_GR"}) {
        TForm_InviteToSession dialog(nullptr, Main.interfaceHandle<IAddressBookRole>());
        Run(dialog, [closer](TForm_InviteToSession& d) {
            d.scGPEdit_ToClientID->setText(QStringLiteral("123456789"));
            d.findChild<QAbstractButton*>(QLatin1String(closer))->click();
        });
    }
    EXPECT_EQ(Main.Journal.calls(), QStringList());
}

}  // namespace
