#include "ui/addressbook/address_book_page_widgets.h"

#include "ui/home/named_widget.h"
#include "ui/kit/circled_progress_bar.h"
#include "ui/kit/glyph_button.h"
#include "ui/kit/toggle_switch.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QScrollArea* CardBox(const char* Name, QWidget* Parent) {
    auto* box = MakeNamed<QScrollArea>(Name, Parent);
    box->setWidgetResizable(false);
    box->setFrameShape(QFrame::NoFrame);
    box->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    auto* content = MakeNamed<QWidget>("content", box);
    box->setWidget(content);
    return box;
}

QTreeWidget* ListView(const char* Name, QWidget* Parent) {
    auto* view = MakeNamed<QTreeWidget>(Name, Parent);
    view->setRootIsDecorated(false);
    view->setUniformRowHeights(true);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->hide();
    return view;
}

// A busy circle centred in a panel of its own, hidden until a load shows it.
QWidget* BusyPanel(const char* PanelName, const char* CircleName, CircledProgressBar*& Circle, QWidget* Parent) {
    auto* panel = MakeNamed<QWidget>(PanelName, Parent);
    auto* column = new QVBoxLayout(panel);
    Circle = MakeNamed<CircledProgressBar>(CircleName, panel);
    column->addWidget(Circle, 0, Qt::AlignCenter);
    panel->hide();
    Circle->hide();
    return panel;
}

void BuildTopRow(AddressBookPageWidgets& w, QWidget* Page, QVBoxLayout* Column) {
    auto* row = new QHBoxLayout;
    w.SearchBox_Computers = MakeNamed<QLineEdit>("SearchBox_Computers", Page);
    w.SearchBox_Computers->setPlaceholderText(QStringLiteral("Groups or computers"));
    w.SearchBox_ComputersSearch = GlyphButton::AddToEdit(w.SearchBox_Computers, QChar(0x2315));
    w.scGPCharGlyphButton_RefreshAddressBook = new GlyphButton(QChar(0x21BB), Page);
    w.scGPCharGlyphButton_RefreshAddressBook->setObjectName(QStringLiteral("scGPCharGlyphButton_RefreshAddressBook"));
    w.scGPCharGlyphButton_RefreshAddressBook->setToolTip(QStringLiteral("Refresh"));
    w.scGPButton_List = MakeNamed<QPushButton>("scGPButton_List", Page, QStringLiteral("List view"));
    w.scGPToggleSwitch_ListOrCard = MakeNamed<ToggleSwitch>("scGPToggleSwitch_ListOrCard", Page);
    w.scGPToggleSwitch_ListOrCard->setCheckable(true);
    w.scGPToggleSwitch_ListOrCard->setToolTip(QStringLiteral("Change view"));
    // On: the cards; the list and card buttons beside it say the same in words.
    w.scGPToggleSwitch_ListOrCard->SetCaptionOn(QStringLiteral("Cards"));
    w.scGPToggleSwitch_ListOrCard->SetCaptionOff(QStringLiteral("Cards"));
    w.scGPButton_Card = MakeNamed<QPushButton>("scGPButton_Card", Page, QStringLiteral("Card view"));
    row->addWidget(w.SearchBox_Computers, 1);
    row->addWidget(w.scGPCharGlyphButton_RefreshAddressBook);
    row->addStretch();
    row->addWidget(w.scGPButton_List);
    row->addWidget(w.scGPToggleSwitch_ListOrCard);
    row->addWidget(w.scGPButton_Card);
    Column->addLayout(row);
}

void BuildGroups(AddressBookPageWidgets& w, QWidget* Page, QHBoxLayout* Body) {
    w.scGPPanel_Groups = MakeNamed<QWidget>("scGPPanel_Groups", Page);
    auto* column = new QVBoxLayout(w.scGPPanel_Groups);
    column->setContentsMargins(0, 0, 0, 0);
    w.scScrollBox_Groups = CardBox("scScrollBox_Groups", w.scGPPanel_Groups);
    w.scListView_Groups = ListView("scListView_Groups", w.scGPPanel_Groups);
    w.scGPPanel_SearchBoxGroupPB = BusyPanel("scGPPanel_SearchBoxGroupPB", "scGPCircledProgressBar_SearchBoxGroupPB",
                                             w.scGPCircledProgressBar_SearchBoxGroupPB, w.scGPPanel_Groups);
    for (QWidget* widget : {static_cast<QWidget*>(w.scGPPanel_SearchBoxGroupPB), static_cast<QWidget*>(w.scScrollBox_Groups),
                            static_cast<QWidget*>(w.scListView_Groups)})
        column->addWidget(widget, 1);
    // The groups take what the computers and their details leave: widening the details narrows
    // the groups, never the computers.
    Body->addWidget(w.scGPPanel_Groups, 1);
}

void BuildComputers(AddressBookPageWidgets& w, QWidget* Page, QHBoxLayout* Body) {
    w.scGPPanel_ComputersAndDetails = MakeNamed<QWidget>("scGPPanel_ComputersAndDetails", Page);
    auto* pair = new QHBoxLayout(w.scGPPanel_ComputersAndDetails);
    pair->setContentsMargins(0, 0, 0, 0);
    pair->setSpacing(0);
    w.scGPPanel_ListComputers = MakeNamed<QWidget>("scGPPanel_ListComputers", w.scGPPanel_ComputersAndDetails);
    auto* column = new QVBoxLayout(w.scGPPanel_ListComputers);
    column->setContentsMargins(0, 38, 0, 0);
    w.scScrollBox_ComputerLIst = CardBox("scScrollBox_ComputerLIst", w.scGPPanel_ListComputers);
    w.scListView_Computers = ListView("scListView_Computers", w.scGPPanel_ListComputers);
    w.scGPPanel_SearchBoxComputerPB =
        BusyPanel("scGPPanel_SearchBoxComputerPB", "scGPCircledProgressBar_SearchBoxComputerPB",
                  w.scGPCircledProgressBar_SearchBoxComputerPB, w.scGPPanel_ListComputers);
    for (QWidget* widget : {static_cast<QWidget*>(w.scGPPanel_SearchBoxComputerPB),
                            static_cast<QWidget*>(w.scScrollBox_ComputerLIst), static_cast<QWidget*>(w.scListView_Computers)})
        column->addWidget(widget, 1);
    pair->addWidget(w.scGPPanel_ListComputers, 1);
    // Closed: only its expand strip shows.
    w.scGPPanel_ComputerDetail = MakeNamed<QWidget>("scGPPanel_ComputerDetail", w.scGPPanel_ComputersAndDetails);
    new QVBoxLayout(w.scGPPanel_ComputerDetail);
    pair->addWidget(w.scGPPanel_ComputerDetail);
    Body->addWidget(w.scGPPanel_ComputersAndDetails);
}

}  // namespace

AddressBookPageWidgets AddressBookPageWidgets::build(QWidget* Page) {
    AddressBookPageWidgets w;
    auto* column = new QVBoxLayout(Page);
    BuildTopRow(w, Page, column);
    auto* body = new QHBoxLayout;
    BuildGroups(w, Page, body);
    BuildComputers(w, Page, body);
    column->addLayout(body, 1);
    return w;
}

QWidget* AddressBookPageWidgets::content(QScrollArea* Box) { return Box->widget(); }

QList<QWidget*> AddressBookPageWidgets::loadControls() const {
    return {SearchBox_Computers, scGPCharGlyphButton_RefreshAddressBook, scGPToggleSwitch_ListOrCard, scGPButton_List,
            scGPButton_Card};
}
