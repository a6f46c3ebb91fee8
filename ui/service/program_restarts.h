#pragma once
// The program's restarts from the main window (plain, as a service-started instance, as another
// administrative user), the operator log-off the tray program asks for, and the "Restart" and
// "Export Logs" buttons.
//
// Threads: main thread; AutoLogoff queues itself there from any other.

#include "foundation/custom_types.h"

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>

class QAbstractButton;

// Every empty member means the window's or the system's own.
struct ProgramRestartParts {
    // Questions without time-out, true for Yes; empty: MU_AskConfirm.
    std::function<bool(const QString& title, const QString& text)> ask{};
    // Empty: MU_ShowWarning.
    std::function<void(const QString& title, const QString& text)> showWarning{};
    std::function<bool(CT_TReasonsToDisconnect reason)> disconnectFromGateway{};
    // Keeps the automatic access password for the next start (GF_SetTemporaryHostPassword).
    std::function<void()> keepAutomaticPassword{};
    // GF_RestartProgram without -CUIA.
    std::function<void()> restartProgram{};
    // The desktop wallpaper back (ShowWallpaper), before a service-started instance ends.
    std::function<void()> showWallpaper{};
    // GF_ClosePipe.
    std::function<void()> closePipeBridge{};
    // AppExit.
    std::function<void(int code)> endProcess{};
    // GF_RestartProgramToAdministrativeUser: a result of program_restart.h, Error the system code.
    std::function<int32_t(uint32_t& error)> restartAsAdministrator{};
    // GF_ExportAllLogs.
    std::function<bool(const QString& folder)> exportLogs{};
    // The folder opened outside the program (the shell verb "open"); empty: the desktop's opener.
    std::function<void(const QString& folder)> openFolder{};
    std::function<void()> bringToFront{};
    // The settings saved (scGPCharGlyphButton_SaveAllSettingsClick), which logs the operator out.
    std::function<void()> saveSettings{};
};

class ProgramRestarts : public QObject {
    Q_OBJECT
public:
    // OperatorSwitch: scGPToggleSwitch_UseMasterAccount (may be null).
    ProgramRestarts(QObject* Parent, QAbstractButton* OperatorSwitch, ProgramRestartParts Parts = {});

    // The program again: "-REBOOT", or, started by the service, exit code 0 for the service to
    // start it again. The automatic password survives either way.
    void RebootZandrexRemote();
    // Asks for an administrator's credentials until they start the program or the user gives up.
    void RestartProgramToAdministrativeUser();
    // The operator account switched off and the settings saved; queued to the main thread.
    Q_INVOKABLE void AutoLogoff();
    // scGPButton_rebootClick: RebootZandrexRemote after the user's Yes.
    void RestartClick();
    // scGPButton_ExportLogsClick: the log archive into "Exported/" of the data folder, then that
    // folder opened.
    void ExportLogsClick();

private:
    void KeepAutomaticPassword();
    void Warn(const QString& text);
    void EndAfterAdministratorStart();
    void CloseBridgeAndEnd(int waitMs);

    QAbstractButton* FOperatorSwitch;
    ProgramRestartParts FParts;
};
