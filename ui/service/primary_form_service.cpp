// The main window's service work and restarts: the two made at their first use with the
// window's own parts, the interface operations that reach them, and the page buttons.

#include "foundation/companion_hooks.h"
#include "foundation/global_vars.h"
#include "server/host_passwords.h"
#include "server/server_hub.h"
#include "ui/kit/toggle_switch.h"
#include "ui/primary_form.h"
#include "ui/service/program_restarts.h"
#include "ui/service/zandrex_service_control.h"
#include "ui/settings/settings_pages.h"
#include "ui/settings/settings_widgets.h"
#include "ui/wallpaper.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QThread>

ZandrexServiceControl& TPrimaryForm::serviceControl() {
    if (FServiceControl)
        return *FServiceControl;
    ServiceControlParts parts{
        .disconnectFromGateway = [this](CT_TReasonsToDisconnect reason) { return DisconnectFromGateway(reason); },
        .reconnectSignalling = [this] {
            if (FServerHub)
                FServerHub->ReconnectToSocketServer();
        },
        .busyBar = [this](bool shown) {
            if (shown)
                ShowThreadBar();
            else
                HideThreadBar();
        },
        .bringToFront = [this] { BringAppToFront(false); },
        .terminate = [this] { AppTerminate(); },
    };
    if (FServiceSeams)
        FServiceSeams(parts);
    FServiceControl = new ZandrexServiceControl(this, findChild<QAbstractButton*>(QStringLiteral("scGPToggleSwitch_StartService")),
                                                std::move(parts));
    return *FServiceControl;
}

ProgramRestarts& TPrimaryForm::programRestarts() {
    if (FProgramRestarts)
        return *FProgramRestarts;
    ProgramRestartParts parts{
        .disconnectFromGateway = [this](CT_TReasonsToDisconnect reason) { return DisconnectFromGateway(reason); },
        .keepAutomaticPassword = [this] {
            if (FStores)
                HostPasswords(*FStores).GF_SetTemporaryHostPassword();
        },
        .showWallpaper = [] { ShowWallpaper(); },
        .bringToFront = [this] { BringAppToFront(false); },
        .saveSettings = [this] { FSettings->widgets().scGPButton_SaveAllSettings->click(); },
    };
    if (FRestartSeams)
        FRestartSeams(parts);
    FProgramRestarts = new ProgramRestarts(this, FSettings->widgets().masterAccountPanel.toggle, std::move(parts));
    return *FProgramRestarts;
}

void TPrimaryForm::ManageZandrexService() {
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [this] { ManageZandrexService(); }, Qt::QueuedConnection);
        return;
    }
    serviceControl().ManageZandrexService();
}

void TPrimaryForm::AutoLogoff() {
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [this] { AutoLogoff(); }, Qt::QueuedConnection);
        return;
    }
    programRestarts().AutoLogoff();
}

void TPrimaryForm::ConnectServiceButtons() {
    connect(FWidgets.scGPButton_Elevate, &QPushButton::clicked, this, [this] { programRestarts().RestartProgramToAdministrativeUser(); });
    if (auto* restart = findChild<QAbstractButton*>(QStringLiteral("scGPButton_reboot")))
        connect(restart, &QAbstractButton::clicked, this, [this] { programRestarts().RestartClick(); });
    if (auto* exportLogs = findChild<QAbstractButton*>(QStringLiteral("scGPButton_ExportLogs")))
        connect(exportLogs, &QAbstractButton::clicked, this, [this] { programRestarts().ExportLogsClick(); });
    if (auto* link = findChild<QAbstractButton*>(QStringLiteral("scGPLabel_AvviaZandrexWindows")))
        connect(link, &QAbstractButton::clicked, this, [this] { ManageZandrexService(); });
}
