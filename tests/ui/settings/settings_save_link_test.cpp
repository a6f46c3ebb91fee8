// "Save all" against the local service: a changed server choice, proxy field or console switch
// rebuilds the signalling link (a new login arrives); a changed company or description is
// announced with one "updatelogin1"; a changed flag such as fit to window sends nothing.

#include "foundation/global_vars.h"
#include "tests/support/qt_pump_until.h"
#include "tests/ui/program_databases.h"
#include "tests/ui/window_at_local_service_fixture.h"
#include "ui/primary_form.h"
#include "ui/settings/settings_pages.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <functional>

namespace {

using namespace std::chrono_literals;

class SettingsSaveLink : public WindowAtLocalServiceTest {
protected:
    void SetUp() override {
        WindowAtLocalServiceTest::SetUp();
        ASSERT_EQ(Databases.Install(), QString());
        // The save's lines are written in debug mode only; every reload of the pages reads it.
        ASSERT_TRUE(Databases.System->SetConfigValue(QStringLiteral("DebugMode"), QStringLiteral("1"), 0));
        // The endpoints re-read by the save come from the settings file naming the service.
        GV_AppFileName = ProgramFolder.filePath(QStringLiteral("ZandrexRemote"));
        GV_UserInfoSet = true;
        Window = std::make_unique<TPrimaryForm>();
        ShowAlone(*Window);
        ASSERT_TRUE(PumpQtUntil([&] { return Window->GetClientStatus() == CT_TClientState::Connected; }, 30s));
        ASSERT_TRUE(PumpQtUntil([&] { return Frames("login") == 1; }, 30s));
    }
    void TearDown() override {
        Window.reset();
        GV_AppFileName = QString();
        GV_UserInfoSet = false;
        WindowAtLocalServiceTest::TearDown();
    }

    // The frames of one kind the service received so far.
    int Frames(const char* kind) {
        const QString start = QStringLiteral("{\"msg\":\"%1\"").arg(QLatin1String(kind));
        int count = 0;
        for (const JournalEntry& entry : Service.journal().entriesFrom())
            if (entry.kind == JournalKind::FrameIn && entry.text.startsWith(start))
                ++count;
        return count;
    }
    void Save() { Window->settings().widgets().scGPButton_SaveAllSettings->click(); }
    QLineEdit* Edit(const char* name) { return Window->settings().widgets().edit(QLatin1String(name)); }
    QAbstractButton* Button(const char* name) { return Window->settings().widgets().button(QLatin1String(name)); }

    ProgramDatabases Databases;
    std::unique_ptr<TPrimaryForm> Window;
};

TEST_F(SettingsSaveLink, EachChangeAsksTheLinkForWhatItNeeds) {
    struct Case {
        const char* name;
        std::function<void()> change;
        bool rebuilds;
        bool announces;
    } cases[] = {
        {"fit to window", [&] { Button("scGPToggleSwitch_fitToWindowAtConnection")->toggle(); }, false, false},
        {"company", [&] { Edit("scEdit_CompanyName")->setText(QStringLiteral("Acme")); }, false, true},
        {"description", [&] { Edit("scEdit_ComputerDescription")->setText(QStringLiteral("Front desk")); }, false, true},
        {"server", [&] { Window->settings().widgets().scGPComboBox_ConnectionServer->setCurrentIndex(1); }, true, false},
        {"proxy address", [&] { Edit("scEdit_AddressProxy")->setText(QStringLiteral("proxy.test")); }, true, false},
        {"console switch", [&] { Button("scGPToggleSwitch_ConsoleManagement")->toggle(); }, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int logins = Frames("login");
        const int announced = Frames("updatelogin1");
        c.change();
        Save();
        EXPECT_FALSE(Window->settingsFlags()._modified);
        if (c.rebuilds) {
            EXPECT_TRUE(PumpQtUntil([&] { return Frames("login") == logins + 1; }, 30s));
            EXPECT_TRUE(PumpQtUntil([&] { return Window->GetClientStatus() == CT_TClientState::Connected; }, 30s));
            EXPECT_EQ(Frames("updatelogin1"), announced);
        } else {
            // The announcement of a later change proves, on the one ordered link, that this save
            // sent nothing before it.
            if (!c.announces) {
                Edit("scEdit_CompanyName")->setText(Edit("scEdit_CompanyName")->text() + QLatin1Char('+'));
                Save();
            }
            EXPECT_TRUE(PumpQtUntil([&] { return Frames("updatelogin1") > announced; }, 30s));
            EXPECT_EQ(Frames("updatelogin1"), announced + 1);
            EXPECT_EQ(Frames("login"), logins);
        }
    }
    EXPECT_EQ(Databases.User->GetConfigValueS(QStringLiteral("ComputerDescr")), QStringLiteral("Front desk"));
    const QString log = Captured.text();
    for (const char* line : {"DisconnectFromGateway ", "Diconnected in  MS ", "ConnectToGateway ", "UpdateLogin "})
        EXPECT_TRUE(log.contains(QStringLiteral("[TPrimaryForm.scGPCharGlyphButton_SaveAllSettingsClick] ") + QLatin1String(line))) << line;
}

}  // namespace
