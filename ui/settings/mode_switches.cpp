#include "ui/settings/mode_switches.h"

#include "foundation/app_exit.h"
#include "foundation/companion_hooks.h"
#include "foundation/db_user.h"
#include "foundation/exception_text.h"
#include "foundation/global_vars.h"
#include "foundation/process_service_queries.h"
#include "foundation/session_desktop_tests.h"
#include "ui/message_functions.h"
#include "ui/service/switch_update_flag.h"

#include <QAbstractButton>

namespace {

const QString kServiceName = QStringLiteral("ZandrexService");

bool SwitchesUpdating() { return GV_SwitchUpdate.load() || GV_LoadingSettings.load(); }

}  // namespace

ModeSwitches::ModeSwitches(const SettingsWidgets& Widgets, QObject* Context) : W(Widgets) {
    QObject::connect(W.button(QStringLiteral("scGPToggleSwitch_MultiUser")), &QAbstractButton::toggled, Context,
                     [this] { scGPToggleSwitch_MultiUserChangeState(); });
    QObject::connect(W.button(QStringLiteral("scGPToggleSwitch_BetaChannel")), &QAbstractButton::toggled, Context,
                     [this] { scGPToggleSwitch_BetaChannelChangeState(); });
}

bool ModeSwitches::Ask(const QString& Text, int DelayMs, bool LongMessage) const {
    const QString title = QStringLiteral("Confirm");
    if (Parts.ask)
        return Parts.ask(title, Text, DelayMs, LongMessage);
    return MU_AskConfirm(title, Text, {}, DelayMs, false, LongMessage) == 1;
}

void ModeSwitches::StoreMultiUser(bool On) const {
    if (TDBUser* system = GV_SystemDB.load())
        system->SetConfigValue(QStringLiteral("MultiUser"), On ? QStringLiteral("1") : QStringLiteral("0"), On ? 1 : 0);
}

void ModeSwitches::scGPToggleSwitch_MultiUserChangeState() {
    if (SwitchesUpdating())
        return;
    const SwitchUpdateScope updating;
    try {
        if (W.button(QStringLiteral("scGPToggleSwitch_MultiUser"))->isChecked())
            SwitchOn();
        else
            SwitchOff();
    } catch (...) {
        LogCaughtException(QStringLiteral("TPrimaryForm.scGPToggleSwitch_MultiUserChangeState"));
    }
}

void ModeSwitches::SwitchOn() {
    const bool running = Parts.serviceRunning ? Parts.serviceRunning()
                                              : PF_ServiceExists(QString(), kServiceName) && PF_ServiceIsRunning(QString(), kServiceName);
    const QString question =
        running ? QStringLiteral("To activate multi-user mode it is necessary to restart Zandrex Remote. Are you sure you want to proceed?")
                : QStringLiteral("To activate multi-user mode you must activate unattended access. Are you sure you want to proceed?");
    if (!Ask(question))
        return SwitchOff();
    StoreMultiUser(true);
    if (!running) {
        if (Parts.installService)
            Parts.installService(QStringLiteral("MULTIUSER"));
        return;
    }
    if (!Parts.sendChangeModeToService || !Parts.sendChangeModeToService(true)) {
        StoreMultiUser(false);
        W.button(QStringLiteral("scGPToggleSwitch_MultiUser"))->setChecked(false);
        return;
    }
    if (Parts.disconnectFromGateway)
        Parts.disconnectFromGateway(CT_TReasonsToDisconnect::toRestart);
    Parts.closePipeBridge ? Parts.closePipeBridge() : GF_ClosePipe();
    Parts.endProcess ? Parts.endProcess(0) : AppExit(0);
}

// Switched off, or the activation declined.
void ModeSwitches::SwitchOff() {
    QAbstractButton* toggle = W.button(QStringLiteral("scGPToggleSwitch_MultiUser"));
    if (!GV_MultiUser.load()) {
        StoreMultiUser(false);
        toggle->setChecked(false);
        return;
    }
    if (Parts.remoteSession ? Parts.remoteSession() : IsRemoteSession()) {
        const QString text = QStringLiteral("To deactivate multi-user you should run in a console session");
        Parts.warn ? Parts.warn(QStringLiteral("Warning"), text) : MU_ShowWarning(QStringLiteral("Warning"), text);
        toggle->setChecked(true);
        return;
    }
    if (!Ask(QStringLiteral("To deactivate multi-user mode it is necessary to deactivate unattended access. Are you sure you want to "
                            "proceed?"))) {
        toggle->setChecked(true);
        return;
    }
    StoreMultiUser(false);
    toggle->setChecked(false);
    if (Parts.removeService)
        Parts.removeService();
}

// Not joining switches off by code, which runs this handler again: it stores "0" and, as the flag
// went from on to off, checks for updates again.
void ModeSwitches::scGPToggleSwitch_BetaChannelChangeState() {
    if (SwitchesUpdating())
        return;
    QAbstractButton* toggle = W.button(QStringLiteral("scGPToggleSwitch_BetaChannel"));
    const bool was = GV_BetaChannel.load();
    GV_BetaChannel = toggle->isChecked();
    const bool join = GV_BetaChannel.load();
    if (join && !Ask(QStringLiteral("Joining the beta channel gives you early access to try out new features before they are officially "
                                    "released. However, it may affect your experience with the software. Are you sure you want to "
                                    "proceed?"),
                     kBetaQuestionDelayMs, true)) {
        toggle->setChecked(false);
        return;
    }
    if (TDBUser* user = GV_UserDB.load())
        user->SetConfigValue(QStringLiteral("BetaChannel"), join ? QStringLiteral("1") : QStringLiteral("0"), 0);
    if (was != join && Parts.updateCheck)
        Parts.updateCheck();
}
