// The end of a transfer: all chunks in, the file checked and put in place with its folder's
// permissions and the source's time, the sender told; and the removal of a file from its list
// with its final status, whatever ended it.

#include "transport/zrtc_file_transfer.h"

#include "foundation/wire_path.h"
#include "platform/advisory_file_lock.h"
#include "transport/peer_interface.h"

#include <QDateTime>
#include <QFileInfo>

namespace {

int DigitsOr(const QString& text, int from, int count, int fallback) {
    bool ok = false;
    const int value = text.mid(from, count).toInt(&ok);
    return ok ? value : fallback;
}

// "yyyymmddhhnnss" in local time; a part that is not a number reads 0 (year) or 1 (the others).
QDateTime LastWriteFromText(const QString& text) {
    const QDate date(DigitsOr(text, 0, 4, 0), DigitsOr(text, 4, 2, 1), DigitsOr(text, 6, 2, 1));
    const QTime time(DigitsOr(text, 8, 2, 1), DigitsOr(text, 10, 2, 1), DigitsOr(text, 12, 2, 1));
    return QDateTime(date, time, Qt::LocalTime);
}

bool SetLastWriteTime(const QString& localFile, const QDateTime& when) {
    if (!when.isValid())
        return false;
    SharedFileOpen file = AdvisoryFileLock::open(localFile, FileAccess::Read, ShareRead | ShareWrite | ShareDelete,
                                                 FileCreation::OpenExisting);
    return file && file.file->setFileTime(when, QFileDevice::FileModificationTime);
}

// Plays the role of copying the folder's access list to the file: the file takes its folder's
// read and write permissions (never execute, which means "enter" on a folder).
bool SetFolderSecurityInfo(const QString& localFile) {
    const QFileInfo folder(QFileInfo(localFile).absolutePath());
    const QFileDevice::Permissions noExecute = QFileDevice::ExeOwner | QFileDevice::ExeUser | QFileDevice::ExeGroup |
                                               QFileDevice::ExeOther;
    return QFile::setPermissions(localFile, folder.permissions() & ~noExecute);
}

}  // namespace

TZRTCFileTrasnferStatus TZRTCFileTransfer::FileTransferStatus(const QString& idFile, QChar CallerType) {
    const IFileControlPtr record = TryGetFileInfo(ReceivingList(CallerType), idFile);
    if (!record) {
        WriteLog(QStringLiteral("[FileTransferStatus] File not found ") + idFile, false);
        return FTS_Transferring;
    }
    if (record->GetReceivedChunks() != record->GetTotalChunks() || record->GetTransferStatus() != FTS_Transferring)
        return record->GetTransferStatus() == FTS_Verifying ? FTS_Verifying : FTS_Transferring;
    record->SetFileTransferStatus(FTS_Verifying);
    ForgetDataTime(idFile);
    const bool clipboard = record->GetOnClipboard();
    if (CallerType == QLatin1Char('H') || clipboard)
        SyncOnHostEventFileTransfer(idFile, record->GetIdPeer(), record->GetSize(), record->GetFileName(),
                                    record->GetDestPath(), record->GetTransferType(), FTS_Verifying, 0, 0, TFT_Complete,
                                    clipboard, !clipboard && !record->GetOnFileTransfer());
    else
        SyncOnFileComplete(idFile, record->GetIdPeer(), record->GetSize(), record->GetFileName(), 0, FTS_Verifying, 1,
                           record->GetOnFileTransfer());
    WriteLog(QStringLiteral("[FileTransferStatus]: FTS_Verifying ") + idFile, false);
    LaunchTask([this, record, CallerType](std::stop_token) { FinalizeFile(record, CallerType); });
    return FTS_Verifying;
}

// The content goes to its place: a clipboard file stays in its sections; an empty file is made
// (or emptied) at its destination; any other file is checked against the sender's checksum
// (when one was sent) and moved there from its temporary file.
bool TZRTCFileTransfer::SaveReceivedFile(const IFileControlPtr& record, QString& failure) {
    if (record->GetOnClipboard() && !record->GetCompression().isEmpty()) {
        record->CloseMapping();
        return true;
    }
    const QString announced = record->GetChecksum();
    if (!announced.isEmpty() && announced != QLatin1String("-1") && record->GetSize() > 0) {
        const QString received = record->CalculateReceivedFileChecksum();
        if (received.compare(announced, Qt::CaseInsensitive) != 0) {
            failure = QStringLiteral("checksum ") + received + QStringLiteral(" <> ") + announced;
            record->ReleaseFile(false);
            AdvisoryFileLock::remove(record->GetTempFileName());  // never resumed from
            return false;
        }
    }
    record->ReleaseFile(false);
    if (record->GetSize() == 0) {
        SharedFileOpen empty = AdvisoryFileLock::open(record->GetFileName(), FileAccess::Write, ShareNone,
                                                      FileCreation::CreateAlways);
        if (!empty)
            failure = AdvisoryFileLock::errorText(empty.error, empty.systemError);
        return bool(empty);
    }
    if (!record->SaveFileFromMemory(record->GetFileName())) {
        failure = QStringLiteral("not saved");
        return false;
    }
    return true;
}

void TZRTCFileTransfer::FinalizeFile(const IFileControlPtr& FileControl, QChar CallerType) {
    if (!FileControl)
        return;
    const IFileControlPtr& record = FileControl;
    const QString id = record->GetId();
    const QChar typeLetter = TransferTypeLetter(record->GetTransferType());
    record->SetFileTransferStatus(FTS_Verifying);
    WriteLog(QStringLiteral("[FinalizeFile] ") + id + QStringLiteral(" ReleaseFile "), false);
    QString failure;
    bool saved = false;
    {
        std::lock_guard lock(_writeLock);
        saved = SaveReceivedFile(record, failure);
    }
    const bool clipboard = record->GetOnClipboard();
    if (saved) {
        WriteLog(QStringLiteral("[FinalizeFile]: ") + id + QStringLiteral(" Completed successfully."), false);
        if (!(clipboard && !record->GetCompression().isEmpty())) {
            const QString local = record->GetFileName();
            WriteLog(SetFolderSecurityInfo(local) ? QStringLiteral("[FinalizeFile]: SetFolderSecurityInfo success")
                                                  : QStringLiteral("[FinalizeFile]: SetFolderSecurityInfo not success"),
                     false);
            const QString lastWrite = record->GetLastWriteTime();
            if (!lastWrite.isEmpty())
                WriteLog(SetLastWriteTime(local, LastWriteFromText(lastWrite))
                             ? QStringLiteral("[FinalizeFile]: SetLastWriteTime success ")
                             : QStringLiteral("[FinalizeFile]: SetLastWriteTime EX: ") + lastWrite,
                         false);
        }
        // The time is in place before the sender hears of the end.
        const bool sent = SendFileStatusToPeer(record->GetIdPeer(), id, record->GetFileName(), record->GetSize(),
                                               typeLetter, CallerType, FTS_Completed, record->GetOnFileTransfer(),
                                               clipboard);
        WriteLog(QStringLiteral("[FinalizeFile]: ") + id + QStringLiteral(" msg to peer ") + record->GetIdPeer() +
                     (sent ? QStringLiteral(" sended.") : QStringLiteral(" not sended.")),
                 false);
        record->SetFileTransferStatus(FTS_Completed);
        WriteLog(QStringLiteral("[FinalizeFile] DeleteFileFromList FTS_Completed ") + id, false);
        DeleteFileFromList(id, FTS_Completed, ReceivingList(CallerType), CallerType);
        return;
    }
    WriteLog(QStringLiteral("[FinalizeFile]:") + id + QStringLiteral(" Failed to save file to ") + record->GetFileName() +
                 QStringLiteral(" - ") + failure,
             true);
    // A file whose content is wrong failed; one that could not be put in place is taken to be in
    // use there. Either way the sender hears of it, whoever started the transfer.
    const TZRTCFileTrasnferStatus status =
        (clipboard || failure.startsWith(QLatin1String("checksum"))) ? FTS_FileError : FTS_FileInUse;
    SendFileStatusToPeer(record->GetIdPeer(), id, record->GetFileName(), record->GetSize(), typeLetter, CallerType,
                         status, record->GetOnFileTransfer(), clipboard);
    record->SetFileTransferStatus(status);
    DeleteFileFromList(id, status, ReceivingList(CallerType), CallerType);
}

void TZRTCFileTransfer::FailReceivedFile(const IFileControlPtr& record, QChar CallerType) {
    const QString id = record->GetId();
    WriteLog(QStringLiteral("[WriteFileChunk] ") + id + QStringLiteral(" chunk refused: the file fails"), true);
    SendFileStatusToPeer(record->GetIdPeer(), id, record->GetFileName(), record->GetSize(),
                         TransferTypeLetter(record->GetTransferType()), CallerType, FTS_FileError,
                         record->GetOnFileTransfer(), record->GetOnClipboard());
    record->SetFileTransferStatus(FTS_FileError);
    DeleteFileFromList(id, FTS_FileError, ReceivingList(CallerType), CallerType);
}

void TZRTCFileTransfer::Close0kFileTransfer(const QString& idFile, QChar CallerType) {
    const IFileControlPtr record = TryGetFileInfo(ReceivingList(CallerType), idFile);
    if (!record) {
        WriteLog(QStringLiteral("[Close0kFileTransfer] File not found ") + idFile, false);
        return;
    }
    WriteLog(QStringLiteral("[Close0kFileTransfer]  FinalizeFile ") + idFile + QStringLiteral(" File "), false);
    FinalizeFile(record, CallerType);
    WriteLog(QStringLiteral("[Close0kFileTransfer] ") + idFile + QStringLiteral(" File FinalizeFiled"), false);
}

void TZRTCFileTransfer::DeleteFileFromList(const QString& idFile, TZRTCFileTrasnferStatus FileStatus, QChar ListType,
                                           QChar Caller) {
    const IFileControlPtr record = RemoveFileInfo(ListType, idFile);
    if (!record || record->GetId() != idFile) {
        WriteLog(QStringLiteral("[DeleteFileFromList] File not found in _FilesInQueue ") + idFile + QStringLiteral(" cause ") +
                     StatusWord(FileStatus),
                 false);
        return;
    }
    if (ListType == QLatin1Char('Q'))
        DecFilesInProgress(QStringLiteral("[DeleteFileFromList] ") + idFile);
    // A push still running for a file that ended stops here.
    record->StopTransferFile();
    ForgetDataTime(idFile);
    if (FileStatus == FTS_Cancelled && record->GetTransferType() == TTReceive) {
        // A cancelled file leaves no partial copy behind.
        std::lock_guard lock(_writeLock);
        record->ReleaseFile(true);
        if (!record->GetTempFileName().isEmpty())
            AdvisoryFileLock::remove(record->GetTempFileName());
    }
    RaiseFinalEvent(record, FileStatus, Caller);
}

void TZRTCFileTransfer::RaiseFinalEvent(const IFileControlPtr& record, TZRTCFileTrasnferStatus status, QChar Caller) {
    const std::shared_ptr<IPeer> peer = FindPeer(record->GetIdPeer());
    if (peer && record->GetDataChannel() != 0) {
        peer->CloseDataChannel(record->GetDataChannel());
        record->SetDataChannel(0);
    }
    RaiseEndEvent(record->GetId(), record->GetIdPeer(), record->GetSize(), record->GetFileName(), record->GetDestPath(),
                  record->GetTransferType(), record->GetAttribute(), record->GetTransferAttempts(),
                  record->GetOnFileTransfer(), record->GetOnClipboard(), status, Caller);
}

void TZRTCFileTransfer::RaiseEndEvent(const QString& idFile, const QString& idPeer, int64_t size,
                                      const QString& fileName, const QString& destPath, TTRansferType type,
                                      int32_t attributes, int32_t attempts, bool onFileTransfer, bool onClipboard,
                                      TZRTCFileTrasnferStatus status, QChar Caller) {
    const std::shared_ptr<IPeer> peer = FindPeer(idPeer);
    if (!peer)
        return;
    const bool dragAndDrop = !onClipboard && !onFileTransfer;
    if (peer->GetPeerType() == TPType_Control) {
        WriteLog(QStringLiteral("[DeleteFileFromList] Host SyncOnHostEventFileTransfer ") + idFile, false);
        SyncOnHostEventFileTransfer(idFile, idPeer, size, fileName, destPath, type, status, 0, 0, TFT_Complete,
                                    onClipboard, dragAndDrop);
    } else if (!onClipboard) {
        const qsizetype cut = std::max(fileName.lastIndexOf(QLatin1Char('\\')), fileName.lastIndexOf(QLatin1Char('/')));
        WriteLog(QStringLiteral("[DeleteFileFromList] Control ") + idFile + QStringLiteral(" SyncOnFileComplete "), false);
        SyncOnFileComplete(idFile, idPeer, size, destPath + fileName.mid(cut + 1), attributes, status, attempts,
                           onFileTransfer);
    } else if (Caller == QLatin1Char('C')) {
        SyncOnHostEventFileTransfer(idFile, idPeer, size, fileName, destPath, type, status, 0, 0, TFT_Complete, true,
                                    false);
    }
}

void TZRTCFileTransfer::SetFileInError(const QString& idFile, QChar CallerType) {
    const QChar list = CallerType == QLatin1Char('C') ? QLatin1Char('Q') : QLatin1Char('R');
    if (CallerType != QLatin1Char('C') && CallerType != QLatin1Char('H'))
        return;
    if (const IFileControlPtr record = TryGetFileInfo(list, idFile))
        record->SetFileTransferStatus(FTS_FileError);
    else
        WriteLog(QStringLiteral("[SetFileInError] File not found ") + idFile, false);
    DeleteFileFromList(idFile, FTS_FileError, list, CallerType);
}

void TZRTCFileTransfer::SetFileInUse(const QString& FileID, const QString& IDPeer, const QString& FileName, int64_t Size,
                                     bool OnFileTransfer) {
    SyncOnFileComplete(FileID, IDPeer, Size, FileName, 0, FTS_FileInUse, 1, OnFileTransfer);
    if (_FilesInQueue.RemoveById(FileID))
        WriteLog(QStringLiteral("[SetFileInUse]: ") + FileID + QStringLiteral(" (") + FileName +
                     QStringLiteral(") REMOVED from _FilesInQueue "),
                 false);
    DecFilesInProgress(QStringLiteral("[SetFileInUse]: ") + FileID + QStringLiteral(" (") + FileName + QLatin1Char(')'));
}

void TZRTCFileTransfer::EndReceivedFileInUse(const QString& idFile, QChar CallerType) {
    DeleteFileFromList(idFile, FTS_FileInUse, ReceivingList(CallerType), CallerType);
}

void TZRTCFileTransfer::SetFileInVerifingStatus(const QString& idFile, QChar List, QChar Caller) {
    const IFileControlPtr record = TryGetFileInfo(List, idFile);
    if (!record)
        return;
    record->SetFileTransferStatus(FTS_Verifying);
    const std::shared_ptr<IPeer> peer = FindPeer(record->GetIdPeer());
    if (!peer)
        return;
    const bool clipboard = record->GetOnClipboard();
    if (peer->GetPeerType() == TPType_Control || (clipboard && Caller == QLatin1Char('C')))
        SyncOnHostEventFileTransfer(idFile, record->GetIdPeer(), record->GetSize(), record->GetFileName(),
                                    record->GetDestPath(), record->GetTransferType(), FTS_Verifying, 0, 0, TFT_Complete,
                                    clipboard, !clipboard && !record->GetOnFileTransfer());
    else if (!clipboard)
        SyncOnFileComplete(idFile, record->GetIdPeer(), record->GetSize(), record->GetFileName(), 0, FTS_Verifying, 1,
                           record->GetOnFileTransfer());
}

bool TZRTCFileTransfer::SendFileStatusToPeer(const QString& idPeer, const QString& idFile, const QString& FileName,
                                             int64_t FileSize, QChar TransferType, QChar CallerType,
                                             TZRTCFileTrasnferStatus Status, bool OnFileTransfer, bool OnClipboard) {
    PeerCommand command;
    command.CallerType = CallerType;
    command.FileId = idFile;
    if (Status == FTS_Completed) {
        command.Command = PeerCommandType::FileComplete;
        command.StatusCode = QStringLiteral("0");
    } else if (Status == FTS_FileError || Status == FTS_FileInUse) {
        command.Command = PeerCommandType::VerFFailed;
        command.Fname = FileName;
        command.FileSize = FileSize;
        command.FileInUse = Status == FTS_FileInUse;
        command.OnFileTransfer = OnFileTransfer;
        command.OnClipboard = OnClipboard;
        command.TransferType = TransferType;
    } else {
        return false;
    }
    return Send(idPeer, command);
}
