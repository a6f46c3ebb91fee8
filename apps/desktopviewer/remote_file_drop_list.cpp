#include "apps/desktopviewer/remote_file_drop_list.h"

#include "apps/desktopviewer/local_file_drag.h"

#include <QDragEnterEvent>
#include <QDropEvent>

RemoteFileDropList::RemoteFileDropList(QWidget* parent) : TZRTCFilesExplorer(parent) {
    setObjectName(QStringLiteral("RemoteFiles"));
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(true);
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
