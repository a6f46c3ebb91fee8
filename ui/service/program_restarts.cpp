#include "ui/service/program_restarts.h"

#include "foundation/app_exit.h"
#include "foundation/companion_hooks.h"
#include "foundation/global_vars.h"
#include "foundation/log_export.h"
#include "foundation/program_log.h"
#include "foundation/program_restart.h"
#include "platform/clock.h"
#include "ui/message_functions.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QThread>
#include <QUrl>

namespace {

void WaitProcessing(int totalMs, int stepMs) {
    for (int waited = 0; waited < totalMs; waited += stepMs) {
        QCoreApplication::processEvents();
        Clock::sleepFor(std::chrono::milliseconds(stepMs));
    }
}

}  // namespace

ProgramRestarts::ProgramRestarts(QObject* Parent, QAbstractButton* OperatorSwitch, ProgramRestartParts Parts)
    : QObject(Parent), FOperatorSwitch(OperatorSwitch), FParts(std::move(Parts)) {}

void ProgramRestarts::KeepAutomaticPassword() {
    if (GV_HostPasswordType.get() == QLatin1String("A") && FParts.keepAutomaticPassword)
        FParts.keepAutomaticPassword();
}

void ProgramRestarts::Warn(const QString& text) {
    if (FParts.showWarning)
        FParts.showWarning(QStringLiteral("Warning"), text);
    else
        MU_ShowWarning(QStringLiteral("Warning"), text);
}

void ProgramRestarts::CloseBridgeAndEnd(int waitMs) {
    if (FParts.closePipeBridge)
        FParts.closePipeBridge();
    else
        GF_ClosePipe();
    Clock::sleepFor(std::chrono::milliseconds(waitMs));
    if (FParts.endProcess)
        FParts.endProcess(0);
    else
        AppExit(0);
}

void ProgramRestarts::RebootZandrexRemote() {
    KeepAutomaticPassword();
    if (FParts.disconnectFromGateway)
        FParts.disconnectFromGateway(CT_TReasonsToDisconnect::toRestart);
    if (!GV_StartedAsService) {
        if (FParts.restartProgram)
            FParts.restartProgram();
        else
            GF_RestartProgram(false);
        return;
    }
    if (FParts.showWallpaper)
        FParts.showWallpaper();
    Clock::sleepFor(std::chrono::milliseconds(50));
    CloseBridgeAndEnd(100);
}

void ProgramRestarts::RestartProgramToAdministrativeUser() {
    for (;;) {
        uint32_t error = 0;
        const int32_t result =
            FParts.restartAsAdministrator ? FParts.restartAsAdministrator(error) : GF_RestartProgramToAdministrativeUser(error);
        switch (result) {
        case kAdminRestartStarted:
            return EndAfterAdministratorStart();
        case kAdminRestartNotAdministrator:
            Warn(QStringLiteral("The entered user is not an administrator user"));
            continue;
        case kAdminRestartLogonFailed:
            Warn(QStringLiteral("The entered credentials are incorrect"));
            continue;
        case kAdminRestartException:
            Warn(QStringLiteral("Generic error"));
            GF_WriteLog(QStringLiteral("[TPrimaryForm.RestartProgramToAdministrativeUser]) Error Code :%1").arg(error), false);
            return;
        case kAdminRestartStartFailed:
            Warn(QStringLiteral("The program cannot be started as an administrator"));
            return;
        default:  // cancelled
            return;
        }
    }
}

void ProgramRestarts::EndAfterAdministratorStart() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    KeepAutomaticPassword();
    if (FParts.disconnectFromGateway)
        FParts.disconnectFromGateway(CT_TReasonsToDisconnect::toRestart);
    WaitProcessing(500, 100);
    QApplication::restoreOverrideCursor();
    CloseBridgeAndEnd(100);
}

void ProgramRestarts::AutoLogoff() {
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [this] { AutoLogoff(); }, Qt::QueuedConnection);
        return;
    }
    if (FParts.bringToFront)
        FParts.bringToFront();
    if (FOperatorSwitch)
        FOperatorSwitch->setChecked(false);
    if (FParts.saveSettings)
        FParts.saveSettings();
}

void ProgramRestarts::RestartClick() {
    const QString question = QStringLiteral("Do you want to restart Zandrex Remote?");
    const bool yes = FParts.ask ? FParts.ask(QStringLiteral("Warning"), question)
                                : MU_AskConfirm(QStringLiteral("Warning"), question) == 1;
    if (yes)
        RebootZandrexRemote();
}

void ProgramRestarts::ExportLogsClick() {
    if (GV_ProgramDataFolder.get().isEmpty())
        return;
    const QString folder = GV_ProgramDataFolder.get() + QStringLiteral("Exported/");
    const bool exported = FParts.exportLogs ? FParts.exportLogs(folder) : GF_ExportAllLogs(folder);
    if (!exported)
        return;
    if (FParts.openFolder)
        FParts.openFolder(folder);
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}
