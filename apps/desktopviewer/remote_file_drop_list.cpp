#include "apps/desktopviewer/remote_file_drop_list.h"

#include "apps/desktopviewer/local_file_drag.h"

#include "foundation/language_lookup.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>

RemoteFileDropList::RemoteFileDropList(QWidget* parent) : TZRTCFilesExplorer(parent) {
    setObjectName(QStringLiteral("RemoteFiles"));
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(true);
    auto* download = new QAction(LF_TradStr(QStringLiteral("Download")), this);
    download->setObjectName(QStringLiteral("MenuDownload"));
    connect(download, &QAction::triggered, this, &RemoteFileDropList::FetchSelected);
    addAction(download);
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

void RemoteFileDropList::UpdateFileList(const QString& Folder, const QStringList& FData) {
    TZRTCFilesExplorer::UpdateFileList(Folder, FData);
    QMetaObject::invokeMethod(
        this,
        [this, Folder, FData] {
            if (FListingArrived)
                FListingArrived(Folder, FData);
        },
        Qt::QueuedConnection);
}

void RemoteFileDropList::FetchSelected() {
    const QStringList entries = SelectedFiles();
    if (!entries.isEmpty() && FFetchWanted)
        FFetchWanted(entries);
}

QString RemoteFileDropList::DropFolderAt(QPoint position) const {
    if (Directory().isEmpty())
        return {};
    QTreeWidgetItem* item = itemAt(position);
    const TFileListRow* row = RowOf(item);
    if (row && row->Kind == TFileRowKind::Folder)
        return GetFileName(item);
    return Directory();
}

bool RemoteFileDropList::Takes(const QDropEvent& event) const {
    return !LocalFilesOfDrag(event.mimeData()).isEmpty() && !DropFolderAt(event.position().toPoint()).isEmpty();
}

void RemoteFileDropList::dragEnterEvent(QDragEnterEvent* event) {
    if (Takes(*event))
        event->acceptProposedAction();
    else
        event->ignore();
}

void RemoteFileDropList::dragMoveEvent(QDragMoveEvent* event) {
    if (Takes(*event))
        event->acceptProposedAction();
    else
        event->ignore();
}

void RemoteFileDropList::dropEvent(QDropEvent* event) {
    const QStringList files = LocalFilesOfDrag(event->mimeData());
    const QString folder = DropFolderAt(event->position().toPoint());
    if (files.isEmpty() || folder.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    if (FFilesDropped)
        FFilesDropped(files, folder);
}
