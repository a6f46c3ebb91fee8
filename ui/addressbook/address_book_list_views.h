#pragma once
// The list view of the address book: the group list (one row per group, "name (N)", the id in a
// hidden column, kept sorted) and the computer list (thirteen columns, the hidden ones with empty
// captions; the MAC addresses kept on the row), their row images, colours and tool tips, the
// double click that connects, the computer list's menu and the header texts.
//
// Row images by index: 14 online, 15 unattended online, 16 unattended offline, 17 unattended and
// selected, 18 offline; 12 on the name column of a password-protected computer.
//
// Threads: main thread.

#include "mainform/address_book_role.h"
#include "mainform/main_form_lifetime.h"

#include <QColor>
#include <QString>

class AddressBook;
class QAction;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

class AddressBookListViews {
public:
    // The image index of a row (column 0) and of the name column; the MAC addresses of a row.
    static constexpr int kImageRole = 0x0101;
    static constexpr int kMacAddressesRole = 0x0102;
    static constexpr QRgb kOfflineText = 0x808080;

    AddressBookListViews(AddressBook& Book, MainFormHandle<IAddressBookRole> Window);

    void PopulateListViewGroups();
    void scListView_GroupsSelectItem(QTreeWidgetItem* Row);
    void PopulateListViewComputers(const QString& IdGroup);
    void scListView_ComputersDblClick();
    // "Wake on lan" on the selected row: here, or through installations of the row's network.
    void WakeOnLanAddBookClick();
    // The translated captions of the computer list and the group list's two columns.
    void FormatListHeader();
    // The tool tip of a computer row.
    static QString ComputerRowTip(const QTreeWidgetItem& Row);
    static bool IsOwnRow(const QTreeWidgetItem& Row);
    // The menu's items enabled for the selected row; false when no row is selected (no menu).
    bool PopupMenu_AddressBookListPopup();
    QMenu* PopupMenu_AddressBookList() const { return FMenu; }

private:
    AddressBook& Book;
    MainFormHandle<IAddressBookRole> Window;
    QMenu* FMenu = nullptr;
    QAction* FConnect = nullptr;
    QAction* FWakeOnLan = nullptr;
};
