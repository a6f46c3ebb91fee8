// The list, its columns, the rebuild from a listing, sorting and the user's requests.
#include "ui/filelist/zrtc_files_explorer.h"

#include "foundation/exception_text.h"
#include "foundation/session_desktop_tests.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QThread>
#include <algorithm>

namespace {

constexpr int kNameWidth = 220, kTypeWidth = 120, kSizeWidth = 120, kModifiedWidth = 170;
// Items added between two turns of the event loop while a large folder fills.
constexpr int kItemsPerTurn = 256;
// Listing lines read between two turns.
constexpr qsizetype kLinesPerTurn = 4096;

}  // namespace

class TFileListItem final : public QTreeWidgetItem {
public:
    explicit TFileListItem(TFileListRow Value) : QTreeWidgetItem(UserType), Row(std::move(Value)) {
        setText(0, Row.Caption);
        for (int sub = 0; sub < 4; ++sub)
            setText(sub + 1, Row.SubItems[sub]);
        setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
        if (Row.Kind == TFileRowKind::File || Row.Kind == TFileRowKind::Folder)
            setFlags(flags() | Qt::ItemIsEditable);
    }
    TFileListRow Row;
};

TZRTCFilesExplorer::TZRTCFilesExplorer(QWidget* Parent) : QTreeWidget(Parent), FVersion(GetOwnFileVersion()) {
    setObjectName(QStringLiteral("ZRTCFilesExplorer"));
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);  // the list sorts itself by its own rule
    CreateColumns();
    header()->setSectionsClickable(true);
    connect(header(), &QHeaderView::sectionClicked, this, &TZRTCFilesExplorer::ColumnClick);
}

TZRTCFilesExplorer::~TZRTCFilesExplorer() = default;

const TFileListRow* TZRTCFilesExplorer::RowOf(const QTreeWidgetItem* Item) {
    // Every item of the list is one of ours (the type marks it; no cast per comparison).
    return Item && Item->type() == QTreeWidgetItem::UserType ? &static_cast<const TFileListItem*>(Item)->Row : nullptr;
}

void TZRTCFilesExplorer::CreateColumns() {
    if (columnCount() == 5)
        return;
    setColumnCount(5);
    setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Type"), QStringLiteral("Size"), QStringLiteral("Modified"),
                     QStringLiteral("Attr")});
    setColumnWidth(0, kNameWidth);
    setColumnWidth(1, kTypeWidth);
    setColumnWidth(2, kSizeWidth);
    setColumnWidth(3, kModifiedWidth);
    setColumnHidden(4, true);
    headerItem()->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    headerItem()->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
}

// --- Listings ----------------------------------------------------------------------------------

void TZRTCFilesExplorer::UpdateFileList(const QString& Folder, const QStringList& FData) {
    try {
        FListing = TListing{Folder, FData};
        WriteLog(QStringLiteral("[UpdateFileList] ") + Folder + QStringLiteral(": elements ") +
                 QString::number(FData.size()));
        FMainThread.Post([this] { RefreshColumns(); });
    } catch (...) {
        WriteLog(QStringLiteral("[UpdateFileList] EX ") + CurrentExceptionText(), true);
    }
}

void TZRTCFilesExplorer::RefreshColumns() {
    if (QThread::currentThread() != thread()) {
        FMainThread.Post([this] { RefreshColumns(); });
        return;
    }
    const TListing listing = FListing;
    FDirectory = listing.Directory;
    const uint64_t generation = ++FRefreshGeneration;
    CreateColumns();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    setUpdatesEnabled(false);
    FDirectorySize = 0;
    clear();
    const bool folder = !FDirectory.isEmpty();
    headerItem()->setText(2, folder ? QStringLiteral("Size") : QStringLiteral("Capacity"));
    headerItem()->setText(3, folder ? QStringLiteral("Modified") : QStringLiteral("Free Space"));
    WriteLog(folder ? QStringLiteral("[RefreshColumns] AddFiles") : QStringLiteral("[RefreshColumns] AddDrives"));
    std::optional<TListingRows> rows = folder ? FolderRowsInTurns(listing.Lines, generation)
                                              : std::optional<TListingRows>(RowsOfDriveListing(listing.Lines));
    if (rows) {
        if (!rows->Error.isEmpty())
            WriteLog((folder ? QStringLiteral("[AddFiles] Err To add file:") : QStringLiteral("[AddDrives] Ex:")) +
                         rows->Error,
                     true);
        FDirectorySize = rows->DirectorySize;
        // The name column, ascending: what a click on column 0 after a descending order gives.
        FOrder.SortDirection = TZRTCSortDirection::sdDescending;
        ColumnClick(0);
        AddRows(std::move(rows->Rows), generation);
    }
    setUpdatesEnabled(true);
    QApplication::restoreOverrideCursor();
}

bool TZRTCFilesExplorer::TurnEventLoop(uint64_t Generation) {
    setUpdatesEnabled(true);
    QApplication::processEvents();
    if (Generation != FRefreshGeneration)
        return false;
    setUpdatesEnabled(false);
    return true;
}

// A large folder is read a few thousand lines at a time, the event loop turning in between; a
// newer listing arriving meanwhile ends this walk (nothing then: its own rebuild took over).
std::optional<TListingRows> TZRTCFilesExplorer::FolderRowsInTurns(const QStringList& Lines, uint64_t Generation) {
    const QString base = WithSeparator(FDirectory, _KindDevice);
    TListingRows rows;
    rows.Rows.reserve(size_t(Lines.size()) + 1);
    rows.Rows.push_back(ParentRow());
    for (qsizetype from = 0; from < Lines.size(); from += kLinesPerTurn) {
        if (!AppendFolderRows(rows, base, Lines, from, kLinesPerTurn))
            break;
        if (from + kLinesPerTurn < Lines.size() && !TurnEventLoop(Generation))
            return std::nullopt;
    }
    return rows;
}

// The rows are sorted before they become items, and the event loop turns every few hundred items
// so that a large folder keeps the window responsive.
void TZRTCFilesExplorer::AddRows(std::vector<TFileListRow> Rows, uint64_t Generation) {
    FOrder.DrivesShown = FDirectory.isEmpty();
    std::vector<const TFileListRow*> views;
    views.reserve(Rows.size());
    for (const TFileListRow& row : Rows)
        views.push_back(&row);
    const std::vector<size_t> order = SortedOrder(views, FOrder);
    const auto total = int32_t(Rows.size());
    QList<QTreeWidgetItem*> batch;
    for (int32_t i = 0; i < total; ++i) {
        TFileListRow& row = Rows[order[size_t(i)]];
        if (LogWanted(false))
            WriteLog(QStringLiteral("[AddFiles]") + row.SubItems[siFullPath]);
        batch << MakeItem(std::move(row));
        if (FEvents.OnLoadingFolder)
            FEvents.OnLoadingFolder(this, i + 1, total);
        if (batch.size() < kItemsPerTurn && i + 1 < total)
            continue;
        addTopLevelItems(batch);
        batch.clear();
        if (!TurnEventLoop(Generation))
            return;
    }
}

QTreeWidgetItem* TZRTCFilesExplorer::MakeItem(TFileListRow Row) {
    const int image = FIcons.IndexOf(Row.ImageKey);
    auto* item = new TFileListItem(std::move(Row));
    item->setIcon(0, FIcons.Icon(image));
    return item;
}

void TZRTCFilesExplorer::AddFile(const QString& FileName, int64_t FSize, const QString& FileDate, int32_t Attributes) {
    const QString folder = FolderPart(FileName, _KindDevice);
    const QString name = FileName.mid(folder.size());
    if (folder != WithSeparator(FDirectory, _KindDevice) || !findItems(name, Qt::MatchExactly, 0).isEmpty())
        return;
    TFileListRow row = FileRow(folder, name, FSize, FileDate, Attributes);
    if (row.Kind == TFileRowKind::File)
        FDirectorySize += FSize;
    addTopLevelItem(MakeItem(std::move(row)));
}

// --- Sorting -----------------------------------------------------------------------------------

void TZRTCFilesExplorer::SortItems() {
    header()->setSortIndicatorShown(FOrder.SortColumn >= 0);
    if (FOrder.SortColumn < 0)
        return;
    header()->setSortIndicator(FOrder.SortColumn, FOrder.SortDirection == TZRTCSortDirection::sdAscending
                                                      ? Qt::AscendingOrder
                                                      : Qt::DescendingOrder);
    FOrder.DrivesShown = FDirectory.isEmpty();
    const QList<QTreeWidgetItem*> items = invisibleRootItem()->takeChildren();
    std::vector<const TFileListRow*> rows;
    rows.reserve(size_t(items.size()));
    for (const QTreeWidgetItem* item : items)
        rows.push_back(RowOf(item));
    QList<QTreeWidgetItem*> sorted;
    sorted.reserve(items.size());
    for (const size_t index : SortedOrder(rows, FOrder))
        sorted << items[qsizetype(index)];
    addTopLevelItems(sorted);
}

void TZRTCFilesExplorer::ColumnClick(int Column) {
    if (Column == FOrder.SortColumn) {
        FOrder.SortDirection = FOrder.SortDirection == TZRTCSortDirection::sdAscending ? TZRTCSortDirection::sdDescending
                                                                                       : TZRTCSortDirection::sdAscending;
    } else {
        FOrder.SortDirection = TZRTCSortDirection::sdAscending;
        FOrder.SortColumn = Column;
    }
    SortItems();
}

void TZRTCFilesExplorer::SetSortColumn(int32_t Value) {
    FOrder.SortColumn = Value;
    SortItems();
}

void TZRTCFilesExplorer::SetSortDirection(TZRTCSortDirection Value) {
    FOrder.SortDirection = Value;
    SortItems();
}

// --- Navigation --------------------------------------------------------------------------------

void TZRTCFilesExplorer::GetDir(const QString& Dir) {
    const std::shared_ptr<IDesktopControl> control = Control();
    if (!control)
        return;
    control->GetFileList(FIdHost, Dir);
    if (FEvents.OnDirectoryChange)
        FEvents.OnDirectoryChange(this, Dir);
}

void TZRTCFilesExplorer::VezLevelUp() {
    const QString folder = LevelUp(FDirectory, _KindDevice);
    WriteLog(QStringLiteral("[VezLevelUp]") + FIdHost + QStringLiteral(":Dir - ") + FDirectory + QStringLiteral(" NewDir ") +
             folder);
    FDirectory = folder;
    GetDir(folder);
}

void TZRTCFilesExplorer::mouseDoubleClickEvent(QMouseEvent* Event) {
    QTreeWidget::mouseDoubleClickEvent(Event);
    DoubleClicked();
}

void TZRTCFilesExplorer::DoubleClicked() {
    WriteLog(QStringLiteral("[DblClick]"));
    const QList<QTreeWidgetItem*> selected = selectedItems();
    const TFileListRow* row = selected.isEmpty() ? nullptr : RowOf(selected.first());
    if (!row) {
        WriteLog(QStringLiteral("[DblClick]:Not Selected"));
        return;
    }
    if (row->Kind == TFileRowKind::File) {
        if (FEvents.OnFileOpen)
            FEvents.OnFileOpen(this, row->SubItems[siFullPath]);
        return;
    }
    if (row->Kind == TFileRowKind::Parent) {
        WriteLog(QStringLiteral("[DblClick]:VezLevelUp"));
        VezLevelUp();
        return;
    }
    const QString path = WithSeparator(row->SubItems[siFullPath], _KindDevice);
    WriteLog((_KindDevice == TCKindDevice::MAC ? QStringLiteral("[DblClick] MAC ") : QStringLiteral("[DblClick] PC ")) +
             FIdHost + QStringLiteral(":NewDir - ") + path + QLatin1Char(' '));
    FDirectory = path;
    GetDir(path);
}

void TZRTCFilesExplorer::SetDevice(const QString& Value) {
    FDevice = Value;
    if (Value == QLatin1String("MAC"))
        _KindDevice = TCKindDevice::MAC;
}

