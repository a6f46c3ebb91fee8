// Status, errors and ends of a transfer: the status that starts a verification (the work is
// FileTransferCompletion's), and the removal of a file from its list with its final status,
// whatever ended it.

#include "transport/zrtc_file_transfer.h"

#include "foundation/date_time_utils.h"
#include "platform/advisory_file_lock.h"
#include "platform/clock.h"
#include "transport/file_chunk_receiver.h"
#include "transport/file_transfer_completion.h"
#include "transport/peer_interface.h"

#include <utility>

TZRTCFileTrasnferStatus TZRTCFileTransfer::FileTransferStatus(const QString& idFile, TransferCaller CallerType) {
    const IFileControlPtr record = TryGetFileInfo(ReceivingList(CallerType), idFile);
    if (!record) {
        WriteLog(QStringLiteral("[FileTransferStatus] File not found ") + idFile, false);
        return FTS_Transferring;
    }
    const bool complete = record->GetReceivedChunks() == record->GetTotalChunks();
    // Checked and changed in one step, so two threads that see the last chunk start one verification.
    TZRTCFileTrasnferStatus before = FTS_Transferring;
    record->UpdateState([&](TFileTransferState& state) {
        before = state.TransferStatus;
        if (complete && before == FTS_Transferring) {
            state.TransferStatus = FTS_Verifying;
            state.LastTimeData = NowDateTime();
        }
    });
    if (!complete || before != FTS_Transferring)
        return before == FTS_Verifying ? FTS_Verifying : FTS_Transferring;
    _receiver->ForgetDataTime(idFile);
    const TFileControlFacts& facts = record->Facts();
    if (CallerType == TransferCaller::Sender || facts.OnClipboard)
        SyncOnHostEventFileTransfer(HostEventOf(*record, FTS_Verifying, TFT_Complete));
    else
        SyncOnFileComplete({.idFile = idFile,
                            .idHost = facts.IdPeer,
                            .fileSize = record->GetSize(),
                            .FileName = facts.FileName,
                            .FileStatus = FTS_Verifying,
                            .Attempt = 1,
                            .OnFileTransfer = facts.OnFileTransfer});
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
    if (!record || record->Facts().Id != idFile) {
        WriteLog(QStringLiteral("[DeleteFileFromList] File not found in _FilesInQueue ") + idFile +
                     QStringLiteral(" cause ") + StatusWord(FileStatus),
                 false);
        return;
    }
    if (ListType == TransferList::Queue)
        DecFilesInProgress(idFile, QStringLiteral("[DeleteFileFromList] ") + idFile);
    // A push still running for a file that ended stops here.
    record->StopTransferFile();
    _receiver->ForgetDataTime(idFile);
    if (FileStatus == FTS_Cancelled && record->Facts().TransferType == TTReceive) {
        // A cancelled file leaves no partial copy behind.
        _chunkWrites.WithWritesHeld([&] {
            record->ReleaseFile(true);
            record->RemoveTempFile();
        });
    }
    RaiseFinalEvent(record, FileStatus, Caller);
}

void TZRTCFileTransfer::RaiseFinalEvent(const IFileControlPtr& record, TZRTCFileTrasnferStatus status,
                                        TransferCaller Caller) {
    const TFileControlFacts& facts = record->Facts();
    uint64_t channel = 0;
    record->UpdateState([&channel](TFileTransferState& state) { channel = std::exchange(state.DataChannel, 0); });
    if (channel != 0) {
        const std::shared_ptr<ITransferSession> control = DesktopControl();
        CloseChannelSoon(facts.IdPeer, channel,
                         status == FTS_Completed && control && control->PeerAcceptJSON(facts.IdPeer));
    }
    const TFileTransferState state = record->State();
    RaiseEndEvent({.idFile = facts.Id,
                   .idPeer = facts.IdPeer,
                   .size = record->GetSize(),
                   .fileName = facts.FileName,
                   .destPath = facts.DestPath,
                   .type = facts.TransferType,
                   .attributes = state.Attribute,
                   .attempts = state.TransferAttempts,
                   .onFileTransfer = facts.OnFileTransfer,
                   .onClipboard = facts.OnClipboard,
                   .status = status,
                   .Caller = Caller});
}

void TZRTCFileTransfer::RaiseEndEvent(const TransferEndParams& p) {
    const std::shared_ptr<IPeer> peer = FindPeer(p.idPeer);
    if (!peer)
        return;
    const FileTransferHostEvent ended{.idFile = p.idFile,
                                      .idHost = p.idPeer,
                                      .fileSize = p.size,
                                      .FileName = p.fileName,
                                      .DestPath = p.destPath,
                                      .TransferType = p.type,
                                      .FileStatus = p.status,
                                      .Event = TFT_Complete,
                                      .OnClipboard = p.onClipboard,
                                      .DragAndDropFile = !p.onClipboard && !p.onFileTransfer};
    if (peer->GetPeerType() == TPType_Control) {
        WriteLog(QStringLiteral("[DeleteFileFromList] Host SyncOnHostEventFileTransfer ") + p.idFile, false);
        SyncOnHostEventFileTransfer(ended);
    } else if (!p.onClipboard) {
        const qsizetype cut =
            std::max(p.fileName.lastIndexOf(QLatin1Char('\\')), p.fileName.lastIndexOf(QLatin1Char('/')));
        WriteLog(QStringLiteral("[DeleteFileFromList] Control ") + p.idFile + QStringLiteral(" SyncOnFileComplete "),
                 false);
        SyncOnFileComplete({.idFile = p.idFile,
                            .idHost = p.idPeer,
                            .fileSize = p.size,
                            .FileName = p.destPath + p.fileName.mid(cut + 1),
                            .FileAttributes = p.attributes,
                            .FileStatus = p.status,
                            .Attempt = p.attempts,
                            .OnFileTransfer = p.onFileTransfer});
    } else if (p.Caller == TransferCaller::Receiver) {
        SyncOnHostEventFileTransfer(ended);  // a clipboard file this side pulled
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
    SyncOnFileComplete({.idFile = FileID,
                        .idHost = IDPeer,
                        .fileSize = Size,
                        .FileName = FileName,
                        .FileStatus = FTS_FileInUse,
                        .Attempt = 1,
                        .OnFileTransfer = OnFileTransfer});
    if (_FilesInQueue.RemoveById(FileID))
        WriteLog(QStringLiteral("[SetFileInUse]: ") + FileID + QStringLiteral(" (") + FileName +
                     QStringLiteral(") REMOVED from _FilesInQueue "),
                 false);
    DecFilesInProgress(FileID, QStringLiteral("[SetFileInUse]: ") + FileID + QStringLiteral(" (") + FileName +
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
    const TFileControlFacts& facts = record->Facts();
    const std::shared_ptr<IPeer> peer = FindPeer(facts.IdPeer);
    if (!peer)
        return;
    const bool clipboard = facts.OnClipboard;
    if (peer->GetPeerType() == TPType_Control || (clipboard && Caller == TransferCaller::Receiver))
        SyncOnHostEventFileTransfer(HostEventOf(*record, FTS_Verifying, TFT_Complete));
    else if (!clipboard)
        SyncOnFileComplete({.idFile = idFile,
                            .idHost = record->Facts().IdPeer,
                            .fileSize = record->GetSize(),
                            .FileName = record->Facts().FileName,
                            .FileStatus = FTS_Verifying,
                            .Attempt = 1,
                            .OnFileTransfer = record->Facts().OnFileTransfer});
}

bool TZRTCFileTransfer::SendFileStatusToPeer(const FileStatusParams& p) { return _completion->SendFileStatusToPeer(p); }

// The channel of a file that ended is closed a little later, on a pass of the scheduler: closed at
// once, its stream could be taken up by the next file's new channel while the peer is still
// closing it there, and that file's first chunk would be lost. Toward our own peers, the channel
// of a file sent whole carries the next pushed file instead, if one starts before then: a folder
// of small files then opens and closes a few channels, not one per file (each opening costs a
// round trip, the first chunk's wait for it, and a stream the peer must take down again). The
// chunk packets name their file, so the receiver does not mind which channel brings them.
void TZRTCFileTransfer::CloseChannelSoon(const QString& idPeer, uint64_t channel, bool reusable) {
    std::lock_guard lock(_closingLock);
    _closingChannels.append({idPeer, channel, Clock::now() + kChannelCloseDelay, reusable});
}

uint64_t TZRTCFileTransfer::TakeEndedChannel(const QString& idPeer) {
    std::lock_guard lock(_closingLock);
    // The most recent one: the oldest are the first to be closed.
    for (qsizetype i = _closingChannels.size() - 1; i >= 0; --i) {
        if (_closingChannels[i].reusable && _closingChannels[i].idPeer == idPeer)
            return _closingChannels.takeAt(i).channel;
    }
    return 0;
}

void TZRTCFileTransfer::CloseEndedChannels(bool all) {
    QList<ClosingChannel> due;
    {
        std::lock_guard lock(_closingLock);
        const IClock::TimePoint now = Clock::now();
        for (auto it = _closingChannels.begin(); it != _closingChannels.end();) {
            if (all || it->due <= now) {
                due.append(*it);
                it = _closingChannels.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const ClosingChannel& closing : due)
        if (const std::shared_ptr<IPeer> peer = FindPeer(closing.idPeer))
            peer->CloseDataChannel(closing.channel);
}
