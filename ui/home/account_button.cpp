#include "ui/home/account_button.h"

#include "foundation/global_vars.h"
#include "foundation/operator_logged_in.h"
#include "foundation/program_log.h"
#include "ui/home/home_page_widgets.h"
#include "ui/primary_form_widgets.h"
#include "ui/kit/toggle_switch.h"
#include "ui/settings/settings_pages.h"

#include <QAbstractButton>
#include <QCursor>
#include <QMenu>
#include <QStackedWidget>
#include <QToolButton>

AccountButton::AccountButton(AccountButtonParts Parts, QObject* Parent) : QObject(Parent), P(std::move(Parts)) {
    FMenu = new QMenu(P.main->scGPCharGlyphButton_Anonymous);
    FMenu->setObjectName(QStringLiteral("PopupMenu_AccountAction"));
    FSignOut = FMenu->addAction(QStringLiteral("Sign out"));
    FSignOut->setObjectName(QStringLiteral("SignOut_Menu"));
    P.main->scGPCharGlyphButton_Anonymous->setToolTip(QStringLiteral("Home screen"));
    connect(P.main->scGPCharGlyphButton_Anonymous, &QToolButton::clicked, this, [this] { scGPCharGlyphButton_AnonymousClick(); });
    connect(FSignOut, &QAction::triggered, this, [this] { SignOut_MenuClick(); });
}

bool AccountButton::LoggedIn() const {
    if (FHooks.operatorLoggedIn)
        return FHooks.operatorLoggedIn();
    return GF_OperatorLoggedIn();
}

// The option buttons are exclusive: releasing this one means pressing the one of the page shown.
void AccountButton::scGPCharGlyphButton_AnonymousClick() {
    if (LoggedIn()) {
        if (P.main->PGV_Main->currentWidget() == P.main->Page_Home)
            P.main->scGPCharGlyphButton_ControlloRemoto->setChecked(true);
        FMenu->popup(QCursor::pos());
        return;
    }
    if (FHooks.rememberPageForLogin)
        FHooks.rememberPageForLogin(P.main->Page_Home);
    P.settings->checkPendingSettings(P.main->Page_Home, P.home->scGPPageViewerPage_Login, P.home->scGPPageViewerPage_ZandrexProducts);
}

// A write that fails (no database) is logged; the menu's handler lets nothing through.
void AccountButton::SignOut_MenuClick() {
    try {
        const SettingsWidgets& settings = P.settings->widgets();
        if (settings.masterAccountPanel.toggle)
            settings.masterAccountPanel.toggle->setChecked(false);
        P.settings->saveFlow().SalvaOpzioni();
        P.settings->saveFlow().LoadCustomProgramSettings();
        P.updateLogin();
        P.settings->SetAllSettingsFields(QStringLiteral("SignOut_MenuClick"));
    } catch (const std::exception& error) {
        GF_WriteLog(QStringLiteral("[TPrimaryForm.SignOut_MenuClick] EX ") + QString::fromUtf8(error.what()), true);
    }
    P.main->scGPCharGlyphButton_ControlloRemoto->setChecked(true);
    if (P.main->PGV_Main->currentWidget() == P.main->Page_Home &&
        P.home->scGPPageViewer_Anonymous_Login->currentWidget() == P.home->scGPPageViewerPage_Login)
        P.main->scGPCharGlyphButton_Anonymous->setChecked(true);
}
