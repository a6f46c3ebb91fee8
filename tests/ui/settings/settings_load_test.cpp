// Loading the settings pages from the store: the defaults of an empty store, each key's own rule,
// the proxy source and the socket's proxy, recording only for an operator, and the change flags
// cleared after every load, also one that ended early.

#include "foundation/pack_globals.h"
#include "foundation/ui_hooks.h"
#include "foundation/program_functions.h"
#include "foundation/string_encryption.h"
#include "tests/ui/settings/settings_fixture.h"
#include "ui/accounts/saved_accounts.h"

#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

using SettingsLoad = SettingsFixture;

TEST_F(SettingsLoad, AnEmptyStoreShowsTheDefaults) {
    Load();
    for (const char* on : {"scCheckBox_AllowRemoteControl", "scGPToggleSwitch_allowFileSharing", "scGPToggleSwitch_ShareClipboard",
                           "scGPToggleSwitch_AllowHideDesktop", "scGPToggleSwitch_WindowsNotifications",
                           "scGPToggleSwitch_PromoNotifications", "scGPToggleSwitch_ConsoleManagement",
                           "scGPCheckBox_ShowComputersWithNoGroup", "scGPCheckBox_ShowComputersNotConnected"})
        EXPECT_TRUE(On(on)) << on;
    for (const char* off : {"scGPToggleSwitch_UnattendedAccess", "scGPToggleSwitch_ConfigPasswordProtection",
                            "scGPToggleSwitch_AddressBookProtection", "scGPToggleSwitch_UseProxy", "scGPToggleSwitch_Impersonation",
                            "scGPToggleSwitch_UseMasterAccount", "scGPToggleSwitch_Enable2FA", "scGPToggleSwitch_PrivateMode"})
        EXPECT_FALSE(On(off)) << off;
    EXPECT_EQ(W().scGPComboBox_ConnectionServer->currentText(), QStringLiteral("Automatic"));
    EXPECT_EQ(W().scGPComboBox_SpeedSetTuning->currentIndex(), 2);
    EXPECT_EQ(CurrentVideoQuality.load(), VQ_Medium);
    EXPECT_EQ(W().scGPComboBox_VideoCodec->currentIndex(), 0);
    EXPECT_EQ(W().scGPComboBox_Language->currentText(), QStringLiteral("English"));
    // Off switches leave their panels disabled.
    EXPECT_FALSE(Edit("scEdit_AddressProxy")->isEnabled());
    EXPECT_FALSE(W().unattended.box->isEnabled());
    EXPECT_EQ(ProxySets, 1);
    EXPECT_FALSE(SocketProxy.has_value());
    EXPECT_FALSE(AnyFlag());
}

TEST_F(SettingsLoad, EachKeyLoadsIntoItsControlByItsRule) {
    struct Case {
        const char* key;
        const char* stored;
        const char* control;
        bool on;
    } cases[] = {
        {"AllowOnlyViewing", "1", "scCheckBox_AllowRemoteControl", false},
        {"AllowOnlyViewing", "0", "scCheckBox_AllowRemoteControl", true},
        {"NotShareClipboardd", "1", "scGPToggleSwitch_ShareClipboard", false},
        {"NotShareClipboardd", "0", "scGPToggleSwitch_ShareClipboard", true},
        {"ShareFiles", "0", "scGPToggleSwitch_allowFileSharing", false},
        {"ShareFiles", "no", "scGPToggleSwitch_allowFileSharing", true},
        {"ShareFiles", "1", "scGPToggleSwitch_allowFileSharing", true},
        {"NeedAuthToConn", "1", "scGPToggleSwitch_requireConfirmInConn", true},
        {"NeedAuthToConn", "yes", "scGPToggleSwitch_requireConfirmInConn", false},
        {"PreventSystemSleep", "1", "scGPToggleSwitch_PreventSleep", true},
        {"BlockScreenOnEndSession", "1", "scCheckBox_LockScreenSessionEnd", true},
        {"AllowRemoveDesktopBackground", "0", "scGPToggleSwitch_AllowHideDesktop", false},
        {"ShowPcNotConnected", "0", "scGPCheckBox_ShowComputersNotConnected", false},
        {"EnableMFA", "1", "scGPToggleSwitch_Enable2FA", true},
        {"FitToWindowsAtConnection", "1", "scGPToggleSwitch_fitToWindowAtConnection", true},
        {"CurrentMA", "boss", "scGPToggleSwitch_UseMasterAccount", false},  // no saved accounts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.stored);
        Store(c.key, QLatin1String(c.stored));
        Button(c.control)->setChecked(!c.on);
        Load();
        EXPECT_EQ(On(c.control), c.on);
        EXPECT_FALSE(AnyFlag());
    }
}

TEST_F(SettingsLoad, ListsNumbersAndEncryptedValues) {
    struct Server {
        const char* stored;
        const char* shown;
    } servers[] = {{"", "Automatic"}, {"no.such.host", "Automatic"}};
    for (const Server& s : servers) {
        Store("FQDNServer4", QLatin1String(s.stored));
        W().scGPComboBox_ConnectionServer->addItem(QStringLiteral("eu.example.test"));
        W().scGPComboBox_ConnectionServer->setCurrentIndex(1);
        Load();
        EXPECT_EQ(W().scGPComboBox_ConnectionServer->currentText(), QLatin1String(s.shown)) << s.stored;
    }
    Store("FQDNServer4", QStringLiteral("eu.example.test"));
    Load();
    EXPECT_EQ(W().scGPComboBox_ConnectionServer->currentText(), QStringLiteral("eu.example.test"));

    struct Quality {
        const char* stored;
        int item;
        TZRTCVideoQualty level;
    } qualities[] = {{"VQ_Poor", 0, VQ_Poor}, {"VQ_Highest", 1, VQ_Highest}, {"VQ_Lower", 3, VQ_Lower}, {"junk", 2, VQ_Medium}};
    for (const Quality& q : qualities) {
        Store("SpeedSetTuning", QLatin1String(q.stored));
        Load();
        EXPECT_EQ(W().scGPComboBox_SpeedSetTuning->currentIndex(), q.item) << q.stored;
        EXPECT_EQ(CurrentVideoQuality.load(), q.level) << q.stored;
    }

    Store("VideoCodec", QStringLiteral("VP9"), 1);
    Load();
    EXPECT_EQ(W().scGPComboBox_VideoCodec->currentText(), QStringLiteral("VP9"));
    EXPECT_EQ(GV_VideoCodec.load(), GF_VideoCodecNameToNumber(QStringLiteral("VP9")));

    Store("ACC", EncryptWithMachineKey(QStringLiteral("0NO")));
    Load();
    EXPECT_FALSE(On("scGPToggleSwitch_ConsoleManagement"));
    Store("ACC", EncryptWithMachineKey(QStringLiteral("1si")));
    Load();
    EXPECT_TRUE(On("scGPToggleSwitch_ConsoleManagement"));
}

TEST_F(SettingsLoad, StoredPasswordsShowAsDotsThatCannotBeRevealed) {
    const QString stored = EncryptWithMachineKey(QStringLiteral("hunter2"));
    Store("CP", stored);
    Store("ImpUsername", QStringLiteral("office"));
    Store("ImpPassword", stored);
    StoreSystem("HP", stored);
    Load();
    for (const PasswordPair& pair : {W().configuration, W().impersonation, W().unattended}) {
        for (PasswordEdit* box : {pair.box, pair.check}) {
            SCOPED_TRACE(box->objectName().toStdString());
            EXPECT_EQ(box->text(), stored);  // still encrypted
            EXPECT_EQ(box->echoMode(), QLineEdit::Password);
            EXPECT_EQ(box->Tag(), 0);
            EXPECT_FALSE(box->RevealAction()->isVisible());
        }
        EXPECT_TRUE(pair.mismatch->isHidden());
    }
    EXPECT_TRUE(On("scGPToggleSwitch_ConfigPasswordProtection"));
    EXPECT_TRUE(On("scGPToggleSwitch_Impersonation"));
    EXPECT_TRUE(On("scGPToggleSwitch_UnattendedAccess"));
    EXPECT_TRUE(W().configuration.box->isEnabled());

    // A user name without a password leaves the impersonation off.
    Store("ImpPassword", QString());
    Load();
    EXPECT_FALSE(On("scGPToggleSwitch_Impersonation"));
    EXPECT_FALSE(Edit("scEdit_Impersonation")->isEnabled());
}

TEST_F(SettingsLoad, ManualProxyGoesToTheBoxesAndTheSocket) {
    Store("ProxyAddress", QStringLiteral("proxy.test"));
    Store("ProxyPort", QStringLiteral("3128"), 3128);
    Store("ProxyUsername", QStringLiteral("me"));
    Store("ProxyPassword", EncryptWithMachineKey(QStringLiteral("pw")));
    Load();
    EXPECT_TRUE(On("scGPToggleSwitch_UseProxy"));
    EXPECT_FALSE(On("scGPToggleSwitch_DetectProxyServer"));
    EXPECT_EQ(Edit("scEdit_Portproxy")->text(), QStringLiteral("3128"));
    EXPECT_EQ(W().proxy.box->text(), QStringLiteral("pw"));
    EXPECT_EQ(W().proxy.check->text(), QStringLiteral("pw"));
    ASSERT_TRUE(SocketProxy.has_value());
    EXPECT_EQ(SocketProxy->hostName(), QStringLiteral("proxy.test"));
    EXPECT_EQ(SocketProxy->port(), 3128);
    EXPECT_EQ(SocketProxy->user(), QStringLiteral("me"));
    EXPECT_EQ(SocketProxy->password(), QStringLiteral("pw"));

    // A port that is no number is 0: the box stays as it was, the host still counts.
    Edit("scEdit_Portproxy")->clear();
    Store("ProxyPort", QStringLiteral("80a"));
    Load();
    EXPECT_TRUE(Edit("scEdit_Portproxy")->text().isEmpty());
    ASSERT_TRUE(SocketProxy.has_value());
    EXPECT_EQ(SocketProxy->port(), 0);

    Store("ProxyAddress", QString());
    Load();
    EXPECT_FALSE(On("scGPToggleSwitch_UseProxy"));
    EXPECT_FALSE(SocketProxy.has_value());
    EXPECT_FALSE(AnyFlag());
}

TEST_F(SettingsLoad, DetectedProxyIsStoredAndUsedWhileTheBoxesShowTheManualOne) {
    Store("ProxyAutoDetect", QStringLiteral("1"), 1);
    Store("ProxyAddress", QStringLiteral("manual.test"));
    DetectedHost = QStringLiteral("auto.test");
    DetectedPort = 8081;
    Load();
    EXPECT_TRUE(On("scGPToggleSwitch_UseProxy"));
    EXPECT_TRUE(On("scGPToggleSwitch_DetectProxyServer"));
    EXPECT_EQ(Edit("scEdit_AddressProxy")->text(), QStringLiteral("manual.test"));
    ASSERT_TRUE(SocketProxy.has_value());
    EXPECT_EQ(SocketProxy->hostName(), QStringLiteral("auto.test"));
    EXPECT_EQ(Databases.System->GetConfigValueS(QStringLiteral("AUTOProxyHost")), QStringLiteral("auto.test"));
    EXPECT_EQ(Databases.System->GetConfigValueN(QStringLiteral("AUTOProxyPort")), 8081);

    // The bridge silent: the last detected proxy from the machine's store.
    DetectedHost.clear();
    StoreSystem("AUTOProxyPort", QStringLiteral("x"));
    Load();
    ASSERT_TRUE(SocketProxy.has_value());
    EXPECT_EQ(SocketProxy->hostName(), QStringLiteral("auto.test"));
    EXPECT_EQ(SocketProxy->port(), 0);

    // A NValue other than 1 is manual, whatever the text.
    Store("ProxyAutoDetect", QStringLiteral("1"), 0);
    Load();
    EXPECT_EQ(SocketProxy->hostName(), QStringLiteral("manual.test"));
    EXPECT_FALSE(On("scGPToggleSwitch_DetectProxyServer"));
}

TEST_F(SettingsLoad, RecordingIsShownOnlyToALoggedInOperator) {
    Store("AllowAutoRec", QStringLiteral("1"));
    Store("CustomRecordingPath", QStringLiteral("/rec"));
    Store("PromoNotifications", QStringLiteral("1"));
    Load();
    EXPECT_FALSE(On("scGPToggleSwitch_AllowAutoRec"));
    EXPECT_TRUE(Edit("scGPEdit_CustomRecordingPath")->text().isEmpty());
    EXPECT_FALSE(Button("scGPToggleSwitch_PromoNotifications")->isEnabled());
    LogIn();
    Load();
    EXPECT_TRUE(On("scGPToggleSwitch_AllowAutoRec"));
    EXPECT_EQ(Edit("scGPEdit_CustomRecordingPath")->text(), QStringLiteral("/rec"));
    EXPECT_TRUE(Button("scGPToggleSwitch_PromoNotifications")->isEnabled());
    EXPECT_FALSE(AnyFlag());
}

// The combo shows the user names and carries each account with its password unescaped; the
// account in use stays selected, so that saving the page unchanged keeps it in use as it was.
TEST_F(SettingsLoad, SavedAccountsFillTheComboKeepingTheAccountInUse) {
    const QString adaPassword = QStringLiteral("QUJDREVG+/a=");
    const QString bobPassword = QStringLiteral("Ym9iYm9i/x==");
    ASSERT_TRUE(SaveAccountRow(QStringLiteral("ada"), adaPassword));
    ASSERT_TRUE(SaveAccountRow(QStringLiteral("bob"), bobPassword));  // now in use
    SetTempCurrentMA(QStringLiteral("carl|session-only"));
    Load();
    QComboBox* combo = W().scComboBox_MasterAccounts;
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("ada"));
    EXPECT_EQ(combo->itemData(0).toString(), QStringLiteral("ada|") + adaPassword);
    EXPECT_EQ(combo->currentText(), QStringLiteral("bob"));
    EXPECT_TRUE(On("scGPToggleSwitch_UseMasterAccount"));
    EXPECT_TRUE(TempCurrentMA().isEmpty());
    EXPECT_FALSE(AnyFlag());

    W().scGPButton_SaveAllSettings->click();
    EXPECT_EQ(Databases.User->GetConfigValueS(QStringLiteral("CurrentMA")), QStringLiteral("bob|") + bobPassword);
    EXPECT_EQ(Databases.User->GetConfigValueS(QStringLiteral("MasterAccountPassword")), bobPassword);
}

TEST_F(SettingsLoad, RestrictedListAndItsSwitchComeFromTheProgramWideValues) {
    GV_ConnectionRestricted = true;
    GV_RestrictedIDIP = QStringList{QStringLiteral("1.2.3.4"), QStringLiteral("123456789")};
    W().scListBox_RestrictedIDIP->addItem(QStringLiteral("old"));
    Load();
    EXPECT_TRUE(On("scGPToggleSwitchRestrictIDIP"));
    EXPECT_TRUE(W().scGPGlyphButton_addIPID->isEnabled());
    ASSERT_EQ(W().scListBox_RestrictedIDIP->count(), 2);
    EXPECT_EQ(W().scListBox_RestrictedIDIP->item(1)->text(), QStringLiteral("123456789"));
    EXPECT_FALSE(AnyFlag());
}

// A load that fails part way (no database) still leaves no change pending and the flag cleared.
TEST_F(SettingsLoad, ALoadThatEndsEarlyStillClearsTheFlags) {
    Load();
    QTest::keyClick(W().proxy.box, Qt::Key_A);
    Button("scGPToggleSwitch_UseProxy")->setChecked(true);
    ASSERT_TRUE(Flags()._modified && Flags()._SouldSendModify && Flags()._ShouldChangeServer);
    GV_UserDB = nullptr;
    Load();
    EXPECT_FALSE(AnyFlag());
    EXPECT_FALSE(GV_LoadingSettings.load());
}

// The foundation's load call after the session user's databases are attached reaches the page
// while it exists, and the neutral hooks again once it is gone.
TEST_F(SettingsLoad, TheFoundationsLoadCallReachesThePage) {
    Window.reset();
    IUiHooks* before = &UiHooks::current();
    Window = std::make_unique<TPrimaryForm>();
    Window->settings().setSeams(Seams());
    Store("ComputerDescr", QStringLiteral("front desk"));
    UiHooks::current().SetAllSettingsFields(QStringLiteral("UN_GlobalFunctions.GF_SetUserInfo"));
    EXPECT_EQ(Edit("scEdit_ComputerDescription")->text(), QStringLiteral("front desk"));
    EXPECT_FALSE(UiHooks::current().MainFormExists());  // not this part's to answer
    Window.reset();
    EXPECT_EQ(&UiHooks::current(), before);
}

}  // namespace
