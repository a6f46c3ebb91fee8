// The main page viewer's page change (PGV_MainChangePage).

#include "foundation/global_vars.h"
#include "ui/primary_form.h"

#include <QStackedWidget>
#include <QToolButton>

namespace {
// The address book's first page of cards: the offsets are the number of cards on a page.
constexpr int32_t kFirstGroupOffset = 19;
constexpr int32_t kFirstComputerOffset = 14;
}  // namespace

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
    if (page == w.Page_Cronologia && !_firstLoadedHistory) {
        _updateHistoryConnStatus = true;
        w.scGPCharGlyphButton_OutBoundHistory->setChecked(true);
        _firstLoadedHistory = true;
    } else if (page == w.Page_Home) {
        w.scGPCharGlyphButton_ControlloRemoto->setChecked(true);
    } else if (page == w.Page_Rubrica && !_firstLoadedAddressBook) {
        _groupIndex = 0;
        _computerIndex = 0;
        _groupOffset = kFirstGroupOffset;
        _computerOffset = kFirstComputerOffset;
        _updateLoadAddressBook = false;
        w.scGPCharGlyphButton_AddressBook->setChecked(true);
        StartLoadAddressBook(QString());
        _updateLoadAddressBook = true;
        _firstLoadedAddressBook = true;
    }
    _prevPagePGV_MainChangePage = page;
}
