#include "ui/addressbook/address_book_list_views.h"

#include "foundation/date_time_utils.h"
#include "foundation/exception_text.h"
#include "foundation/global_vars.h"
#include "foundation/language_lookup.h"
#include "foundation/program_log.h"
#include "foundation/string_utils.h"
#include "ui/addressbook/address_book.h"
#include "ui/addressbook/address_book_frames.h"
#include "ui/addressbook/wake_on_lan_choice.h"
#include "ui/kit/circled_progress_bar.h"
#include "ui/list_row_images.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTreeWidget>

namespace {

constexpr int kComputerColumns = 13;
const char* const kComputerHeaders[] = {"ID",      "Computer name", "Description", "Organization",   "Operating system",
                                        "Version", "Public ip",     "Private ip",  "Last connection"};

QString Sub(const QTreeWidgetItem& Row, int SubItem) { return Row.text(SubItem + 1); }

// The colours of a computer row: grey for one that cannot be reached (offline or the own one), the
// selection in orange with white text, and image 17 for a selected unattended computer.
class ComputerRowDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* Option, const QModelIndex& Index) const override {
        QStyledItemDelegate::initStyleOption(Option, Index);
        const QModelIndex row0 = Index.siblingAtColumn(0);
        const bool online = Index.siblingAtColumn(10).data().toString() == QLatin1String("1");
        const bool service = Index.siblingAtColumn(9).data().toString() == QLatin1String("1");
        const bool own = RemoveBlanks(row0.data().toString()) == GV_IDRemote.get();
        Option->palette.setColor(QPalette::Text, online && !own ? QApplication::palette().color(QPalette::WindowText)
                                                                : QColor(AddressBookListViews::kOfflineText));
        Option->palette.setColor(QPalette::Highlight, QColor(kAddressBookSelection));
        Option->palette.setColor(QPalette::HighlightedText, Qt::white);
        if (Index.column() == 0 && (Option->state & QStyle::State_Selected) && service)
            Option->icon = ListRowImage(17);
    }
};

class GroupRowDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* Option, const QModelIndex& Index) const override {
        QStyledItemDelegate::initStyleOption(Option, Index);
        Option->palette.setColor(QPalette::Highlight, QColor(kAddressBookSelection));
        Option->palette.setColor(QPalette::HighlightedText, Qt::white);
    }
};

// "yyyy-mm-dd hh:nn:ss" read by positions; empty for 10 characters or fewer.
QString LastConnectionCell(const QString& LastConn) {
    const QString text = LastConn.trimmed();
    if (text.size() <= 10)
        return {};
    const QDateTime read = QDateTime::fromString(text.left(10) + QLatin1Char(' ') + text.mid(11, 8),
                                                 QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return DateTimeToLocaleString(read.isValid() ? QDateTimeToDateTime(read) : TDateTime(0));
}

}  // namespace

AddressBookListViews::AddressBookListViews(AddressBook& Book, MainFormHandle<IAddressBookRole> Window)
    : Book(Book), Window(std::move(Window)) {
    const AddressBookPageWidgets& w = Book.widgets();
    QTreeWidget* groups = w.scListView_Groups;
    groups->setColumnCount(2);
    groups->setHeaderHidden(true);
    groups->setItemDelegate(new GroupRowDelegate(groups));
    groups->setSortingEnabled(true);
    groups->sortByColumn(0, Qt::AscendingOrder);
    QTreeWidget* computers = w.scListView_Computers;
    computers->setColumnCount(kComputerColumns);
    computers->setItemDelegate(new ComputerRowDelegate(computers));
    computers->setSelectionBehavior(QAbstractItemView::SelectRows);
    computers->setEditTriggers(QAbstractItemView::NoEditTriggers);
    computers->setSortingEnabled(true);
    computers->sortByColumn(0, Qt::AscendingOrder);
    computers->setContextMenuPolicy(Qt::CustomContextMenu);
    const int widths[] = {115, 130, 150, 150, 150, 80, 100, 100, 150};
    for (int c = 0; c < 9; ++c)
        computers->setColumnWidth(c, widths[c]);
    for (int c = 9; c < kComputerColumns; ++c)
        computers->setColumnHidden(c, true);
    FMenu = new QMenu(computers);
    FMenu->setObjectName(QStringLiteral("PopupMenu_AddressBookList"));
    FConnect = FMenu->addAction(LF_TradStr(QStringLiteral("Connect")));
    FConnect->setObjectName(QStringLiteral("ConnectAddBook"));
    FWakeOnLan = FMenu->addAction(LF_TradStr(QStringLiteral("Wake on lan")));
    FWakeOnLan->setObjectName(QStringLiteral("WakeOnLanAddBook"));
    QObject::connect(FConnect, &QAction::triggered, computers, [this] {
        if (QTreeWidgetItem* row = this->Book.widgets().scListView_Computers->currentItem()) {
            const QString id = Sub(*row, 10);
            this->Window.with([&id](IAddressBookRole& window) { window.ConnectToAddressBookComputer(id); });
        }
    });
    QObject::connect(FWakeOnLan, &QAction::triggered, computers, [this] { WakeOnLanAddBookClick(); });
    QObject::connect(computers, &QWidget::customContextMenuRequested, computers, [this](const QPoint& At) {
        if (PopupMenu_AddressBookListPopup())
            FMenu->popup(this->Book.widgets().scListView_Computers->viewport()->mapToGlobal(At));
    });
    QObject::connect(computers, &QTreeWidget::itemDoubleClicked, computers, [this] { scListView_ComputersDblClick(); });
    QObject::connect(groups, &QTreeWidget::itemSelectionChanged, groups, [this] {
        const QList<QTreeWidgetItem*> selected = this->Book.widgets().scListView_Groups->selectedItems();
        if (!selected.isEmpty())
            scListView_GroupsSelectItem(selected.first());
    });
    FormatListHeader();
}

void AddressBookListViews::FormatListHeader() {
    try {
        const AddressBookPageWidgets& w = Book.widgets();
        QStringList captions;
        for (const char* header : kComputerHeaders)
            captions << LF_TradStr(QLatin1String(header));
        for (int c = 9; c < kComputerColumns; ++c)
            captions << QString();
        w.scListView_Computers->setHeaderLabels(captions);
        const int width = std::max(0, w.scListView_Groups->width() - 18);
        w.scListView_Groups->setColumnWidth(0, width);
        w.scListView_Groups->setColumnHidden(1, true);
    } catch (...) {
        GF_WriteLog(QStringLiteral("[TPrimaryForm.FormatListHeader] EX ") + CurrentExceptionText(), true);
    }
}

void AddressBookListViews::PopulateListViewGroups() {
    const AddressBookPageWidgets& w = Book.widgets();
    QTreeWidget* list = w.scListView_Groups;
    list->setUpdatesEnabled(false);
    {
        const QSignalBlocker quiet(list);
        list->clear();
    }
    w.scListView_Computers->clear();
    QTreeWidgetItem* selected = nullptr;
    for (const TGroup2_0& group : Book.FilteredGruppi2_0) {
        auto* row = new QTreeWidgetItem(list);
        row->setText(0, group.name_group + QStringLiteral(" (") + QString::number(group.num_computers) + QLatin1Char(')'));
        row->setText(1, group.id_group);
        row->setData(0, kImageRole, 0);
        if (group.id_group == Book._lastGroupselected || Book.FilteredGruppi2_0.size() == 1)
            selected = row;
    }
    list->setUpdatesEnabled(true);
    if (selected) {
        list->setCurrentItem(selected);
        selected->setSelected(true);
        list->scrollToItem(selected, QAbstractItemView::PositionAtCenter);
    }
}

void AddressBookListViews::scListView_GroupsSelectItem(QTreeWidgetItem* Row) {
    const AddressBookPageWidgets& w = Book.widgets();
    const QString idGroup = Row->text(1);
    Book._lastGroupselected = idGroup;
    w.scListView_Computers->clear();
    w.scGPPanel_SearchBoxComputerPB->show();
    w.scGPCircledProgressBar_SearchBoxComputerPB->show();
    w.scGPCircledProgressBar_SearchBoxComputerPB->SetRange(0, 100);
    w.scGPCircledProgressBar_SearchBoxComputerPB->SetValue(0);
    if (!idGroup.isEmpty()) {
        if (Book.searchActive()) {
            PopulateListViewComputers(idGroup);
        } else {
            Book.PopulateComputerList2_0(idGroup);
            PopulateListViewComputers(QString());
        }
    }
    w.scListView_Computers->show();
    w.scGPCircledProgressBar_SearchBoxComputerPB->SetValue(std::numeric_limits<int>::max());
    w.scGPCircledProgressBar_SearchBoxComputerPB->hide();
    w.scGPPanel_SearchBoxComputerPB->hide();
}

void AddressBookListViews::PopulateListViewComputers(const QString& IdGroup) {
    const AddressBookPageWidgets& w = Book.widgets();
    QTreeWidget* list = w.scListView_Computers;
    list->setUpdatesEnabled(false);
    list->setSortingEnabled(false);
    list->clear();
    for (const TComputer2_0& computer : Book.FilteredComputer2_0) {
        if (!IdGroup.isEmpty() && computer.id_group != IdGroup)
            continue;
        w.scGPCircledProgressBar_SearchBoxComputerPB->SetValue(w.scGPCircledProgressBar_SearchBoxComputerPB->Value() + 1);
        auto* row = new QTreeWidgetItem(list);
        const QString texts[] = {FormatIDRemote(computer.id_remote), computer.name, computer.description,
                                 computer.organization_name, computer.os_version_full, computer.version_remote,
                                 computer.ipaddress_public, computer.ipaddress_lan, LastConnectionCell(computer.last_conn),
                                 QString::number(computer.service_remote), QString::number(computer.is_host_connected),
                                 computer.id_computer, QString::number(computer.is_protected)};
        for (int c = 0; c < kComputerColumns; ++c)
            row->setText(c, texts[c]);
        row->setData(0, kMacAddressesRole, computer.mac_address);
        int image = computer.is_host_connected == 1 ? 14 : 18;
        if (computer.service_remote == 1)
            image = computer.is_host_connected == 1 ? 15 : 16;
        row->setData(0, kImageRole, image);
        row->setIcon(0, ListRowImage(image));
        if (computer.is_protected == 1) {
            row->setData(1, kImageRole, 12);
            row->setIcon(1, ListRowImage(12));
        }
        row->setToolTip(0, ComputerRowTip(*row));
        row->setToolTip(1, row->toolTip(0));
    }
    list->setSortingEnabled(true);
    list->setUpdatesEnabled(true);
}

bool AddressBookListViews::IsOwnRow(const QTreeWidgetItem& Row) { return RemoveBlanks(Row.text(0)) == GV_IDRemote.get(); }

QString AddressBookListViews::ComputerRowTip(const QTreeWidgetItem& Row) {
    QString state;
    if (IsOwnRow(Row))
        state = QStringLiteral("is you");
    else if (Sub(Row, 9) != QLatin1String("1"))
        state = QStringLiteral("not connected");
    else
        state = Sub(Row, 8) == QLatin1String("1") ? QStringLiteral("connected in unattended mode") : QStringLiteral("connected");
    return Row.text(0) + QStringLiteral(" (") + Sub(Row, 0) + QStringLiteral(") ") + LF_TradStr(state);
}

void AddressBookListViews::scListView_ComputersDblClick() {
    try {
        QTreeWidgetItem* row = Book.widgets().scListView_Computers->currentItem();
        if (!row || !row->isSelected() || IsOwnRow(*row))
            return;
        const QString id = Sub(*row, 10);
        Window.with([&id](IAddressBookRole& window) { window.ConnectToAddressBookComputer(id); });
    } catch (...) {
        if (GV_DebugMode)
            GF_WriteLog(QStringLiteral("[TPrimaryForm.scListView_ComputersDblClick] EX ") + CurrentExceptionText(), false);
    }
}

bool AddressBookListViews::PopupMenu_AddressBookListPopup() {
    QTreeWidgetItem* row = Book.widgets().scListView_Computers->currentItem();
    if (!row || !row->isSelected())
        return false;
    const bool online = Sub(*row, 9) == QLatin1String("1");
    FConnect->setEnabled(online);
    FWakeOnLan->setEnabled(!online && !row->data(0, kMacAddressesRole).toString().isEmpty());
    return true;
}

// The selected row: sub-item 5 its public address, 6 its local address, the caption its identifier.
void AddressBookListViews::WakeOnLanAddBookClick() {
    try {
        QTreeWidgetItem* row = Book.widgets().scListView_Computers->currentItem();
        if (!row)
            return;
        const WakeOnLanTarget target{Sub(*row, 5), Sub(*row, 6), row->text(0), row->data(0, kMacAddressesRole).toString()};
        Window.with([&](IAddressBookRole& window) { WakeOnLanHereOrThroughItsNetwork(window, FWakeOnLan, target); });
    } catch (const std::exception& error) {
        GF_WriteLog(QStringLiteral("[TPrimaryForm.WakeOnLanAddBookClick] error ") + QString::fromUtf8(error.what()), false);
    }
}
