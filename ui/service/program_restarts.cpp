#include "ui/service/program_restarts.h"

#include "foundation/app_exit.h"
#include "foundation/companion_hooks.h"
#include "foundation/global_vars.h"
#include "foundation/log_export.h"
#include "foundation/program_log.h"
#include "foundation/program_restart.h"
#include "platform/clock.h"
#include "ui/message_functions.h"
#include "ui/service/wait_processing.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QThread>
#include <QUrl>

namespace {

// The system's own where the window gives nothing; the window's links stay without effect.
ProgramRestartParts WithDefaults(ProgramRestartParts parts) {
    if (!parts.ask)
        parts.ask = [](const QString& title, const QString& text) { return MU_AskConfirm(title, text) == 1; };
    if (!parts.showWarning)
        parts.showWarning = [](const QString& title, const QString& text) { MU_ShowWarning(title, text); };
    if (!parts.disconnectFromGateway)
        parts.disconnectFromGateway = [](CT_TReasonsToDisconnect) { return false; };
    if (!parts.keepAutomaticPassword)
        parts.keepAutomaticPassword = [] {};
    if (!parts.restartProgram)
        parts.restartProgram = [] { GF_RestartProgram(false); };
    if (!parts.showWallpaper)
        parts.showWallpaper = [] {};
    if (!parts.closePipeBridge)
        parts.closePipeBridge = [] { GF_ClosePipe(); };
    if (!parts.endProcess)
        parts.endProcess = [](int code) { AppExit(code); };
    if (!parts.restartAsAdministrator)
        parts.restartAsAdministrator = [](uint32_t& error) { return GF_RestartProgramToAdministrativeUser(error); };
    if (!parts.exportLogs)
        parts.exportLogs = [](const QString& folder) { return GF_ExportAllLogs(folder); };
    if (!parts.openFolder)
        parts.openFolder = [](const QString& folder) { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); };
    if (!parts.bringToFront)
        parts.bringToFront = [] {};
    if (!parts.saveSettings)
        parts.saveSettings = [] {};
    return parts;
}

}  // namespace

ProgramRestarts::ProgramRestarts(QObject* Parent, QAbstractButton* OperatorSwitch, ProgramRestartParts Parts)
    : QObject(Parent), FOperatorSwitch(OperatorSwitch), FParts(WithDefaults(std::move(Parts))) {}

void ProgramRestarts::KeepAutomaticPassword() {
    if (GV_HostPasswordType.get() == QLatin1String("A"))
        FParts.keepAutomaticPassword();
}

void ProgramRestarts::Warn(const QString& text) { FParts.showWarning(QStringLiteral("Warning"), text); }

void ProgramRestarts::CloseBridgeAndEnd(int waitMs) {
    FParts.closePipeBridge();
    Clock::sleepFor(std::chrono::milliseconds(waitMs));
    FParts.endProcess(0);
}

void ProgramRestarts::RebootZandrexRemote() {
    KeepAutomaticPassword();
    FParts.disconnectFromGateway(CT_TReasonsToDisconnect::toRestart);
    if (!GV_StartedAsService) {
        FParts.restartProgram();
        return;
    }
    FParts.showWallpaper();
    Clock::sleepFor(std::chrono::milliseconds(50));
    CloseBridgeAndEnd(100);
}

void ProgramRestarts::RestartProgramToAdministrativeUser() {
    for (;;) {
        uint32_t error = 0;
        const int32_t result = FParts.restartAsAdministrator(error);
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
    FParts.disconnectFromGateway(CT_TReasonsToDisconnect::toRestart);
    WaitProcessingMessages(std::chrono::milliseconds(500), std::chrono::milliseconds(100));
    QApplication::restoreOverrideCursor();
    CloseBridgeAndEnd(100);
}

void ProgramRestarts::AutoLogoff() {
    if (QThread::currentThread() != thread()) {
        // Invoked by name: the queued call carries nothing allocated on this thread.
        QMetaObject::invokeMethod(this, "AutoLogoff", Qt::QueuedConnection);
        return;
    }
    FParts.bringToFront();
    if (FOperatorSwitch)
        FOperatorSwitch->setChecked(false);
    FParts.saveSettings();
}

void ProgramRestarts::RestartClick() {
    if (FParts.ask(QStringLiteral("Warning"), QStringLiteral("Do you want to restart Zandrex Remote?")))
        RebootZandrexRemote();
}

void ProgramRestarts::ExportLogsClick() {
    if (GV_ProgramDataFolder.get().isEmpty())
        return;
    const QString folder = GV_ProgramDataFolder.get() + QStringLiteral("Exported/");
    if (FParts.exportLogs(folder))
        FParts.openFolder(folder);
}
