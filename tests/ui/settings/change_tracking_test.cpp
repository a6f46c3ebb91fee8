// What each settings control marks for the save when the user changes it, the protection
// switches' panels, the first key of a password box, and the password pairs' mismatch test with
// "Save all" enabled only while every pair matches.

#include "companions/companion_message_ports.h"
#include "tests/ui/settings/settings_fixture.h"

#include <QListWidget>
#include <QPushButton>

namespace {

using ChangeTracking = SettingsFixture;

enum : unsigned { M = 1, A = 2, R = 4 };

unsigned Marks(const SettingsChangeFlags& f) {
    return (f._modified ? M : 0) | (f._SouldSendModify ? A : 0) | (f._ShouldChangeServer ? R : 0);
}

TEST_F(ChangeTracking, EachHandlerSetsExactlyItsFlags) {
    struct Case {
        const char* control;
        unsigned marks;
    } toggles[] = {
        {"scCheckBox_AllowChangeResolution", M}, {"scGPToggleSwitch_requireConfirmInConn", M}, {"scGPToggleSwitch_allowFileSharing", M},
        {"scGPToggleSwitch_AllowHideDesktop", M}, {"scGPToggleSwitch_ShareClipboard", M}, {"scGPToggleSwitch_PreventSleep", M},
        {"scGPToggleSwitch_fitToWindowAtConnection", M}, {"scGPToggleSwitch_LogMode", M},
        {"scGPCheckBox_ShowComputersWithNoGroup", M}, {"scGPCheckBox_ShowComputersNotConnected", M},
        {"scGPToggleSwitch_PrivateMode", M}, {"scCheckBox_AllowRemoteControl", M | A}, {"scCheckBox_LockScreenSessionEnd", M | A},
        {"scGPToggleSwitch_NotAllowAddAddressBook", M | A}, {"scGPToggleSwitch_PromptForNote", M | A},
        {"scGPToggleSwitch_ConsoleManagement", M | R}, {"scGPToggleSwitch_ConfigPasswordProtection", M},
        {"scGPToggleSwitch_Impersonation", M}, {"scGPToggleSwitch_AddressBookProtection", M},
        {"scGPToggleSwitch_UnattendedAccess", M | A}, {"scGPToggleSwitch_UseMasterAccount", M | A},
        {"scGPToggleSwitch_UseProxy", M | A | R}, {"scGPToggleSwitchRestrictIDIP", M},
        {"scGPToggleSwitch_WindowsNotifications", 0}, {"scGPToggleSwitch_PromoNotifications", 0},
        {"scGPToggleSwitch_AllowAutoRec", 0},  // logged out: not taken
    };
    for (const Case& c : toggles) {
        Load();
        Button(c.control)->toggle();
        EXPECT_EQ(Marks(Flags()), c.marks) << c.control;
    }
    const Case texts[] = {
        {"scEdit_Impersonation", M}, {"scPasswordEdit_Impersonation", M}, {"scPasswordEdit_Impersonation_Check", M},
        {"scEdit_CompanyName", M | A}, {"scEdit_ComputerDescription", M | A}, {"scGPEdit_CustomRecordingPath", M | A},
        {"scPasswordEdit_UnattendedAccess", A}, {"scPasswordEdit_UnattendedAccess_Check", A},
        {"scEdit_AddressProxy", M | R}, {"scEdit_Portproxy", M | R}, {"scEdit_UsernameProxy", M | R},
        {"scPasswordEdit_PasswordProxy", M | R}, {"scPasswordEdit_PasswordProxy_Check", 0},
    };
    for (const Case& c : texts) {
        Load();
        Edit(c.control)->setText(QStringLiteral("x"));
        EXPECT_EQ(Marks(Flags()), c.marks) << c.control;
    }
    struct Select {
        QComboBox* combo;
        unsigned marks;
    } selects[] = {{W().scGPComboBox_SpeedSetTuning, M}, {W().scGPComboBox_VideoCodec, M}, {W().scGPComboBox_ConnectionServer, M | R},
                   {W().scComboBox_MasterAccounts, M | A}};
    for (const Select& s : selects) {
        if (s.combo->count() < 2)
            s.combo->addItems({QStringLiteral("one"), QStringLiteral("two")});
        Load();
        s.combo->setCurrentIndex(s.combo->currentIndex() == 1 ? 0 : 1);
        EXPECT_EQ(Marks(Flags()), s.marks) << s.combo->objectName().toStdString();
    }
    Load();
    W().scListBox_RestrictedIDIP->addItem(QStringLiteral("1.2.3.4"));
    EXPECT_EQ(Marks(Flags()), unsigned(M));

    LogIn();
    Load();
    Button("scGPToggleSwitch_AllowAutoRec")->toggle();
    EXPECT_EQ(Marks(Flags()), unsigned(M | A));
}

TEST_F(ChangeTracking, SwitchesGovernTheirPanels) {
    Load();
    ASSERT_FALSE(Edit("scEdit_Impersonation")->isEnabled());
    Button("scGPToggleSwitch_Impersonation")->setChecked(true);
    EXPECT_TRUE(Edit("scEdit_Impersonation")->isEnabled());
    EXPECT_TRUE(W().impersonation.check->isEnabled());

    // The address-book switch remembers that the user touched it; a load forgets it.
    Button("scGPToggleSwitch_AddressBookProtection")->toggle();
    EXPECT_EQ(Button("scGPToggleSwitch_AddressBookProtection")->property("Tag").toInt(), 1);
    Load();
    EXPECT_EQ(Button("scGPToggleSwitch_AddressBookProtection")->property("Tag").toInt(), 0);

    // Detection needs the proxy on; the restriction switch governs the add button.
    Button("scGPToggleSwitch_DetectProxyServer")->setChecked(true);
    EXPECT_FALSE(On("scGPToggleSwitch_DetectProxyServer"));
    Button("scGPToggleSwitch_UseProxy")->setChecked(true);
    EXPECT_TRUE(Edit("scEdit_AddressProxy")->isEnabled());
    Button("scGPToggleSwitch_DetectProxyServer")->setChecked(true);
    EXPECT_TRUE(On("scGPToggleSwitch_DetectProxyServer"));
    Button("scGPToggleSwitchRestrictIDIP")->setChecked(true);
    EXPECT_TRUE(W().scGPGlyphButton_addIPID->isEnabled());
    Button("scGPToggleSwitchRestrictIDIP")->setChecked(false);
    EXPECT_FALSE(W().scGPGlyphButton_addIPID->isEnabled());
}

// The privacy switch is set by loads too: only the user's change counts.
TEST_F(ChangeTracking, PrivacyModeSetByALoadIsNoChange) {
    StoreSystem("PrivateMode", QStringLiteral("1"), 1);
    GV_LoadingSettings = true;
    Button("scGPToggleSwitch_PrivateMode")->toggle();
    GV_LoadingSettings = false;
    EXPECT_FALSE(Flags()._modified);
}

TEST_F(ChangeTracking, TheFirstKeyEmptiesAStoredPasswordAndMarksTheChange) {
    Store("CP", QStringLiteral("ENCRYPTED"));
    Load();
    PasswordEdit* box = W().configuration.box;
    box->setEnabled(true);
    QTest::keyClick(box, Qt::Key_Z);
    EXPECT_EQ(box->text(), QStringLiteral("z"));  // the stored text never mixes with the typed one
    EXPECT_EQ(box->Tag(), 1);
    EXPECT_TRUE(box->RevealAction()->isVisible());
    EXPECT_TRUE(Flags()._modified);
    // The pair now differs: its label shows and "Save all" is off.
    EXPECT_FALSE(W().configuration.mismatch->isHidden());
    EXPECT_FALSE(W().scGPButton_SaveAllSettings->isEnabled());
}

void Type(PasswordEdit* box, const QString& text) {
    box->setEnabled(true);
    box->clear();
    QTest::keyClicks(box, text);
}

TEST_F(ChangeTracking, PairsMatchOnlyExactlyAndSaveWaitsForEveryPair) {
    Load();
    Type(W().unattended.box, QStringLiteral("Secret"));
    Type(W().unattended.check, QStringLiteral("secret"));
    EXPECT_FALSE(W().unattended.mismatch->isHidden()) << "letter case ignored";
    EXPECT_FALSE(W().scGPButton_SaveAllSettings->isEnabled());

    Type(W().proxy.box, QStringLiteral("one"));
    Type(W().proxy.check, QStringLiteral("two"));
    // Mending the pair edited last does not enable the save while the other still differs.
    Type(W().proxy.check, QStringLiteral("one"));
    EXPECT_TRUE(W().proxy.mismatch->isHidden());
    EXPECT_FALSE(W().unattended.mismatch->isHidden());
    EXPECT_FALSE(W().scGPButton_SaveAllSettings->isEnabled());

    Type(W().unattended.check, QStringLiteral("Secret"));
    EXPECT_TRUE(W().unattended.mismatch->isHidden());
    EXPECT_TRUE(W().scGPButton_SaveAllSettings->isEnabled());

    // A load puts the stored texts back: the pairs match and the save is possible again.
    Type(W().impersonation.check, QStringLiteral("x"));
    ASSERT_FALSE(W().scGPButton_SaveAllSettings->isEnabled());
    Load();
    EXPECT_TRUE(W().impersonation.mismatch->isHidden());
    EXPECT_TRUE(W().scGPButton_SaveAllSettings->isEnabled());
}

// The tray balloons follow the notifications switch at once, before any save, and only while
// the page exists.
TEST_F(ChangeTracking, TheNotificationsSwitchDecidesTheBalloonsAtOnce) {
    Load();
    const auto on = [] {
        const CompanionMessagePorts ports = CompanionMessagePortsSlot::current();
        return ports.WindowsNotificationsOn && ports.WindowsNotificationsOn();
    };
    EXPECT_TRUE(on());  // store default
    Button("scGPToggleSwitch_WindowsNotifications")->setChecked(false);
    EXPECT_FALSE(on());
    Button("scGPToggleSwitch_WindowsNotifications")->setChecked(true);
    EXPECT_TRUE(on());
    Window.reset();
    EXPECT_FALSE(CompanionMessagePortsSlot::current().WindowsNotificationsOn);
}

}  // namespace
