// The window's account part: the login box's surroundings, the account labels with the update
// button, the admin-area button and the refresh sequence of every show.

#include "ui/primary_form.h"

#include "companions/tray_messages.h"
#include "foundation/global_vars.h"
#include "server/update_login.h"
#include "ui/accounts/rights_check.h"
#include "ui/accounts/saved_accounts.h"
#include "ui/accounts/window_accounts.h"
#include "ui/home/home_page.h"
#include "ui/busy_indicator.h"
#include "ui/settings/settings_pages.h"
#include "ui/settings/settings_widgets.h"
#include "ui/kit/toggle_switch.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QThread>
#include <QToolButton>

void TPrimaryForm::CreateAccounts() {
    const SettingsWidgets& settings = FSettings->widgets();
    WindowAccountsParts parts{
        .window = interfaceHandle<IStatusRole>(),
        .busy =
            [this](bool On) {
                FWidgets.scGPCharGlyphButton_AdminArea->setEnabled(!On);
                On ? ShowThreadBar() : HideThreadBar();
            },
        .accountsCombo = settings.scComboBox_MasterAccounts,
        .useAccountToggle = settings.masterAccountPanel.toggle,
        .saveAllSettings = [button = QPointer<QPushButton>(settings.scGPButton_SaveAllSettings)] {
            if (button)
                button->click();
        },
        .updateLogin =
            [this] {
                UpdateLogin(*this, {.tempCurrentMA = TempCurrentMA(), .userDB = GV_UserDB.load(),
                                    .machineDB = GV_SystemDB.load()});
            },
        .loadRecordingSettings = [this] { FSettings->LoadRecordingSettings(); },
        .returnToPage =
            [this](QWidget* Page) {
                if (Page == FWidgets.Page_Home || Page == FWidgets.Page_Rubrica)
                    FSettings->checkPendingSettings(Page);
            },
        .scGPButton_ManageAccount = settings.scGPButton_ManageAccount,
    };
    AccountLabelWidgets labels{.window = this,
                               .scGPLabel_UtenteConnesso = FWidgets.scGPLabel_UserName,
                               .scGPCharGlyphButton_Anonymous = FWidgets.scGPCharGlyphButton_Anonymous,
                               .scGPButton_DoUpdate = FWidgets.scGPButton_DoUpdate};
    AccountLabelSources sources{.facts = CurrentAccountLabelFacts,
                                .updateButton = CurrentUpdateButtonText,
                                .rightsCheck = [] { ControlSessionToken(); },
                                .trayMenu = [] { GF_SetPipeAppTrayIconMenu(); }};
    FAccounts = std::make_unique<WindowAccounts>(std::move(parts), std::move(labels), std::move(sources));
    FAccounts->JoinHomePage(FHome->accountButton(), *FHome->widgets().scGPPanel_LoginBox);
    // The admin area opens in the browser: the page stays, and so does the pressed button of that page.
    connect(FWidgets.scGPCharGlyphButton_AdminArea, &QToolButton::clicked, this, [this] {
        FAccounts->OpenWebAdminArea();
        PressCurrentPageButton();
    });
}

bool TPrimaryForm::GetUpdateAccountLabels() { return FAccounts && FAccounts->labels().GetUpdateAccountLabels(); }

void TPrimaryForm::TextForLabelsAccount(const QString& caller) {
    if (FAccounts)
        FAccounts->labels().TextForLabelsAccount(caller);
}

void TPrimaryForm::PressCurrentPageButton() {
    QWidget* page = FWidgets.PGV_Main->currentWidget();
    const std::pair<QWidget*, QToolButton*> buttons[] = {
        {FWidgets.Page_Home, FWidgets.scGPCharGlyphButton_ControlloRemoto},
        {FWidgets.Page_Rubrica, FWidgets.scGPCharGlyphButton_AddressBook},
        {FWidgets.Page_Cronologia, FWidgets.scGPCharGlyphButton_OutBoundHistory},
        {FWidgets.Page_Opzioni, FWidgets.scGPCharGlyphButton_Options},
    };
    for (const auto& [shown, button] : buttons)
        if (shown == page)
            button->setChecked(true);
}
