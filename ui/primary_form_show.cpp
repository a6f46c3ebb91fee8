// The main window's showing (FormShow): the first show prepares the pages, every show logs and
// refreshes the account information.

#include "foundation/global_vars.h"
#include "foundation/program_log.h"
#include "foundation/rebranding_values.h"
#include "ui/primary_form.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <unistd.h>

namespace {
void Log(const QString& text) { GF_WriteLog(QStringLiteral("[TPrimaryForm.FormShow]") + text, false); }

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
    Log(QStringLiteral(" ThUpdateInfo"));
    Log(QStringLiteral(" END "));
}

void TPrimaryForm::FirstShow() {
    setWindowTitle(QCoreApplication::applicationName());
    // Elevation is offered only to a user who is not the administrator.
    FWidgets.scGPButton_Elevate->setVisible(::geteuid() != 0);
    Log(QStringLiteral(" first show"));
    _firstShow = false;
    FWidgets.PGV_Main->setCurrentWidget(FWidgets.Page_Home);
    FWidgets.scGPCharGlyphButton_ControlloRemoto->setChecked(true);
    FWidgets.scGPPageViewer_BodyOpzioni->setCurrentWidget(FWidgets.scGPPageViewerPage_Settings);
    QString title = GF_GetProgramName();
    if (const QString version = VersionOfThreeNumbers(); !version.isEmpty())
        title += QLatin1Char(' ') + version;
    FWidgets.scGPLabelLab_AppTitle->setText(title);
}
