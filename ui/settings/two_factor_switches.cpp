#include "ui/settings/two_factor_switches.h"

#include "foundation/db_user.h"
#include "foundation/global_vars.h"
#include "foundation/implementer_constants.h"
#include "foundation/program_log.h"
#include "foundation/text_digests.h"
#include "server/rest_thread.h"
#include "ui/message_functions.h"
#include "ui/settings/settings_widgets.h"
#include "ui/settings/two_factor_auth_form.h"

#include <QAbstractButton>
#include <QTimer>

namespace {

const QString kEnableMFA = QStringLiteral("EnableMFA");

QString Latin1(std::string_view text) { return QString::fromLatin1(text.data(), qsizetype(text.size())); }

QString StoredEnableMFA() {
    TDBUser* user = GV_UserDB.load();
    return user ? user->GetConfigValueS(kEnableMFA) : QString();
}

// A sub-option's change: "1" with 1 when on, "0" with 0 when off.
void StoreOption(const QString& key, bool on) {
    if (TDBUser* user = GV_UserDB.load())
        user->SetConfigValue(key, on ? QStringLiteral("1") : QStringLiteral("0"), on ? 1 : 0);
}

}  // namespace

QString TwoFactorDisableCrc(const QString& DeviceGuid, const QString& Id) {
    return GetSHA256Hex(DeviceGuid + Latin1(ImplementerConstants::kTwoFactorDisableSeparator) + Id +
                        Latin1(ImplementerConstants::kTwoFactorDisableSalt));
}

TwoFactorSwitches::TwoFactorSwitches(const SettingsWidgets& Widgets, QObject* Parent)
    : QObject(Parent),
      FMain(Widgets.button(QStringLiteral("scGPToggleSwitch_Enable2FA"))),
      FSavedLogin(Widgets.button(QStringLiteral("scGPToggleSwitch_Enable2FASavedLogin"))),
      FReconnection(Widgets.button(QStringLiteral("scGPToggleSwitch_EnableForReconnection"))) {
    connect(FMain, &QAbstractButton::toggled, this, [this] { scGPToggleSwitch_Enable2FAChangeState(); });
    connect(FSavedLogin, &QAbstractButton::toggled, this, [this](bool on) {
        if (!FClearingOptions)
            StoreOption(QStringLiteral("Enable2FASavedLogin"), on);
    });
    connect(FReconnection, &QAbstractButton::toggled, this, [this](bool on) {
        if (!FClearingOptions)
            StoreOption(QStringLiteral("Enable2FAReconnection"), on);
    });
}

void TwoFactorSwitches::setWindow(MainFormHandle<IStatusRole> Window, QWidget* Owner) {
    FWindow = std::move(Window);
    FOwner = Owner;
}

void TwoFactorSwitches::SetMainSwitch(bool On) {
    FMain->setEnabled(true);
    FMain->setChecked(On);
}

void TwoFactorSwitches::SetSavedLoginSwitch(bool On) { FSavedLogin->setChecked(On); }

void TwoFactorSwitches::scGPToggleSwitch_Enable2FAChangeState() {
    const bool stored = StoredEnableMFA() == QLatin1String("1");
    const bool on = FMain->isChecked();
    if (on == stored)
        return;
    FMain->setEnabled(false);
    if (!on) {
        DisableMFA();
        return;
    }
    FDialog = new TForm_TwoFactorAuth(FOwner, FWindow);
    FDialog->exec();
}

void TwoFactorSwitches::DisableMFA() {
    QTimer::singleShot(0, this, [this] { StepDisable(); });
}

void TwoFactorSwitches::StepDisable() {
    FWindow.with([](IStatusRole& window) { window.ShowThreadBar(); });
    const QString guid = GV_Device_GUID.get();
    const QString id = GV_IDRemote.get();
    TRestThread worker(oDisableMFA);
    worker.SetDeviceGuid(guid);
    worker.SetIdRemote(id);
    worker.Crc(TwoFactorDisableCrc(guid, id));
    worker.Start();
    worker.WaitWithoutBlockingApp();
    const bool disabled = worker.get_result();
    if (!disabled)
        GF_WriteLog(QStringLiteral("[TPrimaryForm.DisableMFA] refused ") + worker.get_msg_err(), false);
    QTimer::singleShot(TForm_TwoFactorAuth::kStepPauseMs, this, [this, disabled] { StepReportDisable(disabled); });
}

void TwoFactorSwitches::StepReportDisable(bool Disabled) {
    if (Disabled) {
        MU_ShowInfo(QStringLiteral("Success"), QStringLiteral("Two-factor Authentication disabled"));
        if (TDBUser* user = GV_UserDB.load())
            for (const char* key : {"EnableMFA", "Enable2FASavedLogin", "Enable2FAReconnection"})
                user->DeleteAllRercordByKey(QLatin1String(key));
        // The sub-options show what a reload would: off, with their rows gone. Left on, a later
        // switching on would find the saved-login switch already on and store nothing.
        FClearingOptions = true;
        FSavedLogin->setChecked(false);
        FReconnection->setChecked(false);
        FClearingOptions = false;
    } else {
        MU_ShowWarning(QStringLiteral("Warning"), QStringLiteral("Two-factor Authentication not disabled. Please try again."));
    }
    FWindow.with([Disabled](IStatusRole& window) { window.EnableDisableToggleEnable2FA(Disabled ? 0 : 1); });
}
