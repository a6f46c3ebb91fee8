#include "ui/update/main_window_update.h"

#include "companions/update/auto_update_utility.h"
#include "companions/update/update_package_fetch.h"
#include "companions/update/updater_command_line.h"
#include "companions/update/updater_start.h"
#include "foundation/date_time_utils.h"
#include "foundation/exception_text.h"
#include "foundation/global_vars.h"
#include "foundation/language_lookup.h"
#include "foundation/program_log.h"
#include "foundation/rebranding_values.h"
#include "foundation/update_check.h"
#include "foundation/update_package.h"
#include "platform/clock.h"
#include "ui/kit/circled_progress_bar.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

namespace {

constexpr int kUpdatePanelWidth = 170;
constexpr int kDesignPixelsPerInch = 96;

QString tr(const char* text) { return LF_TradStr(QString::fromUtf8(text)); }

QString versionLine(const CT_ProgramVersionInfo& version) {
    const QString date = version.Date > 0 ? DateTimeToQDateTime(version.Date).toString(QStringLiteral("dd/MM/yyyy")) : QString();
    return tr("Version") + QStringLiteral(" %1.%2.%3.%4 (%5)")
                               .arg(version.Major)
                               .arg(version.Minor)
                               .arg(version.Release)
                               .arg(version.Build)
                               .arg(date);
}

QString priorityWord(const CT_ProgramVersionInfo& version) {
    return version.Priority == 1 ? tr("mandatory") : tr("recommended");
}

}  // namespace

TMainWindowUpdate::TMainWindowUpdate(MainWindowUpdateWidgets Widgets, MainWindowUpdateCalls Calls)
    : W(Widgets), FCalls(std::move(Calls)), FConsoleFailure(ConsoleUpdateFailure()) {
    if (W.scGPCircledProgressBar_Update)
        W.scGPCircledProgressBar_Update->SetRange(0, 100);
}

void TMainWindowUpdate::SetUpdateMessage(const QString& Text) {
    if (W.scGPLabel_MessageUpdate)
        W.scGPLabel_MessageUpdate->setText(Text);
    QCoreApplication::processEvents();
}

void TMainWindowUpdate::ShowUpdatePanel() {
    if (W.scGPPanel_ButtonUpdate)
        W.scGPPanel_ButtonUpdate->setFixedWidth(kUpdatePanelWidth * W.scGPPanel_ButtonUpdate->logicalDpiX() / kDesignPixelsPerInch);
    if (GV_bIsRebranded && W.scGPPanel_NoteRebranding)
        W.scGPPanel_NoteRebranding->show();
    if (W.scGPButton_Update)
        W.scGPButton_Update->setEnabled(true);
}

void TMainWindowUpdate::ShowFailure(const QString& Status, const QString& Reason) {
    SetUpdateMessage(Status + QLatin1Char('\n') + tr("Update failed") + QStringLiteral(": ") + Reason);
}

void TMainWindowUpdate::RefreshUpdateStatus() {
    CircledProgressBar* progress = W.scGPCircledProgressBar_Update;
    if (W.scGPButton_DoUpdate && W.scGPButton_DoUpdate->isHidden()) {
        SetUpdateMessage(tr("Checking for update"));
        if (progress)
            progress->SetValue(0);
        GF_ControlUpdate();
        _NewVersion = versionLine(GV_LatestVersion.get());
    }
    const CT_ProgramVersionInfo latest = GV_LatestVersion.get();
    _linkUpdate = GV_UpdateLink.get();
    const QString line = versionLine(latest);
    if (GF_IsNewVersionAvailable()) {
        const QString qualifier = latest.IsBeta ? tr("Beta") : priorityWord(latest);
        SetUpdateMessage(line + QLatin1Char(' ') + tr("available") + QStringLiteral(" (") + qualifier + QLatin1Char(')'));
        ShowUpdatePanel();
        if (W.scGPButton_DoUpdate)
            W.scGPButton_DoUpdate->show();  // the top bar's layout places it beside the account button
    } else if (GF_IsDowngradeAvailable()) {
        if (W.scGPButton_Update)
            W.scGPButton_Update->setText(tr("Downgrade"));
        SetUpdateMessage(line + QLatin1Char(' ') + tr("available") + QStringLiteral(" (") + priorityWord(latest) + QLatin1Char(')'));
        ShowUpdatePanel();
    } else {
        SetUpdateMessage(LF_TradStrArgs(QStringLiteral("@1 is up to date"), {GF_GetProgramName()}));
        if (W.scGPPanel_ButtonUpdate)
            W.scGPPanel_ButtonUpdate->setFixedWidth(0);
    }
    // The update ordered from the console at this start failed: said under the status until
    // the next attempt.
    if (!FConsoleFailure.isEmpty() && W.scGPLabel_MessageUpdate)
        ShowFailure(W.scGPLabel_MessageUpdate->text(), FConsoleFailure);
    if (progress)
        progress->SetValue(100);
}

namespace {
// Marks the update as under way for its scope; false when one already was.
class BusyScope {
public:
    explicit BusyScope(bool& busy) : FBusy(busy), FEntered(!busy) {
        if (FEntered)
            FBusy = true;
        else
            GF_WriteLog(QStringLiteral("[TPrimaryForm.RunAutoUpdate] an update is already under way"), true);
    }
    ~BusyScope() {
        if (FEntered)
            FBusy = false;
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
    bool entered() const { return FEntered; }

private:
    bool& FBusy;
    const bool FEntered;
};
}  // namespace

bool TMainWindowUpdate::RunAutoUpdate(bool Silent) {
    const BusyScope busy(FBusy);
    return busy.entered() && Fetch(Silent);
}

bool TMainWindowUpdate::Fetch(bool Silent) {
    FConsoleFailure.clear();  // this attempt's outcome is what the page shows from now on
    CircledProgressBar* progress = W.scGPCircledProgressBar_Update;
    if (W.scGPButton_Update)
        W.scGPButton_Update->setEnabled(false);
    bool ready = false;
    try {
        if (!Silent)
            SetUpdateMessage(tr("Retrieving update information"));
        _sDestFile = UpdatePackagePath(GV_ProgramTempFolder.get(), Clock::currentDateTime().date(), _linkUpdate);
        if (!_sDestFile.isEmpty())
            CreatePrivateFolders(QFileInfo(_sDestFile).absolutePath());
        if (progress)
            progress->SetValue(0);
        UpdateFetchDisplay display;
        if (!Silent) {
            display.step = [this, progress](UpdateFetchStep step) {
                if (step == UpdateFetchStep::Downloading)
                    SetUpdateMessage(tr("Start downloading updates"));
                if (step == UpdateFetchStep::Downloaded)
                    SetUpdateMessage(tr("Download completed"));
                if (step == UpdateFetchStep::Unpacking) {
                    SetUpdateMessage(tr("Unpacking files"));
                    if (progress)
                        progress->SetValue(0);
                }
            };
            display.progress = [progress](int percent) {
                if (progress)
                    progress->SetValue(percent);
            };
        }
        const UpdateFetchOutcome outcome = FetchUpdatePackage(_linkUpdate, _sDestFile, display);
        if (outcome.downloadFailed) {
            const QString text = tr("There were errors in the download. Unable to proceed with the update.");
            GF_WriteLog(QStringLiteral("[RunAutoUpdate] Download errors. Cannot update: ") + text + QStringLiteral(" ") + outcome.error, true);
            ShowFailure(text, outcome.error);
        } else if (!outcome.error.isEmpty()) {
            GF_WriteLog(QStringLiteral("[TPrimaryForm.RunAutoUpdate] Update error: ") + outcome.error, true);
            ShowFailure(LF_TradStrArgs(QStringLiteral("There were errors in the update of @1"), {GF_GetProgramName()}),
                        outcome.error);
        } else {
            ready = true;
            if (progress)
                progress->SetValue(100);
            if (!Silent) {
                SetUpdateMessage(LF_TradStrArgs(QStringLiteral("Nearly up-to-date! Relaunch @1 to finish update"),
                                                {GF_GetProgramName()}));
                if (W.scGPButton_Update)
                    W.scGPButton_Update->setText(tr("Relaunch"));
                FReadyToInstall = true;
                if (W.scGPPanel_rebooot)
                    W.scGPPanel_rebooot->hide();
            }
        }
    } catch (...) {
        GF_WriteLog(QStringLiteral("[TPrimaryForm.RunAutoUpdate] EX ") + CurrentExceptionText(), true);
    }
    if (W.scGPButton_Update)
        W.scGPButton_Update->setEnabled(true);
    return ready;
}

bool TMainWindowUpdate::LaunchAutoUpdater() {
    if (W.scGPButton_Update)
        W.scGPButton_Update->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool started = false;
    try {
        const QString program = UpdaterPathBeside(_sDestFile);
        const QString parameters = MainWindowUpdaterParameters(UpdaterFactsOfThisProgram());
        GF_WriteLog(QStringLiteral("[TPrimaryForm.RunAutoUpdate] Start updater : ") + program + QLatin1Char(' ') + parameters, false);
        started = StartUpdaterElevated(program, parameters, FCalls.broker);
    } catch (...) {
        GF_WriteLog(QStringLiteral("[TPrimaryForm.LaunchAutoUpdater] EX ") + CurrentExceptionText(), true);
    }
    QApplication::restoreOverrideCursor();
    return started;
}

void TMainWindowUpdate::scGPButton_UpdateClick() {
    if (!W.scGPButton_Update)
        return;
    W.scGPButton_Update->setEnabled(false);
    if (W.scGPButton_Update->text() != tr("Relaunch") && !FReadyToInstall)
        RunAutoUpdate(false);
    else
        LaunchAutoUpdater();
    W.scGPButton_Update->setEnabled(true);
}

void TMainWindowUpdate::scGPButton_DoUpdateClick() {
    if (FCalls.showAbout)
        FCalls.showAbout();
}

void TMainWindowUpdate::RunSilentUpdate() {
    const BusyScope busy(FBusy);
    if (!busy.entered())
        return;
    GF_ControlUpdate();
    _linkUpdate = GV_UpdateLink.get();
    if (!Fetch(true)) {
        GF_WriteLog(QStringLiteral("[TPrimaryForm.RunSilentUpdate] the update failed; staying connected"), true);
        return;
    }
    if (GV_HostPasswordType.get() == QLatin1String("A") && FCalls.keepTemporaryHostPassword)
        FCalls.keepTemporaryHostPassword();
    if (FCalls.disconnectFromGateway)
        FCalls.disconnectFromGateway(CT_TReasonsToDisconnect::toUpdate);
    if (FCalls.updateAppState)
        FCalls.updateAppState(CT_TClientState::Disconnected);
    LaunchAutoUpdater();
}
