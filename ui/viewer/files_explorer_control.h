#pragma once
// What the viewer passes on to the remote file list it hosts (ui/filelist/zrtc_files_explorer.h).
// Any thread: the list moves its own item work to the main thread.

#include <QString>
#include <QStringList>

class IFilesExplorerControl {
public:
    virtual ~IFilesExplorerControl() = default;
    virtual void UpdateFileList(const QString& Directory, const QStringList& Entries) = 0;
    virtual void RemoveFiles(const QStringList& Names) = 0;
    virtual void RemoveFile(const QString& Name) = 0;
    virtual void AddDirToFileBrowser(const QString& Directory) = 0;
};
