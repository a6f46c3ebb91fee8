// The buttons beside the own ID and password and the service switch. Copying the ID reaches the
// clipboard without blanks and the pipe bridge (the companion stand-in) as a balloon only while
// the notifications switch is on, saved or not. "Generate new password" does nothing while the
// link is not connected. The service switch installs, removes, or in multi-user mode warns and
// stays on; changes made by code are ignored.

#include "companions/companion_message_ports.h"
#include "foundation/global_vars.h"
#include "foundation/rebranding_values.h"
#include "tests/companions/companion_messages_fixture.h"
#include "tests/support/xclip_run.h"
#include "ui/home/home_identity.h"
#include "ui/home/home_page.h"
#include "ui/home/home_page_widgets.h"
#include "ui/primary_form.h"
#include "ui/primary_form_widgets.h"
#include "ui/service/switch_update_flag.h"
#include "ui/settings/settings_pages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMainWindow>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

class CopyId : public CompanionMessagesFixture {
protected:
    void SetUp() override {
        CompanionMessagesFixture::SetUp();
        GV_PipeBridgeStarted = 777;
        GV_IDRemote = QStringLiteral("123456789");
        GV_ProgramVersion = CT_ProgramVersionInfo{.Major = 4, .Minor = 8, .Release = 1, .Build = 12};
    }
    void TearDown() override {
        GV_IDRemote = QString();
        GV_ProgramVersion = CT_ProgramVersionInfo{};
        CompanionMessagesFixture::TearDown();
    }

    static QStringList Balloons(const QStringList& lines) {
        QStringList texts;
        for (const QString& line : withoutTrayMenu(lines)) {
            const QJsonObject message = QJsonDocument::fromJson(line.toUtf8()).object();
            if (message.value("command").toString() == QStringLiteral("REQTISHOW"))
                texts << message.value("title").toString() + QLatin1Char('|') + message.value("text").toString();
        }
        return texts;
    }
};

TEST_F(CopyId, TheIdGoesWithoutBlanksAndTheBalloonOnlyWhileNotificationsAreOn) {
    CompanionProcess& bridge = startCompanion(TCT_CLIPIPE);
    TPrimaryForm window;
    window.home().identity().SetIDAndPasswordLabels();
    const HomePageWidgets& home = window.home().widgets();
    EXPECT_EQ(home.Lab_IDRemote->text(), QStringLiteral("123 456 789"));
    QAbstractButton* notifications = window.settings().widgets().button(QStringLiteral("scGPToggleSwitch_WindowsNotifications"));
    ASSERT_NE(notifications, nullptr);

    notifications->setChecked(true);
    home.scGPCharGlyphButton_CopyID->click();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("123456789"));
    // On an X server another program reads the same.
    if (std::getenv("ZR_UI_ON_XVFB"))
        EXPECT_EQ(RunXclip({QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")}), QByteArray("123456789"));
    // Switched off on the page and not saved: the copy still works, the balloon does not come.
    notifications->setChecked(false);
    QApplication::clipboard()->clear();
    home.scGPCharGlyphButton_CopyID->click();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("123456789"));
    // On again: a second balloon, which also shows that nothing came in between.
    notifications->setChecked(true);
    home.scGPCharGlyphButton_CopyID->click();

    EXPECT_TRUE(waitUntil([&] { return Balloons(bridge.receivedLines()).size() >= 2; }));
    const QString balloon = GF_GetProgramName() + QStringLiteral(" 4.8.1.12|ID copied into clipboard");
    EXPECT_EQ(Balloons(bridge.receivedLines()), (QStringList{balloon, balloon}));
}

TEST(RefreshPassword, WhileTheLinkIsNotConnectedNothingChanges) {
    GV_HostPassword = QStringLiteral("k7P2x9q");
    TPrimaryForm window;
    ASSERT_NE(window.GetClientStatus(), CT_TClientState::Connected);
    const HomePageWidgets& home = window.home().widgets();
    home.scGPCharGlyphButton_RefreshPswd->click();
    EXPECT_EQ(GV_HostPassword.get(), QStringLiteral("k7P2x9q"));
    EXPECT_TRUE(home.scGPCharGlyphButton_RefreshPswd->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    GV_HostPassword = QString();
}

// The switch on a home page of its own, with the service work recorded.
class ServiceSwitch : public ::testing::Test {
protected:
    ServiceSwitch() : Main(PrimaryFormWidgets::build(Window)), Home(HomePageWidgets::build(Main)) {}
    void TearDown() override { GV_MultiUser = false; }

    void Make(bool installed, bool running) {
        Identity = std::make_unique<HomeIdentity>(
            Home,
            HomeIdentityParts{.clientState = [] { return CT_TClientState::Disconnected; },
                              .updateLogin = [] {},
                              .installService = [this] { Calls << QStringLiteral("install"); },
                              .removeService = [this] { Calls << QStringLiteral("remove"); },
                              .setStoredHostPassword = [](const QString&) {},
                              .serviceInstalled = [installed] { return installed; },
                              .serviceRunning = [running] { return running; },
                              .warn = [this](const QString& title, const QString& text) { Calls << title + QLatin1Char('|') + text; }},
            nullptr);
    }
    void SetSwitchQuietly(bool on) {
        const SwitchUpdateScope updating;
        Home.scGPToggleSwitch_StartService->setChecked(on);
    }

    QMainWindow Window;
    PrimaryFormWidgets Main;
    HomePageWidgets Home;
    std::unique_ptr<HomeIdentity> Identity;
    QStringList Calls;
};

TEST_F(ServiceSwitch, InstallsOrRemovesAsTheServiceStands) {
    const struct {
        bool installed, running, switchedOn;
        QStringList calls;
    } cases[] = {
        {false, false, true, {"install"}},
        {true, false, true, {"install"}},
        {true, true, true, {}},
        {true, true, false, {"remove"}},
        {true, false, false, {"remove"}},
        {false, false, false, {}},
    };
    for (const auto& c : cases) {
        Calls.clear();
        Make(c.installed, c.running);
        SetSwitchQuietly(!c.switchedOn);
        Home.scGPToggleSwitch_StartService->setChecked(c.switchedOn);
        EXPECT_EQ(Calls, c.calls) << c.installed << c.running << c.switchedOn;
    }
}

TEST_F(ServiceSwitch, InMultiUserModeItWarnsAndStaysOn) {
    GV_MultiUser = true;
    Make(true, true);
    SetSwitchQuietly(true);
    Home.scGPToggleSwitch_StartService->setChecked(false);
    EXPECT_EQ(Calls, QStringList{QStringLiteral("Warning|To uninstall the service you must deactivate multi-user mode.")});
    EXPECT_TRUE(Home.scGPToggleSwitch_StartService->isChecked());
}

TEST_F(ServiceSwitch, ChangesMadeByCodeAreIgnored) {
    Make(false, false);
    SetSwitchQuietly(true);
    Make(true, true);
    SetSwitchQuietly(false);
    EXPECT_EQ(Calls, QStringList());
}

}  // namespace
