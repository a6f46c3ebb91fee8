#pragma once
// The controller's view of the host's file system: the host's drives or one host folder as a
// report-style list, with navigation, in-place rename (F2), delete and new folder. It keeps no
// file data beyond the host's last listing: every change is a request to the host through the
// session component, and the list follows the host's answers, which the viewer passes on.
//
// Threads: UpdateFileList, RemoveFile(s) and AddDirToFileBrowser may be called from any thread;
// they store what they need and leave the items to the main thread. Everything else runs on the
// main thread.

#include "desktopcontrol/desktop_control_interface.h"
#include "foundation/awaitable_flag.h"
#include "foundation/guarded_value.h"
#include "foundation/lazy_component_log.h"
#include "transport/thread_event_queue.h"
#include "ui/filelist/file_list_compare.h"
#include "ui/filelist/file_list_icons.h"
#include "ui/filelist/file_list_paths.h"
#include "ui/filelist/file_list_row.h"
#include "ui/viewer/files_explorer_control.h"

#include <QTreeWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class TFileListItem;

struct TFilesExplorerEvents {
    std::function<void(QObject* Sender, const QString& DirName)> OnDirectoryChange;
    std::function<void(QObject* Sender, const QString& FileName)> OnFileOpen;
    std::function<void(QObject* Sender, int32_t Progress, int32_t Total)> OnLoadingFolder;
    // A rename is about to be asked for; the handler may change the new name.
    std::function<void(QTreeWidgetItem* Item, QString& NewName)> OnEdited;
};

class TZRTCFilesExplorer : public QTreeWidget, public IFilesExplorerControl {
    Q_OBJECT
public:
    explicit TZRTCFilesExplorer(QWidget* Parent = nullptr);
    ~TZRTCFilesExplorer() override;

    // --- What the host's answers bring (IFilesExplorerControl) -----------------------------------
    // Stores the listing (Folder empty: the drive lines) and rebuilds the items on the main thread.
    void UpdateFileList(const QString& Folder, const QStringList& FData) override;
    void RemoveFiles(const QStringList& FilesName) override;
    // Waits at most 2 s for another removal in progress.
    void RemoveFile(const QString& filename) override;
    void AddDirToFileBrowser(const QString& DirName) override;

    // --- The user's requests -------------------------------------------------------------------
    void RefreshColumns();
    void GetDir(const QString& Dir);
    void VezLevelUp();
    void DeleteSelectedFiles();
    bool CreateNewDirectory(const QString& DirName);
    void AddFile(const QString& FileName, int64_t FSize, const QString& FileDate, int32_t Attributes);
    // A file or folder item's full path; ".." for the ".." entry while Directory is longer than a
    // drive root; empty otherwise (a drive, or ".." at a root).
    QString GetFileName(QTreeWidgetItem* Item) const;
    void SetFileName(QTreeWidgetItem* Item, const QString& FileName);
    bool FileIsInActualFolder(const QString& nf) const;
    void ColumnClick(int Column);

    // --- Values --------------------------------------------------------------------------------
    QString Directory() const { return FDirectory; }
    int64_t DirectorySize() const { return FDirectorySize; }
    QStringList SelectedFiles() const;
    int32_t SelectedCount() const;
    int64_t SelectedSize() const;
    bool Deleting() const { return FDeleting; }
    QString IdHost() const { return FIdHost; }
    void SetIdHost(const QString& Value) { FIdHost = Value; }
    void SetDesktopControl(std::weak_ptr<IDesktopControl> Value) { FDesktopControl = std::move(Value); }
    // "MAC" switches to the Mac path rules for good.
    void SetDevice(const QString& Value);
    QString Device() const { return FDevice; }
    TCKindDevice KindDevice() const { return _KindDevice; }
    int32_t SortColumn() const { return FOrder.SortColumn; }
    void SetSortColumn(int32_t Value);
    TZRTCSortDirection SortDirection() const { return FOrder.SortDirection; }
    void SetSortDirection(TZRTCSortDirection Value);
    QString Version() const { return FVersion; }
    const TFileListIcons& Icons() const { return FIcons; }
    void SetEvents(TFilesExplorerEvents Value) { FEvents = std::move(Value); }
    void SetLogPath(const QString& Value) { FLog.SetFolder(Value); }
    void SetLogActive(bool Value) { FLog.SetActive(Value); }
    void SetDebugOn(bool Value) { FLog.SetDebugOn(Value); }
    void WriteLog(const QString& Line, bool Error = false) { FLog.Write(Line, Error); }
    // The row an item shows; null for anything else.
    static const TFileListRow* RowOf(const QTreeWidgetItem* Item);

protected:
    void keyReleaseEvent(QKeyEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
    bool edit(const QModelIndex& Index, EditTrigger Trigger, QEvent* Event) override;
    void commitData(QWidget* Editor) override;

private:
    void DoubleClicked();
    void Rename(QTreeWidgetItem* Item, QString NewName);
    void CreateColumns();
    std::optional<TListingRows> FolderRowsInTurns(const QStringList& Lines, uint64_t Generation);
    void AddRows(std::vector<TFileListRow> Rows, uint64_t Generation);
    // Lets pending events run; false when a newer rebuild started meanwhile.
    bool TurnEventLoop(uint64_t Generation);
    QTreeWidgetItem* MakeItem(TFileListRow Row);
    void SortItems();
    bool CanEdit(const QTreeWidgetItem* Item) const;
    void RemoveItemOf(const QString& FullPath, const QString& LogName, bool LogPassed);
    bool LogWanted(bool Error) const { return FLog.Wanted(Error); }
    std::shared_ptr<IDesktopControl> Control() const { return FDesktopControl.get().lock(); }

    struct TListing {
        QString Directory;
        QStringList Lines;
    };
    GuardedValue<TListing> FListing;  // the last listing received, for the rebuild
    QString FDirectory;               // main thread
    int64_t FDirectorySize = 0;
    QString FIdHost;
    GuardedValue<std::weak_ptr<IDesktopControl>> FDesktopControl;
    QString FDevice;
    TCKindDevice _KindDevice = TCKindDevice::PC;
    TFileListOrder FOrder{.SortColumn = -1};
    QString FVersion;
    TFileListIcons FIcons;
    TFilesExplorerEvents FEvents;
    bool FDeleting = false;
    AwaitableFlag _deletingFile;  // a removal posted to the main thread is under way
    // Raised by every rebuild: a rebuild that let events run and finds it changed stops.
    uint64_t FRefreshGeneration = 0;

    LazyComponentLog FLog{QStringLiteral("ZRTCFEx.txt")};

    ThreadEventQueue FMainThread;  // goes first: nothing queued runs on a half-destroyed list
};
