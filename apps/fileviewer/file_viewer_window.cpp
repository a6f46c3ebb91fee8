#include "apps/fileviewer/file_viewer_window.h"

#include "apps/fileviewer/transfer_table.h"
#include "foundation/language_lookup.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The progress column as a bar with its percentage.
class ProgressDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionProgressBar bar;
        bar.rect = option.rect.adjusted(2, 2, -2, -2);
        bar.minimum = 0;
        bar.maximum = 100;
        bar.progress = index.data().toInt();
        bar.text = QStringLiteral("%1 %").arg(bar.progress);
        bar.textVisible = true;
        bar.state = option.state | QStyle::State_Horizontal;
        QApplication::style()->drawControl(QStyle::CE_ProgressBar, &bar, painter);
    }
};

}  // namespace

FileViewerWindow::FileViewerWindow(TransferTable& transfers, FileViewerWindowActions actions)
    : FTransfers(transfers),
      FActions(std::move(actions)),
      FTable(new QTableView(this)),
      FCancel(new QPushButton(this)),
      FOpenFolder(new QPushButton(this)) {
    setObjectName(QStringLiteral("FileTransferViewer"));
    FTable->setObjectName(QStringLiteral("TransferTable"));
    FCancel->setObjectName(QStringLiteral("CancelButton"));
    FOpenFolder->setObjectName(QStringLiteral("OpenFolderButton"));
    FTable->setModel(&FTransfers);
    FTable->setItemDelegateForColumn(TransferTable::ProgressColumn, new ProgressDelegate(FTable));
    FTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    FTable->setSelectionMode(QAbstractItemView::SingleSelection);
    FTable->verticalHeader()->hide();
    FTable->horizontalHeader()->setSectionResizeMode(TransferTable::NameColumn, QHeaderView::Stretch);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(FOpenFolder);
    buttons->addWidget(FCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FTable);
    layout->addLayout(buttons);
    resize(720, 360);

    connect(FCancel, &QPushButton::clicked, this, [this] {
        if (const int row = currentRow(); row >= 0 && FActions.cancel)
            FActions.cancel(row);
    });
    connect(FOpenFolder, &QPushButton::clicked, this, [this] {
        if (const int row = currentRow(); row >= 0 && FActions.openFolder)
            FActions.openFolder(row);
    });
    connect(FTable->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { updateButtons(); });
    connect(&FTransfers, &QAbstractItemModel::dataChanged, this, [this] { updateButtons(); });
    connect(&FTransfers, &QAbstractItemModel::rowsRemoved, this, [this] { updateButtons(); });
    retranslate();
    updateButtons();
}

void FileViewerWindow::showInFront() {
    show();
    raise();
    activateWindow();
}

void FileViewerWindow::showQuietly() {
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    show();
    setAttribute(Qt::WA_ShowWithoutActivating, false);
}

void FileViewerWindow::retranslate() {
    setWindowTitle(LF_TradStr(QStringLiteral("File transfers")));
    FCancel->setText(LF_TradStr(QStringLiteral("Cancel")));
    FOpenFolder->setText(LF_TradStr(QStringLiteral("Open folder")));
}

int FileViewerWindow::currentRow() const {
    const QModelIndex current = FTable->selectionModel()->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void FileViewerWindow::updateButtons() {
    const int row = currentRow();
    FCancel->setEnabled(row >= 0 && FTransfers.running(row));
    FOpenFolder->setEnabled(row >= 0 && FTransfers.openable(row));
}
