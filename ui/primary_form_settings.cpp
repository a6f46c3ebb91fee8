// The window's side of the settings pages: what "Save all" and the multi-user switch reach of the
// signalling link, the service and the session components, the labels a change of language
// refreshes, the note prompt the desktop viewer switches off, and the host reconnection
// interval the service installation clears.

#include "ui/primary_form.h"

#include "desktopcontrol/zrtc_desktop_control.h"
#include "foundation/db_user.h"
#include "foundation/exception_text.h"
#include "foundation/global_vars.h"
#include "foundation/program_log.h"
#include "server/server_hub.h"
#include "transport/thread_event_queue.h"
#include "ui/busy_indicator.h"
#include "ui/program_settings_load.h"
#include "ui/service/zandrex_service_control.h"
#include "ui/settings/settings_pages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QThread>

void TPrimaryForm::ConnectSettingsSave() {
    SettingsSaveLinks links;
    links.clientState = [this] { return GetClientStatus(); };
    links.disconnectFromGateway = [this](CT_TReasonsToDisconnect reason) { DisconnectFromGateway(reason); };
    links.disconnected = [this] { return !FServerHub || FServerHub->disconnected(); };
    links.reconnectToSocketServer = [this] {
        if (FServerHub)
            FServerHub->ReconnectToSocketServer();
    };
    links.updateLogin = [this] { SendUpdateLogin(); };
    links.loadCustomProgramSettings = [this] { LoadCustomProgramSettings({RTCDesktopControl.get(), ZRTCFileTrans.get()}); };
    links.waitForCloseApp = [this](bool On) { _waitForCloseApp = On; };
    links.busy = [this](bool On) {
        if (On) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            ShowThreadBar();
        } else {
            HideThreadBar();
            QApplication::restoreOverrideCursor();
        }
    };
    links.window = this;
    FSettings->saveFlow().setLinks(std::move(links));
    SalvaOpzioniSeams write = FSettings->saveFlow().writeSeams();
    write.setDesktopControlPassword = [this](const QString& Password) {
        if (RTCDesktopControl)
            RTCDesktopControl->SetPassword(Password);
    };
    FSettings->saveFlow().setWriteSeams(std::move(write));
    ModeSwitchParts& modes = FSettings->modeSwitches().parts();
    modes.sendChangeModeToService = [this](bool State) { return serviceControl().pipe().SendChangeModeToService(State); };
    modes.disconnectFromGateway = [this](CT_TReasonsToDisconnect reason) { DisconnectFromGateway(reason); };
    modes.installService = [this](const QString& Caller) { serviceControl().InstallaAvviaServizio(false, Caller); };
    modes.removeService = [this] { serviceControl().StoppaDisinstallaServizio(false); };
    // Queued: the check waits for the web API with events running, after the switch is drawn.
    modes.updateCheck = [this] {
        QMetaObject::invokeMethod(this, [this] { RefreshUpdateStatus(); }, Qt::QueuedConnection);
    };
    FSettings->setWindowRetranslate([this] {
        TextForLabelsAccount(QStringLiteral("scGPComboBox_Language"));
        UpdateStateLabel(false);
    });
    FSettings->twoFactor().setWindow(interfaceHandle<IStatusRole>(), this);
}

void TPrimaryForm::EnableDisableToggleEnable2FA(int32_t st) {
    HideThreadBar();
    FSettings->twoFactor().SetMainSwitch(st != 0);
}

void TPrimaryForm::EnableDisable2FASavedLogin(int32_t st) { FSettings->twoFactor().SetSavedLoginSwitch(st != 0); }

void TPrimaryForm::RefreshAccountAndLabels() {
    const auto guarded = [](const char* step, const std::function<void()>& run) {
        try {
            run();
        } catch (...) {
            GF_WriteLog(QStringLiteral("[TPrimaryForm.ClientMessage] EX ") + QLatin1String(step) + QLatin1Char(' ') +
                            CurrentExceptionText(),
                        true);
        }
    };
    guarded("TextForLabelsAccount", [this] {
        TextForLabelsAccount(QStringLiteral("ClientMessage"));
        _AllowDownloadMarketingMessageList = true;
    });
    guarded("SetIDAndPasswordLabels", [this] { SetIDAndPasswordLabels(); });
    guarded("LoadRecordingSettings", [this] { FSettings->LoadRecordingSettings(); });
}

// The switch's own handler marks the settings modified and to be announced.
void TPrimaryForm::disablePromptFotNoteAtTheEndOfsession() {
    if (QThread::currentThread() != thread()) {
        FQueuedCalls->Post([this] { disablePromptFotNoteAtTheEndOfsession(); });
        return;
    }
    if (TDBUser* user = GV_UserDB.load())
        user->SetConfigValue(QStringLiteral("PromptForNote"), QStringLiteral("0"), 0);
    FSettings->widgets().button(QStringLiteral("scGPToggleSwitch_PromptForNote"))->setChecked(false);
    GV_PromptForNote = false;
}

void TPrimaryForm::ClearHostReconnectInterval() {
    if (TDBUser* user = GV_UserDB.load())
        user->SetConfigValue(QStringLiteral("HostReconnectInterval"), QString(), 0);
}
