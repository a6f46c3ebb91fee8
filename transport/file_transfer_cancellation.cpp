// Cancellation: the stop operations cancel pending and running files singly or all together. The
// scheduler that starts them is FileTransferScheduler.

#include "transport/zrtc_file_transfer.h"

#include "platform/clock.h"
#include "transport/file_chunk_receiver.h"
#include "transport/file_transfer_scheduler.h"
#include "transport/peer_interface.h"

void TZRTCFileTransfer::StopTransferFile(const QString& idFile, TransferList ListType, TransferCaller Caller) {
    StopFile(idFile, ListType, Caller, true);
}

void TZRTCFileTransfer::StopTransferFileFromPeer(const QString& idFile, TransferList ListType, TransferCaller Caller) {
    StopFile(idFile, ListType, Caller, false);
}

void TZRTCFileTransfer::StopFile(const QString& idFile, TransferList ListType, TransferCaller Caller, bool tellPeer) {
    LaunchTask([=, this](std::stop_token) {
        IFileInfoPtr pending;
        if (_listFiles.TryGetFileInfo(idFile, pending) && _listFiles.Remove(pending)) {
            CancelPending(pending, Caller);
            return;
        }
        StopRunningTransfer(idFile, ListType, Caller, tellPeer);
    });
}

// A pending file is cancelled without telling the peer: it knows nothing of it yet.
void TZRTCFileTransfer::CancelPending(const IFileInfoPtr& entry, TransferCaller Caller) {
    const std::shared_ptr<IPeer> peer = FindPeer(entry->GetHost());
    if (!peer)
        return;
    const QString id = entry->GetID();
    const bool clipboard = entry->GetOnClipboard();
    if (peer->GetPeerType() == TPType_Control) {
        WriteLog(QStringLiteral("[StopTransferFile] host ") + id + QStringLiteral(" SyncOnHostEventFileTransfer "), false);
        SyncOnHostEventFileTransfer(HostEventOf(*entry, FTS_Cancelled, TFT_Complete));
        return;
    }
    if (entry->GetTransferType() == TTSend) {
        _TotalFileToSend.fetch_sub(1);
        _TotalBytesToSend.fetch_sub(entry->GetSize());
    } else if (entry->GetTransferType() == TTReceive) {
        _TotalFileToReceive.fetch_sub(1);
        _TotalBytesToReceive.fetch_sub(entry->GetSize());
    }
    if (!clipboard)
        SyncOnFileComplete({.idFile = id,
                            .idHost = entry->GetHost(),
                            .fileSize = entry->GetSize(),
                            .FileName = entry->GetFileName(),
                            .FileStatus = FTS_Cancelled,
                            .Attempt = 1,
                            .OnFileTransfer = entry->GetOnFileTransfer()});
    else if (Caller == TransferCaller::Receiver)
        SyncOnHostEventFileTransfer(HostEventOf(*entry, FTS_Cancelled, TFT_Complete));
}

// Both sides hear of a stop: a host that stopped a file silently would leave its peer's transfer
// running, holding that side's place among the files in progress.
void TZRTCFileTransfer::StopRunningTransfer(const QString& idFile, TransferList ListType, TransferCaller Caller, bool tellPeer) {
    const IFileControlPtr record = TryGetFileInfo(ListType, idFile);
    if (!record || record->Facts().Id != idFile) {
        WriteLog(QStringLiteral("[StopTransferFile] FcP ") + idFile + QStringLiteral(" nil"), false);
        return;
    }
    record->StopTransferFile();
    const std::shared_ptr<IPeer> peer = FindPeer(record->Facts().IdPeer);
    const bool sending = record->Facts().TransferType == TTSend;
    const bool controller = peer && peer->GetPeerType() == TPType_Host;
    const TransferCaller side = sending == controller ? TransferCaller::Sender : TransferCaller::Receiver;
    if (controller) {
        if (sending) {
            _TotalFileToSend.fetch_sub(1);
            _TotalBytesToSend.fetch_sub(record->GetSize());
        } else {
            _TotalFileToReceive.fetch_sub(1);
            _TotalBytesToReceive.fetch_sub(record->GetSize());
        }
    }
    if (peer && tellPeer) {
        PeerCommand stop;
        stop.Command = PeerCommandType::StopTransferFile;
        stop.FileId = idFile;
        QString text;
        if (Send(record->Facts().IdPeer, stop, &text))
            WriteLog(QStringLiteral("[StopTransferFile] ") + idFile + QStringLiteral(" send ") + text +
                         QStringLiteral("to ") + record->Facts().IdPeer,
                     false);
        else
            WriteLog(QStringLiteral("[StopTransferFile] ") + idFile + QStringLiteral(" Err ") + record->Facts().IdPeer,
                     true);
    }
    WriteLog(QStringLiteral("[StopTransferFile]: DeleteFileFromList FTS_Cancelled ") + idFile, false);
    // Without the peer the file still ends here, so that it never holds its place for good.
    if (Caller != TransferCaller::Unknown)
        DeleteFileFromList(idFile, FTS_Cancelled, ListType, side);
}

void TZRTCFileTransfer::StopTransferDragAndDropFile(const QString& idFile) {
    LaunchTask([=, this](std::stop_token) {
        const IFileControlPtr record = TryGetFileInfo(TransferList::Request, idFile);
        WriteLog(QStringLiteral("[StopTransferDragAndDropFile] ") + idFile, false);
        if (!record || record->Facts().Id != idFile)
            return;
        PeerCommand stop;
        stop.Command = PeerCommandType::STDDFI;
        stop.FileId = idFile;
        if (!Send(record->Facts().IdPeer, stop))
            WriteLog(QStringLiteral("[StopTransferDragAndDropFile] SendMSGToPeer to ") + record->Facts().IdPeer +
                         QStringLiteral(" fails"),
                     true);
    });
}

void TZRTCFileTransfer::StopSendingAllFiles() {
    if (_FilesInQueue.Count() == 0)
        return;
    LaunchTask([this](std::stop_token) { StopAllQueued(); });
}

void TZRTCFileTransfer::StopAllQueued() {
    WriteLog(QStringLiteral("[StopSendingAllFiles] _numFileInQueue= ") + QString::number(GetnumFileInQueue()), false);
    // Each entry and record is taken out before its event: one the scheduler started, or that
    // ended, meanwhile is not ended a second time.
    for (const IFileInfoPtr& entry : _listFiles.ToArray()) {
        if (entry->GetTransferType() != TTSend || !_listFiles.Remove(entry))
            continue;
        WriteLog(QStringLiteral("[StopSendingAllFiles] ") + entry->GetID() + QLatin1Char(' ') + entry->GetFileName() +
                     QStringLiteral(" removed from sending"),
                 false);
        if (entry->GetOnClipboard())
            SyncOnHostEventFileTransfer({.idFile = entry->GetID(),
                                         .idHost = entry->GetHost(),
                                         .fileSize = entry->GetSize(),
                                         .FileName = entry->GetFileName(),
                                         .DestPath = entry->GetDestPath(),
                                         .TransferType = TTSend,
                                         .FileStatus = FTS_Cancelled,
                                         .Event = TFT_Complete,
                                         .OnClipboard = true,
                                         .DragAndDropFile = false});
        else
            SyncOnFileComplete({.idFile = entry->GetID(),
                                .idHost = entry->GetHost(),
                                .fileSize = entry->GetSize(),
                                .FileName = entry->GetFileName(),
                                .FileStatus = FTS_Cancelled,
                                .Attempt = 1,
                                .OnFileTransfer = entry->GetOnFileTransfer()});
    }
    _listFiles.Clear();
    for (const IFileControlPtr& record : _FilesInQueue.ToArray()) {
        if (!_FilesInQueue.Remove(record))
            continue;
        WriteLog(QStringLiteral("[StopSendingAllFiles] ") + record->Facts().Id + QLatin1Char(' ') +
                     record->Facts().FileName + QStringLiteral(" removed from queue"),
                 false);
        record->StopTransferFile();
        PeerCommand stop;
        stop.Command = PeerCommandType::StopTransferFile;
        stop.FileId = record->Facts().Id;
        Send(record->Facts().IdPeer, stop);
        SyncOnFileComplete({.idFile = record->Facts().Id,
                            .idHost = record->Facts().IdPeer,
                            .fileSize = record->GetSize(),
                            .FileName = record->Facts().FileName,
                            .FileAttributes = record->State().Attribute,
                            .FileStatus = FTS_Cancelled,
                            .Attempt = 1,
                            .OnFileTransfer = record->Facts().OnFileTransfer});
        if (!record->Facts().OnFileTransfer)
            SyncOnHostEventFileTransfer({.idFile = record->Facts().Id,
                                         .idHost = record->Facts().IdPeer,
                                         .fileSize = record->GetSize(),
                                         .FileName = record->Facts().FileName,
                                         .DestPath = record->Facts().DestPath,
                                         .TransferType = record->Facts().TransferType,
                                         .FileStatus = FTS_Cancelled,
                                         .Event = TFT_Complete,
                                         .OnClipboard = false,
                                         .DragAndDropFile = true});
        _receiver->ForgetDataTime(record->Facts().Id);
    }
    SetNumFileInQueue(0);
    WriteLog(QStringLiteral("[StopSendingAllFiles] _numFileInQueue= 0"), false);
}

// A file whose peer is gone, or whose connection closed or failed, can never hear its end from
// there: it ends here with an error and frees its place. A connection merely interrupted may come
// back, so its files end only once it stayed down as long as a pushed file may go without data.
// The scheduler looks on every pass, on its executor, which alone touches _peersDownSince.
void TZRTCFileTransfer::EndFilesOfLostPeers() {
    QHash<QString, bool> lostPeers;  // by peer: its files end now
    for (const TransferList list : {TransferList::Queue, TransferList::Request})
        for (const IFileControlPtr& record : ListFor(list)->ToArray())
            lostPeers.insert(record->Facts().IdPeer, false);
    const IClock::TimePoint now = Clock::now();
    for (auto peer = lostPeers.begin(); peer != lostPeers.end(); ++peer) {
        const std::shared_ptr<IPeer> found = FindPeer(peer.key());
        const TPeerConnectionStatus status = found ? found->GetConnectionStatus() : pcCLOSED;
        if (status == pcCLOSED || status == pcFAILED) {
            peer.value() = true;
        } else if (status == pcDISCONNECTED) {
            const IClock::TimePoint since = _peersDownSince.value(peer.key(), now);
            _peersDownSince.insert(peer.key(), since);
            peer.value() = now - since > kPushStallLimit;
        } else {
            _peersDownSince.remove(peer.key());
        }
    }
    for (const TransferList list : {TransferList::Queue, TransferList::Request}) {
        for (const IFileControlPtr& record : ListFor(list)->ToArray()) {
            if (!lostPeers.value(record->Facts().IdPeer))
                continue;
            const bool sending = record->Facts().TransferType == TTSend;
            const TransferCaller caller =
                (list == TransferList::Queue) == sending ? TransferCaller::Sender : TransferCaller::Receiver;
            WriteLog(QStringLiteral("[EndFilesOfLostPeers] ") + record->Facts().Id + QStringLiteral(" peer ") +
                         record->Facts().IdPeer + QStringLiteral(" lost"),
                     true);
            record->StopTransferFile();
            DeleteFileFromList(record->Facts().Id, FTS_FileError, list, caller);
        }
    }
}
