#include "ui/settings/settings_load.h"

#include "companions/companion_enquiries.h"
#include "foundation/command_line_switches.h"
#include "foundation/db_user.h"
#include "foundation/exception_text.h"
#include "foundation/global_vars.h"
#include "foundation/operator_logged_in.h"
#include "foundation/pack_globals.h"
#include "foundation/program_functions.h"
#include "foundation/program_log.h"
#include "foundation/server_hooks.h"
#include "foundation/string_encryption.h"
#include "server/network_settings.h"
#include "ui/accounts/saved_accounts.h"
#include "ui/kit/password_edit.h"
#include "ui/settings/account_check_mark.h"
#include "ui/kit/toggle_switch.h"
#include "ui/program_settings_load.h"
#include "ui/settings/password_pairs.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>
#include <stdexcept>

namespace {

const QString kOn = QStringLiteral("1");

class PageLoad {
public:
    PageLoad(const SettingsWidgets& widgets, const SettingsLoadSeams& seams) : w(widgets), seams(seams) {
        user = GV_UserDB.load();
        system = GV_SystemDB.load();
        if (!user || !system)
            throw std::runtime_error("no database");
    }

    void run() {
        Locks();
        Passwords();
        Accounts();
        Switch("scGPToggleSwitch_Enable2FA", "EnableMFA");
        Switch("scGPToggleSwitch_Enable2FASavedLogin", "Enable2FASavedLogin");
        Switch("scGPToggleSwitch_EnableForReconnection", "Enable2FAReconnection");
        Server();
        VideoQuality();
        Proxy();
        w.edit(QStringLiteral("scEdit_CompanyName"))->setText(Text("CompanyNameOrganization"));
        w.edit(QStringLiteral("scEdit_ComputerDescription"))->setText(Text("ComputerDescr"));
        Switches();
        Impersonation();
        CodecAndView();
        Restricted();
        Set("scGPToggleSwitch_PrivateMode", system->GetConfigValueS(QStringLiteral("PrivateMode")) == kOn);
        LoadRecordingSettings(w);
        // Every pair holds its stored text again: a save left disabled by an edit is possible again.
        CheckPasswordPairs(w);
    }

private:
    QString Text(const char* key) const { return user->GetConfigValueS(QLatin1String(key)); }
    void Set(const char* name, bool on) const { w.button(QLatin1String(name))->setChecked(on); }
    void Switch(const char* name, const char* key) const { Set(name, Text(key) == kOn); }

    static int Number(const QString& text) {
        bool ok = false;
        const int value = text.toInt(&ok);
        return ok ? value : 0;
    }

    void Locks() const {
        const bool cp = !Text("CP").isEmpty();
        w.scGPCharGlyphButton_LockOptions->setVisible(cp && !GV_SettingsUnlockPassword.get().isEmpty());
        const bool abp = !Text("ABP").isEmpty();
        if (abp && !GV_AddressBookUnlockPassword.get().isEmpty())
            w.scGPCharGlyphButton_LockAddressBook->setVisible(true);
    }

    void Pair(const PasswordPair& pair, const SwitchPanel& panel, const QString& stored) const {
        LoadPasswordPair(pair, stored);
        panel.toggle->setChecked(!stored.isEmpty());
        ApplySwitchToPanel(panel);
    }

    void Passwords() const {
        Pair(w.unattended, w.unattendedPanel, seams.hostPassword ? seams.hostPassword() : GF_GetHostPassword(true));
        Pair(w.addressBook, w.addressBookPanel, Text("ABP"));
        w.addressBookPanel.toggle->setProperty("Tag", 0);
        Pair(w.configuration, w.configurationPanel, Text("CP"));
    }

    void Accounts() const {
        const QStringList accounts = user->GetConfigValueSList(QStringLiteral("M_ACCOUNTS"));
        // The account in use stays selected, so that a save after the load keeps it current.
        if (!accounts.isEmpty())
            RiempiComboboxAccounts(w.scComboBox_MasterAccounts, true);
        w.masterAccountPanel.toggle->setChecked(!Text("CurrentMA").isEmpty() && !accounts.isEmpty());
        ApplySwitchToPanel(w.masterAccountPanel);
        ShowAccountVerified(w, QString());
    }

    void Server() const {
        QComboBox* combo = w.scGPComboBox_ConnectionServer;
        combo->setCurrentIndex(0);
        const int index = combo->findText(Text("FQDNServer4"), Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (index >= 0)
            combo->setCurrentIndex(index);
    }

    void VideoQuality() const {
        struct Level {
            const char* name;
            int item;
            TZRTCVideoQualty quality;
        };
        static const Level levels[] = {{"VQ_Poor", 0, VQ_Poor}, {"VQ_Highest", 1, VQ_Highest}, {"VQ_Medium", 2, VQ_Medium}, {"VQ_Lower", 3, VQ_Lower}};
        Level chosen = levels[2];
        for (const Level& level : levels)
            if (Text("SpeedSetTuning") == QLatin1String(level.name))
                chosen = level;
        w.scGPComboBox_SpeedSetTuning->setCurrentIndex(chosen.item);
        CurrentVideoQuality = chosen.quality;
    }

    // The socket uses the detected proxy in automatic mode; the boxes always show the manual one.
    void Proxy() const {
        const bool automatic = user->GetConfigValueN(QStringLiteral("ProxyAutoDetect")) == 1;
        QString host;
        int32_t port = 0;
        if (automatic) {
            const auto ask = seams.proxyInfo ? seams.proxyInfo : GF_GetProxyInfo;
            if (ask(host, port)) {
                system->SetConfigValue(QStringLiteral("AUTOProxyHost"), host, 0);
                system->SetConfigValue(QStringLiteral("AUTOProxyPort"), QString::number(port), port);
            } else {
                host = system->GetConfigValueS(QStringLiteral("AUTOProxyHost"));
                if (!host.isEmpty())
                    port = Number(system->GetConfigValueS(QStringLiteral("AUTOProxyPort")));
            }
        } else {
            host = Text("ProxyAddress");
            port = Number(Text("ProxyPort"));
        }
        if (GV_DebugMode)
            GF_WriteLog(QStringLiteral("[SetAllSettingsFields] Proxy %1 %2 %3").arg(automatic ? QStringLiteral("auto") : QStringLiteral("manual"), host).arg(port), false);
        const auto setProxy = seams.setSocketProxy ? seams.setSocketProxy : SharedNetworkSettings::setConfiguredProxy;
        if (host.isEmpty()) {
            w.proxyPanel.toggle->setChecked(false);
            setProxy(std::nullopt);
        } else {
            ShowManualProxy(automatic);
            QNetworkProxy proxy(QNetworkProxy::HttpProxy, host, quint16(port));
            if (!Text("ProxyUsername").isEmpty()) {
                proxy.setUser(w.edit(QStringLiteral("scEdit_UsernameProxy"))->text());
                proxy.setPassword(w.proxy.box->text());
            }
            setProxy(proxy);
        }
        ApplySwitchToPanel(w.proxyPanel);
    }

    void ShowManualProxy(bool automatic) const {
        w.edit(QStringLiteral("scEdit_AddressProxy"))->setText(Text("ProxyAddress"));
        if (Number(Text("ProxyPort")) > 0)
            w.edit(QStringLiteral("scEdit_Portproxy"))->setText(Text("ProxyPort"));
        w.edit(QStringLiteral("scEdit_UsernameProxy"))->setText(Text("ProxyUsername"));
        const QString stored = Text("ProxyPassword");
        LoadPasswordPair(w.proxy, stored.isEmpty() ? QString() : DecryptWithMachineKey(stored));
        w.proxyPanel.toggle->setChecked(true);
        Set("scGPToggleSwitch_DetectProxyServer", automatic);
    }

    void Switches() const {
        Switch("scGPToggleSwitch_PreventSleep", "PreventSystemSleep");
        Set("scCheckBox_AllowRemoteControl", Text("AllowOnlyViewing") != kOn);
        Switch("scCheckBox_LockScreenSessionEnd", "BlockScreenOnEndSession");
        Switch("scGPToggleSwitch_AllowHideDesktop", "AllowRemoveDesktopBackground");
        Set("scGPToggleSwitch_ShareClipboard", Text("NotShareClipboardd") != kOn);
        Switch("scGPToggleSwitch_WindowsNotifications", "WindowsNotifications");
        Switch("scGPToggleSwitch_PromoNotifications", "PromoNotifications");
        Set("scGPToggleSwitch_MultiUser", system->GetConfigValueS(QStringLiteral("MultiUser")) == kOn);
        w.button(QStringLiteral("scGPToggleSwitch_PromoNotifications"))->setEnabled(GF_OperatorLoggedIn());
        Set("scGPToggleSwitch_LogMode", system->GetConfigValueS(QStringLiteral("DebugMode")) == kOn);
        // A program started to debug keeps logging whatever the switch shows.
        GV_DebugMode = w.button(QStringLiteral("scGPToggleSwitch_LogMode"))->isChecked() ||
                       GF_IsCmdLineSwitch(QStringLiteral("-DEBUGMODE"));
        Switch("scGPToggleSwitch_NotAllowAddAddressBook", "NotAllowAddAddressBook");
        Switch("scCheckBox_AllowChangeResolution", "AllowChangeResolution");
        Switch("scGPToggleSwitch_requireConfirmInConn", "NeedAuthToConn");
        Set("scGPToggleSwitch_allowFileSharing", Text("ShareFiles") != QLatin1String("0"));
        // Absent means allowed; a stored value is the encrypted "1SI" or "0NO".
        const QString acc = Text("ACC");
        Set("scGPToggleSwitch_ConsoleManagement",
            acc.isEmpty() || DecryptWithMachineKey(acc).compare(QLatin1String("1SI"), Qt::CaseInsensitive) == 0);
    }

    void Impersonation() const {
        const QString name = Text("ImpUsername");
        const QString password = Text("ImpPassword");
        w.edit(QStringLiteral("scEdit_Impersonation"))->setText(name);
        LoadPasswordPair(w.impersonation, password);
        w.impersonationPanel.toggle->setChecked(!name.isEmpty() && !password.isEmpty());
        Switch("scGPToggleSwitch_PromptForNote", "PromptForNote");
        Set("scGPCheckBox_ShowComputersWithNoGroup", OnUnlessStored("ShowPcNotAssignedToGroup"));
        Set("scGPCheckBox_ShowComputersNotConnected", OnUnlessStored("ShowPcNotConnected"));
        ApplySwitchToPanel(w.impersonationPanel);
    }

    bool OnUnlessStored(const char* key) const {
        const QString value = Text(key);
        return value.isEmpty() || value == kOn;
    }

    void CodecAndView() const {
        Switch("scGPToggleSwitch_fitToWindowAtConnection", "FitToWindowsAtConnection");
        GV_FitToWindowAtConnection = w.button(QStringLiteral("scGPToggleSwitch_fitToWindowAtConnection"))->isChecked();
        QComboBox* codec = w.scGPComboBox_VideoCodec;
        codec->setCurrentIndex(int(user->GetConfigValueN(QStringLiteral("VideoCodec"))));
        GV_VideoCodec = GF_VideoCodecNameToNumber(codec->currentText());
        Switch("scGPToggleSwitch_BetaChannel", "BetaChannel");
    }

    void Restricted() const {
        QAbstractButton* toggle = w.button(QStringLiteral("scGPToggleSwitchRestrictIDIP"));
        toggle->setChecked(GV_ConnectionRestricted.load());
        w.scGPGlyphButton_addIPID->setEnabled(toggle->isChecked());
        w.scListBox_RestrictedIDIP->clear();
        w.scListBox_RestrictedIDIP->addItems(GV_RestrictedIDIP.get());
    }

    const SettingsWidgets& w;
    const SettingsLoadSeams& seams;
    TDBUser* user = nullptr;
    TDBUser* system = nullptr;
};

}  // namespace

void LoadRecordingSettings(const SettingsWidgets& Widgets) {
    if (TDBUser* user = GV_UserDB.load()) {
        LoadRecordingSettings(*user);
    } else {
        GV_AllowAutoRec = false;
        GV_CustomRecordingPath = QString();
    }
    Widgets.button(QStringLiteral("scGPToggleSwitch_AllowAutoRec"))->setChecked(GV_AllowAutoRec.load());
    Widgets.edit(QStringLiteral("scGPEdit_CustomRecordingPath"))->setText(GV_CustomRecordingPath.get());
}

void SetAllSettingsFields(const SettingsWidgets& Widgets, SettingsChangeFlags& Flags, const SettingsLoadSeams& Seams,
                          const QString& Caller) {
    GV_LoadingSettings = true;
    try {
        PageLoad(Widgets, Seams).run();
    } catch (...) {
        if (GV_DebugMode)
            GF_WriteLog(QStringLiteral("[SetAllSettingsFields] ") + Caller + QStringLiteral(": load ended early EX ") +
                            CurrentExceptionText(),
                        false);
    }
    Flags.clearChanges();
    GV_LoadingSettings = false;
}
