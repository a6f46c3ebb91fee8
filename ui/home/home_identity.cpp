#include "ui/home/home_identity.h"

#include "companions/tray_messages.h"
#include "foundation/global_vars.h"
#include "foundation/language_lookup.h"
#include "foundation/program_functions.h"
#include "foundation/program_log.h"
#include "foundation/rebranding_values.h"
#include "foundation/service_utils.h"
#include "foundation/string_utils.h"
#include "ui/clipboard_functions.h"
#include "ui/home/home_page_widgets.h"
#include "ui/message_functions.h"
#include "ui/service/switch_update_flag.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QToolButton>

namespace {

QString ProgramTitle() {
    const CT_ProgramVersionInfo version = GV_ProgramVersion.get();
    return GF_GetProgramName() + QStringLiteral(" %1.%2.%3.%4").arg(version.Major).arg(version.Minor).arg(version.Release).arg(version.Build);
}

}  // namespace

HomeIdentity::HomeIdentity(const HomePageWidgets& Widgets, HomeIdentityParts Parts, QObject* Parent)
    : QObject(Parent), W(Widgets), FParts(std::move(Parts)) {
    connect(W.scGPCharGlyphButton_CopyID, &QToolButton::clicked, this, [this] { scGPCharGlyphButton_CopyIdClick(); });
    connect(W.scGPCharGlyphButton_RefreshPswd, &QToolButton::clicked, this, [this] { scGPCharGlyphButton_RefreshPswdClick(); });
    connect(W.scGPToggleSwitch_StartService, &QAbstractButton::toggled, this, [this] { scGPToggleSwitch_StartServiceChangeState(); });
}

void HomeIdentity::SetIDAndPasswordLabels() {
    W.Lab_IDRemote->setText(FormatIDRemote(GV_IDRemote.get()));
    const bool automatic = GV_HostPasswordType.get() == QLatin1String("A");
    W.Lab_PasswordRemote->setText(automatic ? GV_HostPassword.get() : QStringLiteral("*******"));
    W.scGPCharGlyphButton_RefreshPswd->setVisible(automatic);
}

void HomeIdentity::Balloon(const QString& Title, const QString& Text) {
    if (FParts.balloon)
        FParts.balloon(Title, Text);
    else
        GF_ShowTrayIconBalloon(Title, Text, 0, QStringLiteral("bi_none"));
}

void HomeIdentity::scGPCharGlyphButton_CopyIdClick() {
    try {
        GF_WriteTXTToClipoard(RemoveBlanks(W.Lab_IDRemote->text()));
        Balloon(ProgramTitle(), LF_TradStr(QStringLiteral("ID copied into clipboard")));
    } catch (const std::exception& error) {
        GF_WriteLog(QStringLiteral("[TPrimaryForm.scGPCharGlyphButton_CopyIdClick] error ") + QString::fromUtf8(error.what()), true);
    }
}

void HomeIdentity::scGPCharGlyphButton_RefreshPswdClick() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    W.scGPCharGlyphButton_RefreshPswd->setEnabled(false);
    if (FParts.clientState() == CT_TClientState::Connected) {
        if (GV_DebugMode)
            GF_WriteLog(QStringLiteral("[TPrimaryForm.scGPCharGlyphButton_RefreshPswdClick] UpdateLogin "), false);
        GV_HostPassword = GF_GenerateRandomPassword();
        GV_HostPasswordType = QStringLiteral("A");
        FParts.setStoredHostPassword(QString());
        FParts.updateLogin();
        SetIDAndPasswordLabels();
    }
    W.scGPCharGlyphButton_RefreshPswd->setEnabled(true);
    QApplication::restoreOverrideCursor();
}

void HomeIdentity::SetServiceSwitchBack() {
    const SwitchUpdateScope updating;
    W.scGPToggleSwitch_StartService->setChecked(true);
}

void HomeIdentity::scGPToggleSwitch_StartServiceChangeState() {
    if (GV_SwitchUpdate)
        return;
    if (GV_MultiUser) {
        const QString text = QStringLiteral("To uninstall the service you must deactivate multi-user mode.");
        FParts.warn ? FParts.warn(QStringLiteral("Warning"), text) : MU_ShowWarning(QStringLiteral("Warning"), text);
        SetServiceSwitchBack();
        return;
    }
    const bool installed = FParts.serviceInstalled ? FParts.serviceInstalled() : SU_ZandrexServiceExists();
    if (W.scGPToggleSwitch_StartService->isChecked()) {
        const bool running = installed &&
                             (FParts.serviceRunning ? FParts.serviceRunning()
                                                    : SU_ServiceIsRunning(QString(), QLatin1String(kZandrexServiceName)));
        if (!running)
            FParts.installService();
        return;
    }
    if (installed)
        FParts.removeService();
}
