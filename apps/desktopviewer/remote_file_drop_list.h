#pragma once
// The host's file list of the viewer's side panel, which also takes local files dragged onto it:
// dropped on a folder of the host they go into that folder, dropped anywhere else into the folder
// shown. The drive list is no folder: nothing can be dropped there. What to do with the files is
// the owner's (it starts their transfer). Its "Download" entry hands the owner the selected files
// and folders to fetch from the host, and each listing of the host is told to the owner as well.
// Main thread, but for UpdateFileList (any thread).

#include "ui/filelist/zrtc_files_explorer.h"

#include <functional>

class RemoteFileDropList : public TZRTCFilesExplorer {
    Q_OBJECT
public:
    using FilesDropped = std::function<void(const QStringList& localFiles, const QString& hostFolder)>;
    // Entries as SelectedFiles gives them: "path|size" for a file, "." + path for a folder.
    using FetchWanted = std::function<void(const QStringList& hostEntries)>;
    using ListingArrived = std::function<void(const QString& hostFolder, const QStringList& entries)>;

    explicit RemoteFileDropList(QWidget* parent = nullptr);

    void SetOnFilesDropped(FilesDropped handler) { FFilesDropped = std::move(handler); }
    void SetOnFetch(FetchWanted handler) { FFetchWanted = std::move(handler); }
    // Called on the main thread after the list took the listing.
    void SetOnListing(ListingArrived handler) { FListingArrived = std::move(handler); }
    void UpdateFileList(const QString& Folder, const QStringList& FData) override;
    // The selection goes to the owner to be fetched; nothing selected, nothing happens.
    void FetchSelected();
    // The host folder a drop at `position` (in the list's viewport) goes into; empty: none.
    QString DropFolderAt(QPoint position) const;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool Takes(const QDropEvent& event) const;

    FilesDropped FFilesDropped;
    FetchWanted FFetchWanted;
    ListingArrived FListingArrived;
};
