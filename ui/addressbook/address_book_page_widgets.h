#pragma once
// The address-book page (Page_Rubrica) under the names the rest of the program uses: the top row
// (search box, Refresh, the card/list switch with its two buttons), the group column (card box,
// list view and their busy circle), the computer panel (card box, list view and their busy circle)
// and the details panel. Cards and rows are added by the views; a card box's cards are the
// children of its content widget (cards(...)).
//
// Threads: main thread.

#include <QList>

class CircledProgressBar;
class QAction;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
class QTreeWidget;
class QVBoxLayout;
class QWidget;
class ToggleSwitch;

struct AddressBookPageWidgets {
    // Top row.
    QLineEdit* SearchBox_Computers = nullptr;  // prompt "Groups or computers"
    QAction* SearchBox_ComputersSearch = nullptr;  // the search button inside the box
    QToolButton* scGPCharGlyphButton_RefreshAddressBook = nullptr;
    ToggleSwitch* scGPToggleSwitch_ListOrCard = nullptr;  // on: card view
    QPushButton* scGPButton_List = nullptr;
    QPushButton* scGPButton_Card = nullptr;

    // Groups.
    QWidget* scGPPanel_Groups = nullptr;
    QScrollArea* scScrollBox_Groups = nullptr;
    QTreeWidget* scListView_Groups = nullptr;
    QWidget* scGPPanel_SearchBoxGroupPB = nullptr;
    CircledProgressBar* scGPCircledProgressBar_SearchBoxGroupPB = nullptr;

    // Computers: the computer list and the details panel side by side in a panel of their own,
    // whose width the details decide (ToggleComputerDetailsPanel).
    QWidget* scGPPanel_ComputersAndDetails = nullptr;
    QWidget* scGPPanel_ListComputers = nullptr;
    QScrollArea* scScrollBox_ComputerLIst = nullptr;
    QTreeWidget* scListView_Computers = nullptr;
    QWidget* scGPPanel_SearchBoxComputerPB = nullptr;
    CircledProgressBar* scGPCircledProgressBar_SearchBoxComputerPB = nullptr;
    QWidget* scGPPanel_ComputerDetail = nullptr;

    static AddressBookPageWidgets build(QWidget* Page);
    // The content widget of a card box, whose children are its cards and labels.
    static QWidget* content(QScrollArea* Box);
    // The controls a load disables while it runs.
    QList<QWidget*> loadControls() const;
};
