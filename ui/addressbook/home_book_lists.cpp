#include "ui/addressbook/home_book_lists.h"

#include "foundation/date_time_utils.h"
#include "foundation/db_user.h"
#include "foundation/exception_text.h"
#include "foundation/global_vars.h"
#include "foundation/language_lookup.h"
#include "foundation/program_log.h"
#include "foundation/string_utils.h"
#include "ui/addressbook/address_book_frames.h"
#include "ui/hostsession/last_conn_item.h"
#include "ui/kit/flow_layout.h"
#include "ui/message_functions.h"

#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

void DebugLog(const QString& Text) {
    if (GV_DebugMode)
        GF_WriteLog(Text, false);
}

// A fresh flow panel in `Box`, the old one (with its items) freed first.
QWidget* NewFlowPanel(QScrollArea* Box) {
    delete Box->takeWidget();
    auto* panel = new QWidget;
    new FlowLayout(panel, 0);
    panel->layout()->setContentsMargins(0, 0, 0, 0);
    Box->setWidget(panel);
    return panel;
}

// Runs `Action` on a double click of the object it watches (the item's own class, shared with the
// controllers' list, has no double click).
class DoubleClickAction final : public QObject {
public:
    DoubleClickAction(QObject* Watched, std::function<void()> Action) : QObject(Watched), FAction(std::move(Action)) {
        Watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        if (Event->type() == QEvent::MouseButtonDblClick && FAction)
            FAction();
        return QObject::eventFilter(Watched, Event);
    }

private:
    std::function<void()> FAction;
};

}  // namespace

HomeBookLists::HomeBookLists(HomeBookListsParts Parts) : FParts(std::move(Parts)) {
    QWidget* page = FParts.identityPage;
    scGPPanel_TextShared = new QLabel(LF_TradStr(QStringLiteral("You are in these address books:")), page);
    scGPPanel_TextShared->setObjectName(QStringLiteral("scGPPanel_TextShared"));
    scGPPanel_TextShared->hide();
    scScrollBox_AddressBookRelations = new QScrollArea(page);
    scScrollBox_AddressBookRelations->setObjectName(QStringLiteral("scScrollBox_AddressBookRelations"));
    scScrollBox_AddressBookRelations->setWidgetResizable(true);
    scScrollBox_AddressBookRelations->setFrameShape(QFrame::NoFrame);
    scScrollBox_AddressBookRelations->setMaximumHeight(2 * (TFrameAddressBookRelItem::kHeight + 8) + 4);
    if (auto* column = qobject_cast<QVBoxLayout*>(page->layout())) {
        column->addWidget(scGPPanel_TextShared);
        column->addWidget(scScrollBox_AddressBookRelations);
    }
}

void HomeBookLists::populateScrollBoxAddressBookRelation() {
    if (FParts.windowShown && !FParts.windowShown()) {
        DebugLog(QStringLiteral("[populateScrollBoxAddressBookRelation] Exit "));
        return;
    }
    DebugLog(QStringLiteral("[populateScrollBoxAddressBookRelation] done "));
    scScrollBox_AddressBookRelations->hide();
    QWidget* panel = NewFlowPanel(scScrollBox_AddressBookRelations);
    const QList<CT_inAddresBookEl> books = GV_InAddressBooks.get();
    scGPPanel_TextShared->setVisible(!books.isEmpty());
    for (qsizetype i = 0; i < books.size(); ++i) {
        auto* chip = new TFrameAddressBookRelItem(panel, books[i].id, books[i].Name);
        chip->setObjectName(QStringLiteral("addressbookrel") + QString::number(i));
        chip->setContentsMargins(0, 0, 8, 8);
        chip->OnRemove = [this](TFrameAddressBookRelItem& item) {
            const QString id = item._idLicense;
            const QString name = item._name.toLower();
            const QString title = QStringLiteral("Confirm");
            const QString text = LF_TradStrArgs(QStringLiteral("Remove this computer from the address book of @1 ?"), {name});
            const bool yes = FParts.confirm ? FParts.confirm(title, text)
                                            : MU_AskConfirm(title, QStringLiteral("Remove this computer from the address book of @1 ?"),
                                                            {name}) == 1;
            if (yes && FParts.removeFromBook)
                FParts.removeFromBook(id);
        };
        panel->layout()->addWidget(chip);
    }
    scScrollBox_AddressBookRelations->show();
}

void HomeBookLists::PopulateSearchBoxLastConnHosts() {
    if (FParts.windowShown && !FParts.windowShown())
        return;
    QScrollArea* box = FParts.scScrollBox_LastConnList;
    box->hide();
    DebugLog(QStringLiteral("[TPrimaryForm.populateSearchBoxLastConnHosts] CreateFLoPanelContainer "));
    QWidget* panel = new QWidget;
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    delete box->takeWidget();
    box->setWidget(panel);
    try {
        TDBUser* user = GV_UserDB.load();
        DebugLog(QStringLiteral("[TPrimaryForm.populateSearchBoxLastConnHosts] qry "));
        const std::vector<TDBUser::LastConnectedHost> rows = user ? user->GetLastConnectedHosts(3) : std::vector<TDBUser::LastConnectedHost>{};
        for (size_t i = 0; i < rows.size(); ++i) {
            const TDBUser::LastConnectedHost& row = rows[i];
            QString title = row.Alias.isEmpty() ? row.Host_computername : QLatin1Char('@') + row.Alias;
            if (!row.Host_Companyorganization.isEmpty())
                title += QStringLiteral(" - ") + row.Host_Companyorganization;
            if (!row.Host_computerdescr.isEmpty())
                title += QStringLiteral(" - ") + row.Host_computerdescr;
            DebugLog(QStringLiteral("[TPrimaryForm.populateSearchBoxLastConnHosts] create lastconnitem "));
            const QString grouped = FormatIDRemote(row.Host_id);
            auto* item = new TFormLastConnItem(panel, nullptr, grouped);
            item->setObjectName(QStringLiteral("FR_LastConnItem_") + QString::number(i));
            item->scGPLabel_LastConnDate->setText(grouped + QStringLiteral(" on ") + FormatCompactDateTime(row.last_connection_datetime));
            item->setToolTip(LF_TradStrArgs(QStringLiteral("Double click to connect to @1"), {title + QStringLiteral(" (") + grouped + QLatin1Char(')')}));
            // The item's labels are laid out only when shown: the cut is made at the item's width.
            item->scGPLabel_IdRemote->setText(QFontMetrics(item->scGPLabel_IdRemote->font())
                                                  .elidedText(title, Qt::ElideRight, TFormLastConnItem::kWidth - 60));
            item->OnItemMouseEnter = [](TFormLastConnItem& over) { over.SetColorOver(true); };
            item->OnItemMouseLeave = [](TFormLastConnItem& over) { over.SetColorOver(false); };
            new DoubleClickAction(item, [this, id = row.Host_id] {
                if (FParts.connectTo)
                    FParts.connectTo(id);
            });
            column->addWidget(item);
        }
        column->addStretch();
    } catch (...) {
        DebugLog(QStringLiteral("[TPrimaryForm.populateSearchBoxLastConnHosts] except ") + CurrentExceptionText());
    }
    DebugLog(QStringLiteral("[TPrimaryForm.populateSearchBoxLastConnHosts] Visible true"));
    box->show();
}
