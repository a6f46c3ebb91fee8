// The list's changes: the selection and the requests to delete, create and rename, and the
// updates the host's answers bring (removed entries, a created folder).
#include "ui/filelist/zrtc_files_explorer.h"

#include "foundation/exception_text.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QThread>
#include <chrono>

namespace {

constexpr std::chrono::milliseconds kRemoveWait{2000};

QString WithoutLeadingDot(const QString& Name) {
    return Name.startsWith(QLatin1Char('.')) ? Name.mid(1) : Name;
}

}  // namespace

// --- Selection and requests --------------------------------------------------------------------

QStringList TZRTCFilesExplorer::SelectedFiles() const {
    QStringList files;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = topLevelItem(i);
        const TFileListRow* row = RowOf(item);
        if (!item->isSelected() || !row)
            continue;
        if (row->Kind == TFileRowKind::File)
            files << row->SubItems[siFullPath] + QLatin1Char('|') + row->SubItems[siRawSize];
        else if (row->Kind == TFileRowKind::Folder)
            files << QLatin1Char('.') + row->SubItems[siFullPath];
    }
    return files;
}

int32_t TZRTCFilesExplorer::SelectedCount() const {
    const auto selected = int32_t(selectedItems().size());
    return selected > 0 ? selected : topLevelItemCount();
}

int64_t TZRTCFilesExplorer::SelectedSize() const {
    int64_t size = 0;
    for (const QTreeWidgetItem* item : selectedItems())
        if (const TFileListRow* row = RowOf(item))
            size += row->RawSize.value_or(0);
    return size;
}

void TZRTCFilesExplorer::DeleteSelectedFiles() {
    const std::shared_ptr<IDesktopControl> control = Control();
    if (!control || SelectedCount() <= 0)
        return;
    QStringList list;
    for (const QString& entry : SelectedFiles())
        list << (entry.startsWith(QLatin1Char('.')) ? entry : entry.section(QLatin1Char('|'), 0, 0));
    if (_KindDevice == TCKindDevice::MAC) {
        WriteLog(QStringLiteral("[DeleteFilesOrDirectory] OO "));
        control->DeleteFilesOrDirectoryOO(FIdHost, list);
    } else {
        WriteLog(QStringLiteral("[DeleteFilesOrDirectory] PC "));
        control->DeleteFilesOrDirectory(FIdHost, list);
    }
}

bool TZRTCFilesExplorer::CreateNewDirectory(const QString& DirName) {
    const std::shared_ptr<IDesktopControl> control = Control();
    if (FDirectory.isEmpty() || !control)
        return false;
    control->Makedir(FIdHost, WithSeparator(FDirectory, _KindDevice) + DirName);
    return true;
}

// --- Names and rename --------------------------------------------------------------------------

QString TZRTCFilesExplorer::GetFileName(QTreeWidgetItem* Item) const {
    const TFileListRow* row = RowOf(Item);
    if (!row || row->Kind == TFileRowKind::Drive)
        return {};
    if (row->Kind == TFileRowKind::Parent)
        return FDirectory.size() > 3 ? QStringLiteral("..") : QString();
    return row->SubItems[siFullPath];
}

void TZRTCFilesExplorer::SetFileName(QTreeWidgetItem* Item, const QString& FileName) {
    auto* row = const_cast<TFileListRow*>(RowOf(Item));
    if (!row || row->Kind == TFileRowKind::Drive || row->Kind == TFileRowKind::Parent)
        return;
    row->SubItems[siFullPath] = FolderPart(row->SubItems[siFullPath], TCKindDevice::PC) + FileName;
    row->Caption = FileName;
}

bool TZRTCFilesExplorer::FileIsInActualFolder(const QString& nf) const {
    for (int i = 1; i < topLevelItemCount(); ++i)
        if (topLevelItem(i)->text(0) == nf)
            return true;
    return false;
}

bool TZRTCFilesExplorer::CanEdit(const QTreeWidgetItem* Item) const {
    return !FDirectory.isEmpty() && Item && Item->text(0) != QLatin1String("..");
}

bool TZRTCFilesExplorer::edit(const QModelIndex& Index, EditTrigger Trigger, QEvent* Event) {
    if (Index.isValid() && !CanEdit(itemFromIndex(Index)))
        return false;
    return QTreeWidget::edit(Index, Trigger, Event);
}

void TZRTCFilesExplorer::commitData(QWidget* Editor) {
    if (const auto* line = qobject_cast<QLineEdit*>(Editor))
        Rename(currentItem(), line->text());
    QTreeWidget::commitData(Editor);
}

void TZRTCFilesExplorer::Rename(QTreeWidgetItem* Item, QString NewName) {
    const std::shared_ptr<IDesktopControl> control = Control();
    const QString oldPath = GetFileName(Item);
    if (!control || oldPath.isEmpty() || oldPath == QLatin1String(".."))
        return;
    if (FEvents.OnEdited)
        FEvents.OnEdited(Item, NewName);
    SetFileName(Item, NewName);
    control->RenameFileOrDir(FIdHost, oldPath, FolderPart(oldPath, _KindDevice) + NewName);
}

void TZRTCFilesExplorer::keyReleaseEvent(QKeyEvent* Event) {
    QTreeWidget::keyReleaseEvent(Event);
    const QList<QTreeWidgetItem*> selected = selectedItems();
    if (Event->key() == Qt::Key_F2 && selected.size() == 1)
        editItem(selected.first(), 0);
}

// --- What the host reports ---------------------------------------------------------------------

void TZRTCFilesExplorer::RemoveItemOf(const QString& FullPath, const QString& LogName, bool LogPassed) {
    for (int i = topLevelItemCount() - 1; i >= 0; --i) {
        const TFileListRow* row = RowOf(topLevelItem(i));
        const QString path = row ? row->SubItems[siFullPath] : QString();
        if (path == FullPath) {
            delete takeTopLevelItem(i);
            WriteLog(LogName + FullPath + QStringLiteral(" removed "));
            return;
        }
        if (LogPassed)
            WriteLog(LogName + FullPath + QStringLiteral("<> ") + path);
    }
}

void TZRTCFilesExplorer::RemoveFile(const QString& filename) {
    if (filename.isEmpty())
        return;
    const bool onMainThread = QThread::currentThread() == thread();
    // Another removal in progress is waited for, at most 2 s; never on the main thread, where the
    // one in progress could only finish after this call.
    if (!onMainThread)
        _deletingFile.WaitFor(false, kRemoveWait);
    _deletingFile.Set(true);
    FMainThread.Post([this, filename] {
        try {
            if (FolderPart(filename, TCKindDevice::PC) == FDirectory) {
                WriteLog(QStringLiteral("[RemoveFile] ") + filename);
                RemoveItemOf(filename, QStringLiteral("[RemoveFile] file "), false);
            }
        } catch (...) {
            WriteLog(QStringLiteral("[RemoveFile] Ex: ") + CurrentExceptionText(), true);
        }
        _deletingFile.Set(false);
    });
}

void TZRTCFilesExplorer::RemoveFiles(const QStringList& FilesName) {
    if (QThread::currentThread() != thread()) {
        FMainThread.Post([this, FilesName] { RemoveFiles(FilesName); });
        return;
    }
    FDeleting = true;
    for (const QString& name : FilesName) {
        if (name.isEmpty())
            continue;
        const QString folder = WithoutLeadingDot(FolderPart(name, _KindDevice));
        WriteLog(QStringLiteral("[RemoveFiles] Directory ") + folder + QStringLiteral(" = ") + FDirectory);
        if (folder == FDirectory)
            RemoveItemOf(WithoutLeadingDot(name), QStringLiteral("[RemoveFiles] file "), true);
    }
    FDeleting = false;
}

void TZRTCFilesExplorer::AddDirToFileBrowser(const QString& DirName) {
    FMainThread.Post([this, DirName] {
        try {
            const QString name = LastPart(DirName, _KindDevice);
            const QString parent = FolderPart(DirName.endsWith(SeparatorOf(_KindDevice)) ? DirName.chopped(1) : DirName,
                                              _KindDevice);
            if (parent != FDirectory) {
                WriteLog(QStringLiteral("[AddDirToFileBrowser] not created ") + parent + QStringLiteral("<>") + FDirectory);
                return;
            }
            if (findItems(name, Qt::MatchExactly, 0).isEmpty())
                addTopLevelItem(MakeItem(CreatedFolderRow(name, DirName)));
        } catch (...) {
            WriteLog(QStringLiteral("[AddDirToFileBrowser] Ex:") + CurrentExceptionText(), true);
        }
    });
}
