// The main page viewer's page change (PGV_MainChangePage).

#include "foundation/db_user.h"
#include "foundation/global_vars.h"
#include "ui/addressbook/address_book.h"
#include "ui/addressbook/home_book_lists.h"
#include "ui/history/connection_history.h"
#include "ui/kit/toggle_switch.h"
#include "ui/primary_form.h"

#include <QStackedWidget>
#include <QToolButton>

void TPrimaryForm::PGV_MainChangePage() {
    PrimaryFormWidgets& w = FWidgets;
    QWidget* page = w.PGV_Main->currentWidget();
    ToggleComputerDetailsPanel(QStringLiteral("scrollbody"));
    if (_modified && !_donotcheckagain && _prevPagePGV_MainChangePage == w.Page_Opzioni &&
        !Ask(QStringLiteral("Settings not saved"), QStringLiteral("Changes you made may not be saved. Continue anyway ?"))) {
        _donotcheckagain = true;
        // The return raises this handler again; the answer given stops it from asking twice.
        w.PGV_Main->setCurrentWidget(w.Page_Opzioni);
        return;
    }
    if (page == w.Page_Cronologia) {
        FHistory->EnterPage();
    } else if (page == w.Page_Home) {
        if (!GV_bIsRebranded.load())
            FHomeBookLists->PopulateSearchBoxLastConnHosts();
        w.scGPCharGlyphButton_ControlloRemoto->setChecked(true);
    } else if (page == w.Page_Rubrica && !FAddressBook->firstLoaded()) {
        // The stored view: a switch that changes loads through its own handler.
        ToggleSwitch* view = FAddressBook->widgets().scGPToggleSwitch_ListOrCard;
        TDBUser* user = GV_UserDB.load();
        const bool card = user && user->GetConfigValueN(QStringLiteral("Listype")) == 1;
        if (view->isChecked() != card) {
            view->setChecked(card);
        } else {
            w.scGPCharGlyphButton_AddressBook->setChecked(true);
            FAddressBook->LoadOnFirstEntry();
        }
    }
    _prevPagePGV_MainChangePage = page;
}
