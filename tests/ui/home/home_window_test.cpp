// The home page of a window logged in at the local service: the connect panel starts an attempt
// (the service is asked where the host is) or refuses the ID and the password with its prompts;
// "Generate new password" announces the new password with one "updatelogin1" and forgets the
// stored one; the invitation button's dialog sends one "session_invite" per ID with the validity
// and the permissions chosen.

#include "foundation/global_vars.h"
#include "foundation/string_utils.h"
#include "server/connection_codes.h"
#include "tests/support/qt_pump_until.h"
#include "tests/ui/program_databases.h"
#include "tests/ui/dialog_test_support.h"
#include "tests/ui/window_at_local_service_fixture.h"
#include "ui/home/connect_panel_keys.h"
#include "ui/home/home_page.h"
#include "ui/home/invite_to_session_form.h"
#include "ui/home/home_page_widgets.h"
#include "ui/kit/password_edit.h"
#include "ui/kit/toggle_switch.h"
#include "ui/settings/settings_pages.h"
#include "ui/primary_form.h"
#include "ui/primary_form_widgets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QAction>
#include <QLabel>
#include <QStackedWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// Closes every modal window that comes up (warnings of a failed attempt, progress dialogs),
// keeping the name and the texts of each.
class ModalCloser {
public:
    ModalCloser() {
        QObject::connect(&FPoll, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            QString seen = modal->objectName();
            for (const QLabel* label : modal->findChildren<QLabel*>())
                seen += QLatin1Char('|') + label->text();
            FSeen << seen;
            modal->close();
        });
        FPoll.start(20);
    }
    QStringList seen() const { return FSeen; }

private:
    QTimer FPoll;
    QStringList FSeen;
};

class HomeWindow : public WindowAtLocalServiceTest {
protected:
    void SetUp() override {
        WindowAtLocalServiceTest::SetUp();
        GV_ConnectionRestricted = false;
        GV_UserInfoSet = true;
    }
    void TearDown() override {
        Window.reset();
        GV_UserInfoSet = false;
        WindowAtLocalServiceTest::TearDown();
    }

    void CreateConnectedWindow() {
        Window = std::make_unique<TPrimaryForm>();
        ShowAlone(*Window);
        ASSERT_TRUE(PumpQtUntil([&] { return Window->GetClientStatus() == CT_TClientState::Connected; }, 30s));
    }

    // The frames the window sent after `after` whose text holds `word`.
    QStringList FramesIn(const QString& word, uint64_t after) {
        QStringList frames;
        for (const JournalEntry& entry : Service.journal().entriesFrom(after + 1))
            if (entry.kind == JournalKind::FrameIn && entry.text.contains(word))
                frames << entry.text;
        return frames;
    }

    std::unique_ptr<TPrimaryForm> Window;
};

TEST_F(HomeWindow, TheConnectPanelStartsAnAttemptOrRefusesWithItsPrompts) {
    CreateConnectedWindow();
    PrimaryFormWidgets& w = Window->widgets();
    const HomePageWidgets& home = Window->home().widgets();
    EXPECT_TRUE(home.scGPPageViewerPage_ConnectTo->isAncestorOf(w.ed_IDTargetHost));
    EXPECT_EQ(w.ed_IDTargetHost->placeholderText(), QStringLiteral("Destination ID"));
    EXPECT_EQ(w.scGPPasswordEdit_HomeConnect->placeholderText(), QStringLiteral("Password"));

    // Eight digits: the box empties and says why.
    w.ed_IDTargetHost->setText(QStringLiteral("12345678"));
    w.scGPPasswordEdit_HomeConnect->setText(QStringLiteral("k7P2x9q"));
    w.BT_connetti->click();
    EXPECT_EQ(w.ed_IDTargetHost->text(), QString());
    EXPECT_EQ(w.ed_IDTargetHost->placeholderText(), QStringLiteral("Wrong ID"));

    // Three characters of password: that box empties and says why.
    w.ed_IDTargetHost->setText(QStringLiteral("123 456 789"));
    w.scGPPasswordEdit_HomeConnect->setText(QStringLiteral("abc"));
    QTest::keyClick(w.scGPPasswordEdit_HomeConnect, Qt::Key_Return);
    EXPECT_EQ(w.scGPPasswordEdit_HomeConnect->text(), QString());
    EXPECT_EQ(w.scGPPasswordEdit_HomeConnect->placeholderText(), QStringLiteral("At least 4 chars long"));

    // A good pair: the service is asked where the host is.
    const uint64_t before = Service.journal().lastSequence();
    w.ed_IDTargetHost->setText(QStringLiteral("123 456 789"));
    w.scGPPasswordEdit_HomeConnect->setText(QStringLiteral("k7P2x9q"));
    const ModalCloser closer;
    w.BT_connetti->click();
    const auto asked = Service.journal().waitFor(
        [](const JournalEntry& entry) { return entry.kind == JournalKind::Request && entry.path.contains(QStringLiteral("whereisthehost")); },
        30s, before);
    ASSERT_TRUE(asked.has_value());
    EXPECT_TRUE(asked->text.contains(QStringLiteral("123456789")));
}

TEST_F(HomeWindow, ANewPasswordWhileConnectedIsAnnouncedOnceAndTheStoredOneForgotten) {
    ProgramDatabases databases;
    ASSERT_EQ(databases.Install(), QString());
    databases.System->SetConfigValue(QStringLiteral("HP"), QStringLiteral("stored-unattended"), 0);
    CreateConnectedWindow();
    // The ID the service gave shows once the link is connected.
    ASSERT_FALSE(GV_IDRemote.get().isEmpty());
    EXPECT_TRUE(PumpQtUntil([&] { return Window->home().widgets().Lab_IDRemote->text() == FormatIDRemote(GV_IDRemote.get()); }, 30s));
    const QString before = GV_HostPassword.get();
    const uint64_t after = Service.journal().lastSequence();

    Window->home().widgets().scGPCharGlyphButton_RefreshPswd->click();

    const QString fresh = GV_HostPassword.get();
    EXPECT_NE(fresh, before);
    EXPECT_EQ(fresh.size(), 7);
    EXPECT_EQ(Window->home().widgets().Lab_PasswordRemote->text(), fresh);
    EXPECT_EQ(databases.System->GetConfigValueS(QStringLiteral("HP")), QString());
    ASSERT_TRUE(Service.journal().waitFor(
        [](const JournalEntry& entry) { return entry.kind == JournalKind::FrameIn && entry.text.contains(QStringLiteral("updatelogin1")); },
        30s, after));
    dialog_test::pumpFor(300);
    const QStringList frames = FramesIn(QStringLiteral("updatelogin1"), after);
    ASSERT_EQ(frames.size(), 1);
    EXPECT_TRUE(frames[0].contains(fresh));
    Window.reset();
}

TEST_F(HomeWindow, TheIdBoxShortcutsConnectInviteAndShowTheHistory) {
    CreateConnectedWindow();
    PrimaryFormWidgets& w = Window->widgets();
    w.ed_IDTargetHost->setText(QStringLiteral("123 456 789"));
    w.scGPPasswordEdit_HomeConnect->setText(QStringLiteral("k7P2x9q"));
    {
        // Enter released in the box connects to what the boxes hold.
        const ModalCloser closer;
        const uint64_t before = Service.journal().lastSequence();
        QTest::keyRelease(w.ed_IDTargetHost, Qt::Key_Return);
        const auto asked = Service.journal().waitFor(
            [](const JournalEntry& entry) { return entry.kind == JournalKind::Request && entry.path.contains(QStringLiteral("whereisthehost")); },
            30s, before);
        ASSERT_TRUE(asked.has_value());
        EXPECT_TRUE(asked->text.contains(QStringLiteral("123456789")));
    }
    PumpQtUntil([] { return QApplication::activeModalWidget() == nullptr; }, 30s);
    {
        // Ctrl+I: the offer to invite the host in the box, answered No.
        const ModalCloser closer;
        const uint64_t after = Service.journal().lastSequence();
        QTest::keyClick(w.ed_IDTargetHost, Qt::Key_I, Qt::ControlModifier);
        ASSERT_TRUE(PumpQtUntil([&] { return !closer.seen().isEmpty(); }, 30s));
        EXPECT_TRUE(closer.seen().first().contains(QStringLiteral("123 456 789"))) << closer.seen().first().toStdString();
        EXPECT_EQ(w.ed_IDTargetHost->text(), QStringLiteral("123 456 789"));
        dialog_test::pumpFor(200);
        EXPECT_EQ(FramesIn(QStringLiteral("\"invite\""), after), QStringList());
    }
    // The box's right button.
    QAction* history = w.ed_IDTargetHost->findChild<QAction*>(QStringLiteral("ed_IDTargetHostRightButton"));
    ASSERT_NE(history, nullptr);
    history->trigger();
    EXPECT_EQ(w.PGV_Main->currentWidget(), w.Page_Cronologia);
}

TEST_F(HomeWindow, TheAutomaticPasswordShowsWithItsButtonACustomOneNever) {
    ProgramDatabases databases;
    ASSERT_EQ(databases.Install(), QString());
    CreateConnectedWindow();
    const HomePageWidgets& home = Window->home().widgets();
    ASSERT_TRUE(PumpQtUntil([&] { return home.Lab_IDRemote->text() == FormatIDRemote(GV_IDRemote.get()); }, 30s));
    ASSERT_EQ(GV_HostPasswordType.get(), QStringLiteral("A"));
    EXPECT_EQ(home.Lab_PasswordRemote->text(), GV_HostPassword.get());
    EXPECT_FALSE(home.scGPCharGlyphButton_RefreshPswd->isHidden());

    // A custom password saved in the settings: announced, and from the answer on never shown.
    const SettingsWidgets& settings = Window->settings().widgets();
    settings.unattendedPanel.toggle->setChecked(true);
    QTest::keyClicks(settings.unattended.box, QStringLiteral("s3cret-pw"));
    QTest::keyClicks(settings.unattended.check, QStringLiteral("s3cret-pw"));
    const uint64_t after = Service.journal().lastSequence();
    settings.scGPButton_SaveAllSettings->click();
    ASSERT_TRUE(Service.journal().waitFor(
        [](const JournalEntry& entry) { return entry.kind == JournalKind::FrameOut && entry.text.contains(QStringLiteral("\"updatelogin\"")); },
        30s, after));
    EXPECT_TRUE(PumpQtUntil([&] { return home.Lab_PasswordRemote->text() == QStringLiteral("*******"); }, 30s));
    EXPECT_EQ(GV_HostPasswordType.get(), QStringLiteral("C"));
    EXPECT_EQ(GV_HostPassword.get(), QStringLiteral("s3cret-pw"));
    EXPECT_TRUE(home.scGPCharGlyphButton_RefreshPswd->isHidden());
    Window.reset();
    GV_HostPasswordType = QString();
    GV_HostPassword = QString();
}

// The code of a frame, its escapes taken away.
QString CodeOf(const QString& frame) {
    const QString plain = QString(frame).remove(QLatin1Char('\\'));
    return QRegularExpression(QStringLiteral(R"x("code":"([^"]+)")x")).match(plain).captured(1);
}

TEST_F(HomeWindow, TheInvitationButtonSendsOneSessionInvitePerIdWithTheChosenValidityAndPermissions) {
    CreateConnectedWindow();
    GV_ShareFiles = true;
    GV_AllowOnlyViewing = false;
    GV_ShareClipboard = false;
    GV_NeedAuthToConn = false;
    const uint64_t after = Service.journal().lastSequence();
    dialog_test::onDialog(QStringLiteral("Form_InviteToSession"), [](QWidget* form) {
        auto* dialog = static_cast<TForm_InviteToSession*>(form);
        EXPECT_TRUE(dialog->scGPToggleSwitch_allowFileSharing->isChecked());
        dialog->scCheckBox_AllowRemoteControl->setChecked(false);
        dialog->scGPToggleSwitch_requireConfirmInConn->setChecked(true);
        dialog->scGPComboBox_Validity->setCurrentIndex(dialog->scGPComboBox_Validity->findText(QStringLiteral("5 days")));
        QTest::keyClicks(dialog->scGPEdit_ToClientID, QStringLiteral("123456789, 987654321"));
        dialog->btnSendInvite->click();
    });
    Window->widgets().scGPCharGlyphButton_MakeInvite->click();

    ASSERT_TRUE(PumpQtUntil([&] { return FramesIn(QStringLiteral("session_invite"), after).size() >= 2; }, 30s));
    dialog_test::pumpFor(300);
    const QStringList frames = FramesIn(QStringLiteral("session_invite"), after);
    ASSERT_EQ(frames.size(), 2);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < 2; ++i) {
        const QString plain = QString(frames[i]).remove(QLatin1Char('\\'));
        EXPECT_TRUE(plain.contains(i == 0 ? QStringLiteral("123456789") : QStringLiteral("987654321")));
        for (const char* flag : {R"("AllowFileSharing":"1")", R"("AllowOnlyVieving":"1")", R"("ShareClipboard":"0")",
                                 R"("NeedApprovation":"1")"})
            EXPECT_TRUE(plain.contains(QLatin1String(flag))) << flag;
        const CodeReading code = ReadCode(CodeOf(frames[i]), CodeCoding::Encrypted);
        ASSERT_EQ(code.state, CodeState::Valid);
        const qint64 validFor = now.secsTo(code.expiryUtc);
        EXPECT_GT(validFor, 5 * 86400 - 3600);
        EXPECT_LE(validFor, 5 * 86400 + 60);
    }
    GV_ShareFiles = false;
    GV_NeedAuthToConn = false;
}

}  // namespace
