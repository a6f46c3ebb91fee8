#include "apps/desktopviewer/viewer_screen_drops.h"

#include "apps/desktopviewer/local_file_drag.h"

#include <QDropEvent>
#include <QWidget>

ViewerScreenDrops::ViewerScreenDrops(QWidget& panel, ViewerScreenDropsParts parts)
    : QObject(&panel), FParts(std::move(parts)) {
    panel.setAcceptDrops(true);
    panel.installEventFilter(this);
}

bool ViewerScreenDrops::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return QObject::eventFilter(watched, event);
    auto* drop = static_cast<QDropEvent*>(event);
    const QStringList files = LocalFilesOfDrag(drop->mimeData());
    const std::optional<QPoint> host = FParts.hostPositionOf ? FParts.hostPositionOf(drop->position()) : std::nullopt;
    if (files.isEmpty() || !host) {
        drop->ignore();
        return true;
    }
    drop->acceptProposedAction();
    if (type == QEvent::Drop) {
        FWaiting = files;
        const uint64_t drop = ++FDrops;
        if (FParts.after)
            FParts.after(kAnswerWaitMs, [this, drop] { Expire(drop); });
        if (FParts.askDropFolder)
            FParts.askDropFolder(*host);
    }
    return true;
}

void ViewerScreenDrops::Expire(uint64_t drop) {
    // A later drop or an answer took the files already.
    if (drop != FDrops || FWaiting.isEmpty())
        return;
    const QStringList files = std::exchange(FWaiting, {});
    if (FParts.unanswered)
        FParts.unanswered(files);
}

void ViewerScreenDrops::DropFolderArrived(const QString& hostFolder) {
    if (FWaiting.isEmpty() || hostFolder.isEmpty())
        return;
    const QStringList files = std::exchange(FWaiting, {});
    if (FParts.transfer)
        FParts.transfer(files, hostFolder);
}
