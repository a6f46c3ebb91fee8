// The main window's showing (FormShow): the first show prepares the pages, every show logs and
// refreshes the account information.

#include "companions/companion_files.h"
#include "foundation/account_rights.h"
#include "foundation/date_time_utils.h"
#include "foundation/db_user.h"
#include "foundation/global_vars.h"
#include "foundation/program_log.h"
#include "foundation/rebranding_values.h"
#include "transport/webrtc_client_vcl.h"
#include "ui/glyph_buttons_in_edits.h"
#include "ui/home/home_identity.h"
#include "ui/home/home_page.h"
#include "ui/hostsession/primary_form_host_session.h"
#include "ui/primary_form.h"

#include "ui/accounts/window_accounts.h"
#include "ui/settings/settings_lists.h"
#include "ui/settings/settings_pages.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>

namespace {
void Log(const QString& text) { GF_WriteLog(QStringLiteral("[TPrimaryForm.FormShow]") + text, false); }

// The last incoming or outgoing connection is where the link's reconnect rhythm starts from.
void ReadLastConnectionTime() {
    TDBUser* userDatabase = GV_UserDB.load();
    if (!userDatabase)
        return;
    const TDateTime last = userDatabase->getLastInOutConnectTime();
    GV_LastMessageTime = last;
    if (last > 0)
        Log(QStringLiteral(" - LastInOutcominignConnection :") +
            DateTimeToQDateTime(last).toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")));
}

QString VersionOfThreeNumbers() {
    const QStringList parts = QCoreApplication::applicationVersion().split(QLatin1Char('.'));
    return parts.mid(0, 3).join(QLatin1Char('.'));
}
}  // namespace

void TPrimaryForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    FormShow();
}

void TPrimaryForm::FormShow() {
    if (_firstShow)
        FirstShow();
    // Controllers that arrived while the window was hidden get their items now.
    if (FHostSession)
        FHostSession->list().AddControlsToVisibleList();
    SetIDAndPasswordLabels();
    Log(QStringLiteral(" ThUpdateInfo"));
    FAccounts->StartUpdateInfo();
    Log(QStringLiteral(" END "));
}

void TPrimaryForm::FirstShow() {
    if (GV_DebugMode && FRtcClient)
        FRtcClient->SetLogFileName(GV_ProgramLogPath.get() + QStringLiteral("QUOL_Client"));
    // Written now, so that every later desktop-viewer start finds its file in place.
    GF_ExtractZRDesktopViewer();
    setWindowTitle(QCoreApplication::applicationName());
    // Elevation is offered only to a user who is not the administrator.
    FWidgets.scGPButton_Elevate->setVisible(!WF_IsUserAdmin());
    Log(QStringLiteral(" first show"));
    _firstShow = false;
    FWidgets.PGV_Main->setCurrentWidget(FWidgets.Page_Home);
    FWidgets.scGPCharGlyphButton_ControlloRemoto->setChecked(true);
    FWidgets.scGPPageViewer_BodyOpzioni->setCurrentWidget(FWidgets.scGPPageViewerPage_Settings);
    QString title = GF_GetProgramName();
    if (const QString version = VersionOfThreeNumbers(); !version.isEmpty())
        title += QLatin1Char(' ') + version;
    FWidgets.scGPLabelLab_AppTitle->setText(title);
    FSettings->languageMenu().CreateLangMenu();
    CreateSpeedMenu(FSettings->widgets().scGPComboBox_SpeedSetTuning);
    FSettings->SetAllSettingsFields(QStringLiteral("FormShow"));
    PlaceGlyphButtonInEdit(*FWidgets.ed_IDTargetHost, *FWidgets.scGPCharGlyphButton_Computer);
    PlaceGlyphButtonInEdit(*FWidgets.scGPPasswordEdit_HomeConnect, *FWidgets.scGPCharGlyphButton_LockHomePassword);
    ReadLastConnectionTime();
    StartBringToFront();
}
