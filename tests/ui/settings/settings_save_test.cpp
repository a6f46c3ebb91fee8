// "Save all" over two real encrypted databases: every key written by its rule and shown again by
// the reload, untouched passwords left byte-identical, short retyped passwords and a missing
// operator account refused with nothing written, the impersonation user name stored on its own,
// a custom password switched off replaced at once, and the restricted list stored as the
// admission compares it.

#include "foundation/pack_globals.h"
#include "foundation/string_encryption.h"
#include "server/connection_restriction.h"
#include "tests/support/qt_gtest_printers.h"
#include "tests/ui/settings/settings_fixture.h"
#include "ui/kit/toggle_switch.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

class SettingsSave : public SettingsFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        GV_ProgramLogPath = LogFolder.path() + QLatin1Char('/');
        GV_HostPassword = QStringLiteral("auto-pass");
        GV_HostPasswordType = QStringLiteral("A");
        Load();
    }
    void TearDown() override {
        SettingsFixture::TearDown();
        GV_ProgramLogPath = QString();
        GV_HostPassword = QString();
        GV_HostPasswordType = QString();
    }

    void Save() { W().scGPButton_SaveAllSettings->click(); }
    // As a user types: the first key empties the box and marks it retyped.
    static void Retype(PasswordEdit* box, const QString& text) {
        QTest::keyClick(box, Qt::Key_Z);
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, text);
    }
    static void RetypePair(const PasswordPair& pair, const QString& text) {
        Retype(pair.box, text);
        Retype(pair.check, text);
    }
    QString User(const char* key) const { return Databases.User->GetConfigValueS(QLatin1String(key)); }
    QString System(const char* key) const { return Databases.System->GetConfigValueS(QLatin1String(key)); }
    // Every password the store holds, as stored.
    QStringList StoredPasswords() const { return {User("CP"), User("ABP"), System("HP"), User("ImpPassword"), User("ImpUsername")}; }

    QTemporaryDir LogFolder;
};

struct Flag {
    const char* control;
    const char* key;
    bool system;
    bool inverted;  // stored "0" while the control is on
};

const Flag kFlags[] = {
    {"scGPToggleSwitch_PreventSleep", "PreventSystemSleep", false, false},
    {"scCheckBox_AllowRemoteControl", "AllowOnlyViewing", false, true},
    {"scGPToggleSwitch_AllowHideDesktop", "AllowRemoveDesktopBackground", false, false},
    {"scGPToggleSwitch_ShareClipboard", "NotShareClipboardd", false, true},
    {"scCheckBox_AllowChangeResolution", "AllowChangeResolution", false, false},
    {"scGPToggleSwitch_NotAllowAddAddressBook", "NotAllowAddAddressBook", false, false},
    {"scGPToggleSwitch_allowFileSharing", "ShareFiles", false, false},
    {"scGPToggleSwitch_requireConfirmInConn", "NeedAuthToConn", false, false},
    {"scGPToggleSwitch_PromptForNote", "PromptForNote", false, false},
    {"scGPToggleSwitch_WindowsNotifications", "WindowsNotifications", false, false},
    {"scGPToggleSwitch_PromoNotifications", "PromoNotifications", false, false},
    {"scCheckBox_LockScreenSessionEnd", "BlockScreenOnEndSession", false, false},
    {"scGPToggleSwitch_LogMode", "DebugMode", true, false},
    {"scGPCheckBox_ShowComputersWithNoGroup", "ShowPcNotAssignedToGroup", false, false},
    {"scGPCheckBox_ShowComputersNotConnected", "ShowPcNotConnected", false, false},
    {"scGPToggleSwitch_fitToWindowAtConnection", "FitToWindowsAtConnection", false, false},
    {"scGPToggleSwitch_PrivateMode", "PrivateMode", true, false},
    {"scGPToggleSwitch_AllowAutoRec", "AllowAutoRec", false, false},
};

// Every flag flipped away from its default and back, each time saved and shown again by the reload.
TEST_F(SettingsSave, EveryFlagRoundTripsThroughTheStoreBothWays) {
    LogIn();
    Load();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        for (const Flag& flag : kFlags)
            Button(flag.control)->setChecked(!On(flag.control));
        const bool console = !On("scGPToggleSwitch_ConsoleManagement");
        Button("scGPToggleSwitch_ConsoleManagement")->setChecked(console);
        QMap<QString, bool> expected;
        for (const Flag& flag : kFlags)
            expected[QLatin1String(flag.control)] = On(flag.control);
        Save();
        for (const Flag& flag : kFlags) {
            SCOPED_TRACE(flag.key);
            const bool on = expected[QLatin1String(flag.control)];
            EXPECT_EQ(On(flag.control), on);
            const QString stored = flag.system ? System(flag.key) : User(flag.key);
            EXPECT_EQ(stored, (on != flag.inverted) ? QStringLiteral("1") : QStringLiteral("0"));
        }
        EXPECT_EQ(DecryptWithMachineKey(User("ACC")), console ? QStringLiteral("1SI") : QStringLiteral("0NO"));
        EXPECT_EQ(On("scGPToggleSwitch_ConsoleManagement"), console);
        EXPECT_EQ(Databases.System->GetConfigValueN(QStringLiteral("PrivateMode")), On("scGPToggleSwitch_PrivateMode") ? 1 : 0);
        EXPECT_EQ(GV_FitToWindowAtConnection.load(), On("scGPToggleSwitch_fitToWindowAtConnection"));
        EXPECT_FALSE(AnyFlag());
    }
}

TEST_F(SettingsSave, TextsListsPasswordsAndAccountRoundTrip) {
    LogIn();
    Store("M_ACCOUNTS", QStringLiteral("boss=secret"));
    Load();
    Edit("scEdit_CompanyName")->setText(QStringLiteral("Acme"));
    Edit("scEdit_ComputerDescription")->setText(QStringLiteral("Front desk"));
    Edit("scGPEdit_CustomRecordingPath")->setText(QStringLiteral("/rec/"));
    W().scGPComboBox_SpeedSetTuning->setCurrentIndex(0);
    W().scGPComboBox_VideoCodec->setCurrentIndex(2);
    for (const SwitchPanel& panel : W().switchPanels())
        panel.toggle->setChecked(true);
    RetypePair(W().unattended, QStringLiteral("Unat1"));
    RetypePair(W().configuration, QStringLiteral("Conf1"));
    RetypePair(W().addressBook, QStringLiteral("Book1"));
    RetypePair(W().impersonation, QStringLiteral("Imp1"));
    RetypePair(W().proxy, QStringLiteral("Prox1"));
    Edit("scEdit_Impersonation")->setText(QStringLiteral("filer"));
    Edit("scEdit_AddressProxy")->setText(QStringLiteral("proxy.test"));
    Edit("scEdit_Portproxy")->setText(QStringLiteral("3128"));
    Edit("scEdit_UsernameProxy")->setText(QStringLiteral("pu"));
    Save();

    EXPECT_EQ(User("CompanyNameOrganization"), QStringLiteral("Acme"));
    EXPECT_EQ(User("ComputerDescr"), QStringLiteral("Front desk"));
    EXPECT_EQ(User("CustomRecordingPath"), QStringLiteral("/rec/"));
    EXPECT_EQ(User("SpeedSetTuning"), QStringLiteral("VQ_Poor"));
    EXPECT_EQ(CurrentVideoQuality.load(), VQ_Poor);
    EXPECT_EQ(W().scGPComboBox_SpeedSetTuning->currentIndex(), 0);
    EXPECT_EQ(User("VideoCodec"), QStringLiteral("AV1"));
    EXPECT_EQ(Databases.User->GetConfigValueN(QStringLiteral("VideoCodec")), 2);
    EXPECT_EQ(W().scGPComboBox_VideoCodec->currentIndex(), 2);
    EXPECT_EQ(DecryptWithMachineKey(User("CP")), QStringLiteral("Conf1"));
    EXPECT_EQ(DecryptWithMachineKey(User("ABP")), QStringLiteral("Book1"));
    EXPECT_EQ(DecryptWithMachineKey(System("HP")), QStringLiteral("Unat1"));
    EXPECT_EQ(GV_HostPassword.get(), QStringLiteral("Unat1"));
    EXPECT_EQ(GV_HostPasswordType.get(), QStringLiteral("C"));
    EXPECT_EQ(User("ImpUsername"), QStringLiteral("filer"));
    EXPECT_EQ(DecryptWithMachineKey(User("ImpPassword")), QStringLiteral("Imp1"));
    EXPECT_EQ(User("MasterAccountUsername"), QStringLiteral("boss"));
    EXPECT_EQ(User("MasterAccountPassword"), QStringLiteral("secret"));
    EXPECT_EQ(User("CurrentMA"), QStringLiteral("boss|secret"));
    for (TDBUser* db : {Databases.User.get(), Databases.System.get()}) {
        EXPECT_EQ(db->GetConfigValueS(QStringLiteral("ProxyAddress")), QStringLiteral("proxy.test"));
        EXPECT_EQ(db->GetConfigValueN(QStringLiteral("ProxyPort")), 3128);
        EXPECT_EQ(db->GetConfigValueS(QStringLiteral("ProxyUsername")), QStringLiteral("pu"));
        EXPECT_EQ(DecryptWithMachineKey(db->GetConfigValueS(QStringLiteral("ProxyPassword"))), QStringLiteral("Prox1"));
        EXPECT_EQ(db->GetConfigValueS(QStringLiteral("ProxyAutoDetect")), QStringLiteral("0"));
    }
    ASSERT_TRUE(SocketProxy.has_value());
    EXPECT_EQ(SocketProxy->hostName(), QStringLiteral("proxy.test"));
    EXPECT_EQ(SocketProxy->port(), 3128);
    EXPECT_EQ(SocketProxy->user(), QStringLiteral("pu"));
    EXPECT_EQ(SocketProxy->password(), QStringLiteral("Prox1"));

    // The reload shows it all again, the passwords as stored and not retyped.
    for (const SwitchPanel& panel : W().switchPanels())
        EXPECT_TRUE(panel.toggle->isChecked()) << panel.toggle->objectName().toStdString();
    EXPECT_EQ(W().configuration.box->text(), User("CP"));
    EXPECT_EQ(W().configuration.box->Tag(), 0);
    EXPECT_EQ(Edit("scEdit_CompanyName")->text(), QStringLiteral("Acme"));
    EXPECT_EQ(Edit("scEdit_Impersonation")->text(), QStringLiteral("filer"));
    EXPECT_EQ(Edit("scEdit_Portproxy")->text(), QStringLiteral("3128"));
    EXPECT_FALSE(AnyFlag());
}

// The machine's copy is the service's: switching the proxy off empties only the user's.
TEST_F(SettingsSave, AProxySwitchedOffLeavesTheSystemCopy) {
    Store("ProxyAddress", QStringLiteral("old.proxy"));
    Store("ProxyPort", QStringLiteral("8080"), 8080);
    StoreSystem("ProxyAddress", QStringLiteral("old.proxy"));
    Load();
    ASSERT_TRUE(On("scGPToggleSwitch_UseProxy"));
    Button("scGPToggleSwitch_UseProxy")->setChecked(false);
    Save();
    EXPECT_EQ(User("ProxyAddress"), QString());
    EXPECT_EQ(User("ProxyPort"), QString());
    EXPECT_EQ(User("ProxyAutoDetect"), QStringLiteral("0"));
    EXPECT_EQ(System("ProxyAddress"), QStringLiteral("old.proxy"));
    EXPECT_FALSE(SocketProxy.has_value());
    EXPECT_FALSE(On("scGPToggleSwitch_UseProxy"));
}

TEST_F(SettingsSave, UntouchedPasswordsStayByteIdentical) {
    StoreSystem("HP", EncryptWithMachineKey(QStringLiteral("host-pass")));
    Store("CP", EncryptWithMachineKey(QStringLiteral("conf-pass")));
    Store("ABP", EncryptWithMachineKey(QStringLiteral("book-pass")));
    Store("ImpUsername", QStringLiteral("filer"));
    Store("ImpPassword", EncryptWithMachineKey(QStringLiteral("imp-pass")));
    Load();
    const QStringList before = StoredPasswords();
    Edit("scEdit_CompanyName")->setText(QStringLiteral("Acme"));
    Save();
    EXPECT_EQ(User("CompanyNameOrganization"), QStringLiteral("Acme"));
    EXPECT_EQ(StoredPasswords(), before);
    EXPECT_TRUE(Asked.isEmpty());
}

// The user name alone is stored; the password is kept.
TEST_F(SettingsSave, AChangedImpersonationUserNameIsStoredAlone) {
    Store("ImpUsername", QStringLiteral("filer"));
    Store("ImpPassword", EncryptWithMachineKey(QStringLiteral("imp-pass")));
    Load();
    const QString password = User("ImpPassword");
    Edit("scEdit_Impersonation")->setText(QStringLiteral("archivist"));
    Save();
    EXPECT_EQ(User("ImpUsername"), QStringLiteral("archivist"));
    EXPECT_EQ(User("ImpPassword"), password);
    Button("scGPToggleSwitch_Impersonation")->setChecked(false);
    Save();
    EXPECT_EQ(User("ImpUsername"), QString());
    EXPECT_EQ(User("ImpPassword"), QString());
}

TEST_F(SettingsSave, AShortOrEmptiedProtectionPasswordRefusesTheWholeSave) {
    struct Case {
        const char* name;
        PasswordPair SettingsWidgets::*pair;
        SwitchPanel SettingsWidgets::*panel;
        const char* typed;
    } cases[] = {
        {"unattended, 3 characters", &SettingsWidgets::unattended, &SettingsWidgets::unattendedPanel, "abc"},
        {"unattended, emptied", &SettingsWidgets::unattended, &SettingsWidgets::unattendedPanel, ""},
        {"configuration, emptied", &SettingsWidgets::configuration, &SettingsWidgets::configurationPanel, ""},
        {"address book, 2 characters", &SettingsWidgets::addressBook, &SettingsWidgets::addressBookPanel, "ab"},
    };
    StoreSystem("HP", EncryptWithMachineKey(QStringLiteral("host-pass")));
    Store("CP", EncryptWithMachineKey(QStringLiteral("conf-pass")));
    Store("ABP", EncryptWithMachineKey(QStringLiteral("book-pass")));
    GV_HostPassword = QStringLiteral("host-pass");
    GV_HostPasswordType = QStringLiteral("C");
    GV_AddressBookUnlockPassword = User("ABP");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load();
        const QStringList before = StoredPasswords();
        Warned.clear();
        (W().*c.panel).toggle->setChecked(true);
        RetypePair(W().*c.pair, QLatin1String(c.typed));
        Edit("scEdit_CompanyName")->setText(QStringLiteral("not stored"));
        Save();
        EXPECT_EQ(Warned, QStringList{QStringLiteral("Warning|The password must be at least 4 characters long")});
        EXPECT_EQ(StoredPasswords(), before);
        EXPECT_EQ(User("CompanyNameOrganization"), QString());
        EXPECT_EQ(GV_HostPassword.get(), QStringLiteral("host-pass"));
        EXPECT_TRUE(Flags()._modified);
        EXPECT_EQ(Edit("scEdit_CompanyName")->text(), QStringLiteral("not stored"));
    }
    // Four characters are enough.
    Load();
    RetypePair(W().unattended, QStringLiteral("abcd"));
    Save();
    EXPECT_EQ(DecryptWithMachineKey(System("HP")), QStringLiteral("abcd"));
}

TEST_F(SettingsSave, SwitchingTheCurrentCustomPasswordOffGivesANewAutomaticOne) {
    StoreSystem("HP", EncryptWithMachineKey(QStringLiteral("host-pass")));
    GV_HostPassword = QStringLiteral("host-pass");
    GV_HostPasswordType = QStringLiteral("C");
    Load();
    Button("scGPToggleSwitch_UnattendedAccess")->setChecked(false);
    Save();
    EXPECT_EQ(System("HP"), QString());
    EXPECT_EQ(GV_HostPasswordType.get(), QStringLiteral("A"));
    EXPECT_FALSE(GV_HostPassword.get().isEmpty());
    EXPECT_NE(GV_HostPassword.get(), QStringLiteral("host-pass"));
    EXPECT_FALSE(On("scGPToggleSwitch_UnattendedAccess"));
}

TEST_F(SettingsSave, TheAddressBookSwitchNeedsTheCurrentPassword) {
    Store("ABP", EncryptWithMachineKey(QStringLiteral("book-pass")));
    struct Case {
        std::optional<QString> answer;
        bool changed;
        bool warned;
    } cases[] = {{QStringLiteral("book-pass"), true, false}, {QStringLiteral("wrong"), false, true}, {std::nullopt, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.value_or(QStringLiteral("(cancelled)")).toStdString());
        Store("ABP", EncryptWithMachineKey(QStringLiteral("book-pass")));
        Load();
        Asked.clear();
        Warned.clear();
        PasswordAnswer = c.answer;
        Button("scGPToggleSwitch_AddressBookProtection")->setChecked(false);
        Edit("scEdit_CompanyName")->setText(QStringLiteral("Acme"));
        Save();
        EXPECT_EQ(Asked, QStringList{QStringLiteral("Please enter your current address book password")});
        EXPECT_EQ(User("ABP").isEmpty(), c.changed);
        EXPECT_EQ(Warned.size(), c.warned ? 1 : 0);
        // The rest of the save goes on.
        EXPECT_EQ(User("CompanyNameOrganization"), QStringLiteral("Acme"));
        Store("CompanyNameOrganization", QString());
    }
}

TEST_F(SettingsSave, AnAccountSwitchWithoutAccountStopsTheSaveWithNothingWritten) {
    Button("scGPToggleSwitch_UseMasterAccount")->setChecked(true);
    Edit("scEdit_CompanyName")->setText(QStringLiteral("not stored"));
    Save();
    EXPECT_EQ(Warned, QStringList{QStringLiteral("Warning|Please select a Master/Operator account")});
    EXPECT_EQ(User("CompanyNameOrganization"), QString());
    EXPECT_TRUE(Flags()._modified);
    EXPECT_TRUE(On("scGPToggleSwitch_UseMasterAccount"));
}

TEST_F(SettingsSave, TheRestrictedListIsStoredAsTheAdmissionComparesIt) {
    Button("scGPToggleSwitchRestrictIDIP")->setChecked(true);
    Save();
    EXPECT_EQ(System("ConnectionRestricted"), QStringLiteral("0"));
    EXPECT_FALSE(On("scGPToggleSwitchRestrictIDIP"));

    Button("scGPToggleSwitchRestrictIDIP")->setChecked(true);
    // An entry from an earlier store still holding its blanks is stored without them too.
    W().scListBox_RestrictedIDIP->addItems({QStringLiteral("123 456 789"), QStringLiteral("10.0.0.7")});
    Save();
    EXPECT_EQ(System("ConnectionRestricted"), QStringLiteral("1"));
    EXPECT_TRUE(GV_ConnectionRestricted.load());
    EXPECT_EQ(GV_RestrictedIDIP.get(), (QStringList{QStringLiteral("123456789"), QStringLiteral("10.0.0.7")}));
    EXPECT_TRUE(GF_IsIDOrIPAllowed(QStringLiteral("123456789"), QStringLiteral("192.0.2.1")));
    EXPECT_TRUE(GF_IsIDOrIPAllowed(QStringLiteral("987654321"), QStringLiteral("10.0.0.7")));
    EXPECT_FALSE(GF_IsIDOrIPAllowed(QStringLiteral("987654321"), QStringLiteral("192.0.2.1")));
    EXPECT_TRUE(On("scGPToggleSwitchRestrictIDIP"));
    EXPECT_EQ(W().scListBox_RestrictedIDIP->count(), 2);
}

TEST_F(SettingsSave, TheToastIsCentredFiftyPixelsBelowTheWindowsTop) {
    Window->move(40, 30);
    Save();
    QWidget* toast = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QStringLiteral("FormFadeMessage"))
            toast = widget;
    ASSERT_NE(toast, nullptr);
    const QRect frame = Window->frameGeometry();
    EXPECT_EQ(toast->pos(), QPoint(frame.left() + frame.width() / 2 - toast->width() / 2, frame.top() + 50));
    EXPECT_EQ(toast->findChild<QLabel*>(QStringLiteral("scGPLabel_Message"))->text(), QStringLiteral("Options saved successfully"));
}

TEST_F(SettingsSave, TheNotePromptAndTheReconnectIntervalAreStoredAtOnce) {
    Store("PromptForNote", QStringLiteral("1"));
    Store("HostReconnectInterval", QStringLiteral("30"), 30);
    Load();
    GV_PromptForNote = true;
    Window->disablePromptFotNoteAtTheEndOfsession();
    EXPECT_EQ(User("PromptForNote"), QStringLiteral("0"));
    EXPECT_FALSE(On("scGPToggleSwitch_PromptForNote"));
    EXPECT_FALSE(GV_PromptForNote.load());
    EXPECT_TRUE(Flags()._modified && Flags()._SouldSendModify);
    Window->ClearHostReconnectInterval();
    EXPECT_EQ(User("HostReconnectInterval"), QString());
    EXPECT_EQ(Databases.User->GetConfigValueN(QStringLiteral("HostReconnectInterval")), 0);
}

}  // namespace
