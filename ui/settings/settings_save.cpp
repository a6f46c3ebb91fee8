#include "ui/settings/settings_save.h"

#include "foundation/db_user.h"
#include "foundation/global_vars.h"
#include "foundation/input_validation.h"
#include "foundation/program_functions.h"
#include "foundation/program_log.h"
#include "foundation/server_endpoints.h"
#include "foundation/string_encryption.h"
#include "foundation/string_utils.h"
#include "server/host_passwords.h"
#include "server/network_functions.h"
#include "server/network_settings.h"
#include "ui/kit/password_edit.h"
#include "ui/kit/toggle_switch.h"
#include "ui/message_functions.h"
#include "ui/settings/password_pairs.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>
#include <stdexcept>

namespace {

const QString kOn = QStringLiteral("1");
const QString kOff = QStringLiteral("0");

bool Retyped(const PasswordEdit* box) { return box->Tag() == 1; }

void EmptyPair(const PasswordPair& pair) {
    pair.box->clear();
    pair.check->clear();
}

class PagesWrite {
public:
    PagesWrite(const SettingsWidgets& widgets, const SalvaOpzioniSeams& seams) : w(widgets), seams(seams) {
        user = GV_UserDB.load();
        system = GV_SystemDB.load();
        if (!user || !system)
            throw std::runtime_error("no database");
    }

    void run() {
        if (!w.unattendedPanel.toggle->isChecked())
            EmptyPair(w.unattended);
        ConfigurationPassword();
        AddressBookPassword();
        UnattendedPassword();
        OperatorAccount();
        StoreUser("FQDNServer4", w.scGPComboBox_ConnectionServer->currentText());
        GF_GetWebSocketPort();
        Proxy();
        Flags();
        Impersonation();
        VideoSettings();
        Restricted();
    }

private:
    bool On(const char* name) const { return w.button(QLatin1String(name))->isChecked(); }
    QString Text(const char* name) const { return w.edit(QLatin1String(name))->text(); }
    void StoreUser(const char* key, const QString& value, int number = 0) const { user->SetConfigValue(QLatin1String(key), value, number); }
    void StoreSystem(const char* key, const QString& value, int number = 0) const {
        system->SetConfigValue(QLatin1String(key), value, number);
    }
    void Flag(const char* key, bool on) const { StoreUser(key, on ? kOn : kOff); }

    void ForgetConfigurationUnlock() const {
        GV_SettingsUnlockPassword = QString();
        w.scGPCharGlyphButton_LockOptions->hide();
    }

    void ConfigurationPassword() const {
        if (!w.configurationPanel.toggle->isChecked()) {
            EmptyPair(w.configuration);
            ForgetConfigurationUnlock();
            StoreUser("CP", QString());
        } else if (Retyped(w.configuration.box)) {
            StoreUser("CP", EncryptWithMachineKey(w.configuration.box->text()));
        }
    }

    // Switching the protection on or off needs the current password, unless this run unlocked
    // the address book already; a cancelled question is no wrong answer and warns of nothing.
    void AddressBookPassword() const {
        ToggleSwitch* toggle = w.addressBookPanel.toggle;
        const QString stored = user->GetConfigValueS(QStringLiteral("ABP"));
        bool allowed = true;
        bool cancelled = false;
        if (toggle->property("Tag").toInt() == 1 && !stored.isEmpty() && GV_AddressBookUnlockPassword.get().isEmpty()) {
            const QString title = QStringLiteral("Password");
            const QString text = QStringLiteral("Please enter your current address book password");
            const std::optional<QString> answer = seams.askPassword ? seams.askPassword(title, text) : MU_AskPassword(title, text);
            cancelled = !answer;
            allowed = answer && *answer != QLatin1String("Abort") && *answer == DecryptWithMachineKey(stored);
        }
        if (!allowed) {
            if (!cancelled)
                Warn(QStringLiteral("Password not valid. Address book access security settings cannot be changed."), {});
            return;
        }
        if (toggle->isChecked()) {
            if (Retyped(w.addressBook.box)) {
                StoreUser("ABP", EncryptWithMachineKey(w.addressBook.box->text()));
                toggle->setProperty("Tag", 0);
            }
            return;
        }
        StoreUser("ABP", QString());
        toggle->setProperty("Tag", 0);
        GV_AddressBookUnlockPassword = QString();
        w.scGPCharGlyphButton_LockAddressBook->hide();
        EmptyPair(w.addressBook);
    }

    // Switching a custom password off that was the current one gives a new automatic one at once.
    void UnattendedPassword() const {
        const IdentityStores stores = IdentityStores::forCallingThread();
        HostPasswords passwords(stores);
        if (!w.unattendedPanel.toggle->isChecked()) {
            passwords.GF_SetHostPassword(QString(), false);
            if (GV_HostPasswordType.get() == QLatin1String("C")) {
                GV_HostPassword = QString();
                passwords.GF_InitCurrentPassword();
            }
        } else if (Retyped(w.unattended.box)) {
            passwords.GF_SetHostPassword(EncryptWithMachineKey(w.unattended.box->text()), false);
            GV_HostPassword = passwords.GF_GetHostPassword(false);
            GV_HostPasswordType = QStringLiteral("C");
        }
        if (seams.setDesktopControlPassword)
            seams.setDesktopControlPassword(GV_HostPassword.get());
    }

    void OperatorAccount() const {
        QComboBox* accounts = w.scComboBox_MasterAccounts;
        if (accounts->count() == 0)
            w.masterAccountPanel.toggle->setChecked(false);
        if (!w.masterAccountPanel.toggle->isChecked()) {
            for (const char* key : {"MasterAccountUsername", "MasterAccountPassword", "CurrentMA"})
                StoreUser(key, QString());
            return;
        }
        const QString data = accounts->currentData().toString();
        const QString carried = data.isEmpty() ? accounts->currentText() : data;
        const QString name = GetDelimitedField(carried, QStringLiteral("|"), 0);
        const QString password = GetDelimitedField(carried, QStringLiteral("|"), 1);
        StoreUser("MasterAccountUsername", name);
        StoreUser("MasterAccountPassword", password);
        StoreUser("CurrentMA", name + QLatin1Char('|') + password);
    }

    static int Port(const QString& text) {
        bool ok = false;
        const int port = text.toInt(&ok);
        return ok ? port : 0;
    }

    void Proxy() const {
        if (!w.proxyPanel.toggle->isChecked()) {
            for (const char* name : {"scEdit_AddressProxy", "scEdit_Portproxy", "scEdit_UsernameProxy"})
                w.edit(QLatin1String(name))->clear();
            EmptyPair(w.proxy);
            for (const char* key : {"ProxyAddress", "ProxyPort", "ProxyUsername", "ProxyPassword"})
                StoreUser(key, QString());
            StoreUser("ProxyAutoDetect", kOff);
            SetSocketProxy(std::nullopt);
            return;
        }
        QString host = Text("scEdit_AddressProxy");
        int port = Port(Text("scEdit_Portproxy"));
        const bool detect = On("scGPToggleSwitch_DetectProxyServer");
        for (TDBUser* db : {user, system}) {
            db->SetConfigValue(QStringLiteral("ProxyAddress"), host, 0);
            db->SetConfigValue(QStringLiteral("ProxyPort"), Text("scEdit_Portproxy"), port);
            db->SetConfigValue(QStringLiteral("ProxyUsername"), Text("scEdit_UsernameProxy"), 0);
            db->SetConfigValue(QStringLiteral("ProxyPassword"), EncryptWithMachineKey(w.proxy.box->text()), 0);
            db->SetConfigValue(QStringLiteral("ProxyAutoDetect"), detect ? kOn : kOff, detect ? 1 : 0);
        }
        if (!detect) {
            Log(QStringLiteral("[SalvaOpzioni] Proxy manual: ") + host + QLatin1Char(':') + QString::number(port));
        } else {
            QString found;
            int foundPort = 0;
            const bool has = seams.systemProxy ? seams.systemProxy(found, foundPort) : NF_GetSystemProxy(found, foundPort);
            if (has && !found.isEmpty()) {
                host = found;
                port = foundPort;
                Log(QStringLiteral("[SalvaOpzioni] Proxy auto:  ") + host + QLatin1Char(':') + QString::number(port));
                StoreSystem("AUTOProxyHost", host);
                StoreSystem("AUTOProxyPort", QString::number(port), port);
            }
        }
        QNetworkProxy proxy(QNetworkProxy::HttpProxy, host, quint16(port));
        if (!Text("scEdit_UsernameProxy").isEmpty()) {
            proxy.setUser(Text("scEdit_UsernameProxy"));
            proxy.setPassword(w.proxy.box->text());
        }
        SetSocketProxy(proxy);
    }

    void SetSocketProxy(const std::optional<QNetworkProxy>& proxy) const {
        seams.setSocketProxy ? seams.setSocketProxy(proxy) : SharedNetworkSettings::setConfiguredProxy(proxy);
    }

    void Flags() const {
        StoreUser("CompanyNameOrganization", Text("scEdit_CompanyName"));
        StoreUser("ComputerDescr", Text("scEdit_ComputerDescription"));
        Flag("PreventSystemSleep", On("scGPToggleSwitch_PreventSleep"));
        Flag("AllowOnlyViewing", !On("scCheckBox_AllowRemoteControl"));
        Flag("AllowRemoveDesktopBackground", On("scGPToggleSwitch_AllowHideDesktop"));
        Flag("NotShareClipboardd", !On("scGPToggleSwitch_ShareClipboard"));
        Flag("AllowChangeResolution", On("scCheckBox_AllowChangeResolution"));
        Flag("NotAllowAddAddressBook", On("scGPToggleSwitch_NotAllowAddAddressBook"));
        Flag("ShareFiles", On("scGPToggleSwitch_allowFileSharing"));
        Flag("NeedAuthToConn", On("scGPToggleSwitch_requireConfirmInConn"));
        Flag("PromptForNote", On("scGPToggleSwitch_PromptForNote"));
        Flag("WindowsNotifications", On("scGPToggleSwitch_WindowsNotifications"));
        Flag("PromoNotifications", On("scGPToggleSwitch_PromoNotifications"));
        Flag("BlockScreenOnEndSession", On("scCheckBox_LockScreenSessionEnd"));
        StoreSystem("DebugMode", On("scGPToggleSwitch_LogMode") ? kOn : kOff);
        StoreUser("CustomRecordingPath", Text("scGPEdit_CustomRecordingPath"));
        Flag("AllowAutoRec", On("scGPToggleSwitch_AllowAutoRec"));
        StoreUser("ACC", EncryptWithMachineKey(On("scGPToggleSwitch_ConsoleManagement") ? QStringLiteral("1SI") : QStringLiteral("0NO")));
    }

    // The user name alone may change: it is stored while the switch is on, the password only
    // once retyped.
    void Impersonation() const {
        if (!w.impersonationPanel.toggle->isChecked()) {
            StoreUser("ImpUsername", QString());
            StoreUser("ImpPassword", QString());
        } else {
            StoreUser("ImpUsername", Text("scEdit_Impersonation"));
            if (Retyped(w.impersonation.box))
                StoreUser("ImpPassword", EncryptWithMachineKey(w.impersonation.box->text()));
        }
        Flag("ShowPcNotAssignedToGroup", On("scGPCheckBox_ShowComputersWithNoGroup"));
        Flag("ShowPcNotConnected", On("scGPCheckBox_ShowComputersNotConnected"));
    }

    void VideoSettings() const {
        struct Level {
            const char* name;
            int number;
        };
        static const Level levels[] = {{"VQ_Poor", 0}, {"VQ_Highest", 0}, {"VQ_Medium", 1}, {"VQ_Lower", 2}};
        const int item = w.scGPComboBox_SpeedSetTuning->currentIndex();
        if (item >= 0 && item < 4)
            StoreUser("SpeedSetTuning", QLatin1String(levels[item].name), levels[item].number);
        const bool fit = On("scGPToggleSwitch_fitToWindowAtConnection");
        Flag("FitToWindowsAtConnection", fit);
        GV_FitToWindowAtConnection = fit;
        QComboBox* codec = w.scGPComboBox_VideoCodec;
        StoreUser("VideoCodec", codec->currentText(), codec->currentIndex());
        GV_VideoCodec = GF_VideoCodecNameToNumber(codec->currentText());
    }

    // A switch on over an empty list would admit nobody: it is switched off instead.
    void Restricted() const {
        QAbstractButton* toggle = w.button(QStringLiteral("scGPToggleSwitchRestrictIDIP"));
        QListWidget* list = w.scListBox_RestrictedIDIP;
        if (list->count() == 0)
            toggle->setChecked(false);
        const bool restricted = toggle->isChecked();
        StoreSystem("ConnectionRestricted", restricted ? kOn : kOff, restricted ? 1 : 0);
        const bool privacy = On("scGPToggleSwitch_PrivateMode");
        StoreSystem("PrivateMode", privacy ? kOn : kOff, privacy ? 1 : 0);
        system->ResetRestrictedIDIP();
        for (int i = 0; i < list->count(); ++i)
            system->InsertRestrictedIDIP(RestrictedEntry(list->item(i)->text()), 1);
    }

    void Warn(const QString& text, const QStringList& arguments) const {
        seams.warn ? seams.warn(QStringLiteral("Warning"), text, arguments) : MU_ShowWarning(QStringLiteral("Warning"), text, arguments);
    }
    static void Log(const QString& line) {
        if (GV_DebugMode)
            GF_WriteLog(line, false);
    }

    const SettingsWidgets& w;
    const SalvaOpzioniSeams& seams;
    TDBUser* user = nullptr;
    TDBUser* system = nullptr;
};

}  // namespace

PasswordEdit* ShortRetypedPassword(const SettingsWidgets& Widgets) {
    const std::pair<SwitchPanel, PasswordPair> guarded[] = {{Widgets.unattendedPanel, Widgets.unattended},
                                                            {Widgets.configurationPanel, Widgets.configuration},
                                                            {Widgets.addressBookPanel, Widgets.addressBook}};
    for (const auto& [panel, pair] : guarded)
        if (panel.toggle->isChecked() && Retyped(pair.box) && pair.box->text().size() < kMinimumPasswordLength)
            return pair.box;
    return nullptr;
}

bool SalvaOpzioni(const SettingsWidgets& Widgets, const SalvaOpzioniSeams& Seams) {
    if (PasswordEdit* box = ShortRetypedPassword(Widgets)) {
        const QString text = QStringLiteral("The password must be at least @1 characters long");
        const QStringList arguments{QString::number(kMinimumPasswordLength)};
        Seams.warn ? Seams.warn(QStringLiteral("Warning"), text, arguments) : MU_ShowWarning(QStringLiteral("Warning"), text, arguments);
        box->setFocus();
        return false;
    }
    PagesWrite(Widgets, Seams).run();
    return true;
}

QString RestrictedEntry(const QString& Typed) {
    const QString trimmed = Typed.trimmed();
    if (!GF_IsValidIDRemote(trimmed))
        return trimmed;
    return RemoveBlanks(trimmed);
}
