// The two-factor switches of a window logged in at the local service: loading a stored second
// factor opens nothing; switching it off deletes the three rows and the service no longer asks for
// a code; a refused switching off (a device GUID the service does not know) warns and switches
// back on; the two sub-options store their state at once.

#include "tests/ui/home/message_collector.h"
#include "tests/ui/settings/two_factor_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

const QString kSecret = QStringLiteral("JBSWY3DPEHPK3PXPJBSWY3DPEHPK3PXP");

class TwoFactorSwitchesOnWindow : public TwoFactorWindow {
protected:
    // The second factor on at the service and in the store, the pages reloaded.
    void StoreSecondFactorOn() {
        EnableAtService(kSecret);
        for (const char* key : {"EnableMFA", "Enable2FASavedLogin", "Enable2FAReconnection"})
            ASSERT_TRUE(Databases.User->SetConfigValue(QLatin1String(key), QStringLiteral("1"), 1));
        const uint64_t after = Service.journal().lastSequence();
        Window->settings().SetAllSettingsFields(QStringLiteral("test"));
        // The load set the switches without opening the dialog or asking the service anything.
        for (const char* name : {"scGPToggleSwitch_Enable2FA", "scGPToggleSwitch_Enable2FASavedLogin",
                                 "scGPToggleSwitch_EnableForReconnection"})
            EXPECT_TRUE(Switch(name)->isChecked()) << name;
        dialog_test::pumpFor(2 * TForm_TwoFactorAuth::kStepPauseMs);
        EXPECT_EQ(dialog_test::shownForm(QStringLiteral("Form_TwoFactorAuth")), nullptr);
        EXPECT_EQ(RequestsTo(QStringLiteral("/auth/mfa"), after), 0);
        ASSERT_EQ(WhereIsHostCode(), QStringLiteral("MFA_REQUIRED"));
    }
};

TEST_F(TwoFactorSwitchesOnWindow, SwitchingOffDeletesTheRowsAndTheServiceAsksNoMoreCode) {
    StoreSecondFactorOn();
    const MessageCollector messages;
    MainSwitch()->click();
    EXPECT_FALSE(MainSwitch()->isEnabled());
    ASSERT_TRUE(PumpQtUntil([&] { return MainSwitch()->isEnabled(); }, 30s));
    EXPECT_FALSE(MainSwitch()->isChecked());
    ASSERT_TRUE(PumpQtUntil([&] { return !messages.texts().isEmpty(); }, 30s));
    EXPECT_TRUE(messages.texts().first().contains(QStringLiteral("Two-factor Authentication disabled"))) << messages.texts().first().toStdString();
    for (const char* key : {"EnableMFA", "Enable2FASavedLogin", "Enable2FAReconnection"})
        EXPECT_EQ(Stored(key), QString()) << key;
    // The sub-options show what a reload would show.
    EXPECT_FALSE(Switch("scGPToggleSwitch_Enable2FASavedLogin")->isChecked());
    EXPECT_FALSE(Switch("scGPToggleSwitch_EnableForReconnection")->isChecked());
    EXPECT_FALSE(ServiceRequiresCode());
    EXPECT_EQ(WhereIsHostCode(), QString());
}

TEST_F(TwoFactorSwitchesOnWindow, ARefusedSwitchingOffWarnsAndSwitchesBackOn) {
    StoreSecondFactorOn();
    const QString ownGuid = GV_Device_GUID.get();
    GV_Device_GUID = QStringLiteral("{00000000-0000-4000-8000-00000000dead}");
    const MessageCollector messages;
    MainSwitch()->click();
    ASSERT_TRUE(PumpQtUntil([&] { return MainSwitch()->isEnabled(); }, 30s));
    GV_Device_GUID = ownGuid;
    EXPECT_TRUE(MainSwitch()->isChecked());
    ASSERT_TRUE(PumpQtUntil([&] { return !messages.texts().isEmpty(); }, 30s));
    EXPECT_TRUE(messages.texts().first().contains(QStringLiteral("Two-factor Authentication not disabled. Please try again.")))
        << messages.texts().first().toStdString();
    EXPECT_EQ(Stored("EnableMFA"), QStringLiteral("1"));
    EXPECT_TRUE(ServiceRequiresCode());
    EXPECT_EQ(WhereIsHostCode(), QStringLiteral("MFA_REQUIRED"));
}

TEST_F(TwoFactorSwitchesOnWindow, TheSubOptionsStoreTheirStateAtOnce) {
    for (const auto& [name, key] : {std::pair{"scGPToggleSwitch_Enable2FASavedLogin", "Enable2FASavedLogin"},
                                    std::pair{"scGPToggleSwitch_EnableForReconnection", "Enable2FAReconnection"}}) {
        SCOPED_TRACE(name);
        Switch(name)->click();
        EXPECT_EQ(Stored(key), QStringLiteral("1"));
        EXPECT_EQ(Databases.User->GetConfigValueN(QLatin1String(key)), 1);
        Switch(name)->click();
        EXPECT_EQ(Stored(key), QStringLiteral("0"));
        EXPECT_EQ(Databases.User->GetConfigValueN(QLatin1String(key)), 0);
    }
    // Neither touches the second factor itself.
    EXPECT_EQ(Stored("EnableMFA"), QString());
    EXPECT_FALSE(MainSwitch()->isChecked());
}

}  // namespace
