// Status, errors and ends of a transfer: the status that starts a verification (the work is
// FileTransferCompletion's), and the removal of a file from its list with its final status,
// whatever ended it.

#include "transport/zrtc_file_transfer.h"

#include "platform/advisory_file_lock.h"
#include "transport/file_chunk_receiver.h"
#include "transport/file_transfer_completion.h"
#include "transport/peer_interface.h"

TZRTCFileTrasnferStatus TZRTCFileTransfer::FileTransferStatus(const QString& idFile, TransferCaller CallerType) {
    const IFileControlPtr record = TryGetFileInfo(ReceivingList(CallerType), idFile);
    if (!record) {
        WriteLog(QStringLiteral("[FileTransferStatus] File not found ") + idFile, false);
        return FTS_Transferring;
    }
    if (record->GetReceivedChunks() != record->GetTotalChunks() || record->GetTransferStatus() != FTS_Transferring)
        return record->GetTransferStatus() == FTS_Verifying ? FTS_Verifying : FTS_Transferring;
    record->SetFileTransferStatus(FTS_Verifying);
    _receiver->ForgetDataTime(idFile);
    const bool clipboard = record->GetOnClipboard();
    if (CallerType == TransferCaller::Sender || clipboard)
        SyncOnHostEventFileTransfer(idFile, record->GetIdPeer(), record->GetSize(), record->GetFileName(),
                                    record->GetDestPath(), record->GetTransferType(), FTS_Verifying, 0, 0, TFT_Complete,
                                    clipboard, !clipboard && !record->GetOnFileTransfer());
    else
        SyncOnFileComplete(idFile, record->GetIdPeer(), record->GetSize(), record->GetFileName(), 0, FTS_Verifying, 1,
                           record->GetOnFileTransfer());
    WriteLog(QStringLiteral("[FileTransferStatus]: FTS_Verifying ") + idFile, false);
    _completion->StartVerification(record, CallerType);
    return FTS_Verifying;
}

void TZRTCFileTransfer::FinalizeFile(const IFileControlPtr& FileControl, TransferCaller CallerType) {
    _completion->FinalizeFile(FileControl, CallerType);
}

void TZRTCFileTransfer::Close0kFileTransfer(const QString& idFile, TransferCaller CallerType) {
    const IFileControlPtr record = TryGetFileInfo(ReceivingList(CallerType), idFile);
    if (!record) {
        WriteLog(QStringLiteral("[Close0kFileTransfer] File not found ") + idFile, false);
        return;
    }
    WriteLog(QStringLiteral("[Close0kFileTransfer]  FinalizeFile ") + idFile + QStringLiteral(" File "), false);
    FinalizeFile(record, CallerType);
    WriteLog(QStringLiteral("[Close0kFileTransfer] ") + idFile + QStringLiteral(" File FinalizeFiled"), false);
}

void TZRTCFileTransfer::DeleteFileFromList(const QString& idFile, TZRTCFileTrasnferStatus FileStatus,
                                           TransferList ListType, TransferCaller Caller) {
    const IFileControlPtr record = RemoveFileInfo(ListType, idFile);
    if (!record || record->GetId() != idFile) {
        WriteLog(QStringLiteral("[DeleteFileFromList] File not found in _FilesInQueue ") + idFile +
                     QStringLiteral(" cause ") + StatusWord(FileStatus),
                 false);
        return;
    }
    if (ListType == TransferList::Queue)
        DecFilesInProgress(QStringLiteral("[DeleteFileFromList] ") + idFile);
    // A push still running for a file that ended stops here.
    record->StopTransferFile();
    _receiver->ForgetDataTime(idFile);
    if (FileStatus == FTS_Cancelled && record->GetTransferType() == TTReceive) {
        // A cancelled file leaves no partial copy behind.
        _receiver->WithWritesHeld([&] {
            record->ReleaseFile(true);
            if (!record->GetTempFileName().isEmpty())
                AdvisoryFileLock::remove(record->GetTempFileName());
        });
    }
    RaiseFinalEvent(record, FileStatus, Caller);
}

void TZRTCFileTransfer::RaiseFinalEvent(const IFileControlPtr& record, TZRTCFileTrasnferStatus status,
                                        TransferCaller Caller) {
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
                                      TZRTCFileTrasnferStatus status, TransferCaller Caller) {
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
        WriteLog(QStringLiteral("[DeleteFileFromList] Control ") + idFile + QStringLiteral(" SyncOnFileComplete "),
                 false);
        SyncOnFileComplete(idFile, idPeer, size, destPath + fileName.mid(cut + 1), attributes, status, attempts,
                           onFileTransfer);
    } else if (Caller == TransferCaller::Receiver) {
        SyncOnHostEventFileTransfer(idFile, idPeer, size, fileName, destPath, type, status, 0, 0, TFT_Complete, true,
                                    false);
    }
}

void TZRTCFileTransfer::SetFileInError(const QString& idFile, TransferCaller CallerType) {
    const TransferList list = ReceivingList(CallerType);
    if (list == TransferList::None)
        return;
    if (const IFileControlPtr record = TryGetFileInfo(list, idFile))
        record->SetFileTransferStatus(FTS_FileError);
    else
        WriteLog(QStringLiteral("[SetFileInError] File not found ") + idFile, false);
    DeleteFileFromList(idFile, FTS_FileError, list, CallerType);
}

void TZRTCFileTransfer::SetFileInUse(const QString& FileID, const QString& IDPeer, const QString& FileName,
                                     int64_t Size, bool OnFileTransfer) {
    SyncOnFileComplete(FileID, IDPeer, Size, FileName, 0, FTS_FileInUse, 1, OnFileTransfer);
    if (_FilesInQueue.RemoveById(FileID))
        WriteLog(QStringLiteral("[SetFileInUse]: ") + FileID + QStringLiteral(" (") + FileName +
                     QStringLiteral(") REMOVED from _FilesInQueue "),
                 false);
    DecFilesInProgress(QStringLiteral("[SetFileInUse]: ") + FileID + QStringLiteral(" (") + FileName +
                       QLatin1Char(')'));
}

void TZRTCFileTransfer::EndReceivedFileInUse(const QString& idFile, TransferCaller CallerType) {
    DeleteFileFromList(idFile, FTS_FileInUse, ReceivingList(CallerType), CallerType);
}

void TZRTCFileTransfer::SetFileInVerifingStatus(const QString& idFile, TransferList List, TransferCaller Caller) {
    const IFileControlPtr record = TryGetFileInfo(List, idFile);
    if (!record)
        return;
    record->SetFileTransferStatus(FTS_Verifying);
    const std::shared_ptr<IPeer> peer = FindPeer(record->GetIdPeer());
    if (!peer)
        return;
    const bool clipboard = record->GetOnClipboard();
    if (peer->GetPeerType() == TPType_Control || (clipboard && Caller == TransferCaller::Receiver))
        SyncOnHostEventFileTransfer(idFile, record->GetIdPeer(), record->GetSize(), record->GetFileName(),
                                    record->GetDestPath(), record->GetTransferType(), FTS_Verifying, 0, 0, TFT_Complete,
                                    clipboard, !clipboard && !record->GetOnFileTransfer());
    else if (!clipboard)
        SyncOnFileComplete(idFile, record->GetIdPeer(), record->GetSize(), record->GetFileName(), 0, FTS_Verifying, 1,
                           record->GetOnFileTransfer());
}

bool TZRTCFileTransfer::SendFileStatusToPeer(const QString& idPeer, const QString& idFile, const QString& FileName,
                                             int64_t FileSize, TTRansferType TransferType, TransferCaller CallerType,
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
        command.TransferType = TransferTypeLetter(TransferType);
    } else {
        return false;
    }
    return Send(idPeer, command);
}
