#pragma once
// The host's file list of the viewer's side panel, which also takes local files dragged onto it:
// dropped on a folder of the host they go into that folder, dropped anywhere else into the folder
// shown. The drive list is no folder: nothing can be dropped there. What to do with the files is
// the owner's (it starts their transfer). Main thread.

#include "ui/filelist/zrtc_files_explorer.h"

#include <functional>

class RemoteFileDropList : public TZRTCFilesExplorer {
    Q_OBJECT
public:
    using FilesDropped = std::function<void(const QStringList& localFiles, const QString& hostFolder)>;

    explicit RemoteFileDropList(QWidget* parent = nullptr);

    void SetOnFilesDropped(FilesDropped handler) { FFilesDropped = std::move(handler); }
    // The host folder a drop at `position` (in the list's viewport) goes into; empty: none.
    QString DropFolderAt(QPoint position) const;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool Takes(const QDropEvent& event) const;

    FilesDropped FFilesDropped;
};
