#include "transport/file_chunk_receiver.h"

#include "foundation/date_time_utils.h"
#include "transport/file_transfer_completion.h"
#include "transport/peer_interface.h"
#include "transport/zrtc_file_transfer.h"

#include <cmath>

void FileChunkReceiver::StartRequestChunks(const FileDescriptionParams& p) {
    const IFileControlPtr record = FEngine.TryGetFileInfo(ReceivingListOf(p.CallerType), p.idFile);
    if (!record) {
        FEngine.WriteLog(QStringLiteral("[ StartRequestChunks] er ") + p.idFile + QStringLiteral(" not found "), false);
        return;
    }
    // The sender describes a file once: a second description could move the set checksums over
    // other bytes of the local copy, or grow the table after chunks were counted.
    if (!FirstDescription(record) || p.FSize < 0 || p.TotalChunks < 0) {
        FEngine.WriteLog(QStringLiteral("[ StartRequestChunks] ") + p.idFile + QStringLiteral(" description refused"),
                         true);
        return;
    }
    record->SetTotalChunks(p.TotalChunks);
    record->SetSize(p.FSize);
    QString compression;
    record->UpdateState([&](TFileTransferState& state) {
        if (!p.Compression.isEmpty())
            state.Compression = p.Compression;
        state.Checksum = p.Chechsum;
        state.Attribute = p.FAttr;
        state.LastWriteTime = p.sLastWrite;
        compression = state.Compression;
    });
    if (!compression.isEmpty()) {
        FEngine.WriteLog(QStringLiteral("[ StartRequestChunks] SendRequestStartFileTransfer  ") + p.idFile +
                             QLatin1Char(' ') + compression,
                         false);
        NoteDataArrived(p.idFile, p.CallerType, p.idHost);
        FEngine.SendRequestStartFileTransfer(p.idHost, p.idFile, p.CallerType);
        return;
    }
    FEngine.WriteLog(QStringLiteral("[ StartRequestChunks] SendRequestChunkFile  ") + p.idFile, false);
    FEngine.SendRequestChunkFile(p.idHost, p.idFile, p.CallerType, 1, FEngine.getChecksum10(record, 1));
}

bool FileChunkReceiver::WriteFileChunk(const QString& idFile, const QByteArray& Buff, int32_t Chunk,
                                       TransferCaller CallerType, QString& Compression) {
    const IFileControlPtr record = FEngine.TryGetFileInfo(ReceivingListOf(CallerType), idFile);
    if (!record || record->Facts().Id != idFile) {
        FEngine.WriteLog(QStringLiteral("[WriteFileChunk] File ") + idFile + QStringLiteral(" not found "), true);
        return false;
    }
    if (record->IsChunkReceived(Chunk)) {
        FEngine.WriteLog(
            QStringLiteral("[WriteFileChunk] Chunk ") + QString::number(Chunk) + QStringLiteral(" just received "),
            false);
        return false;
    }
    const TDateTime now = NowDateTime();
    record->UpdateState([&](TFileTransferState& state) {
        if (state.DateTineReceivePreviousChunk != 0)
            state.MSecToReceiveLastChunk = std::llround((now - state.DateTineReceivePreviousChunk) * 86400000.0);
        state.DateTineReceivePreviousChunk = now;
        Compression = state.Compression;
    });
    int32_t written = 0;
    {
        std::lock_guard lock(FWriteLock);
        if (record->GetStopToTransferFile())
            return false;  // ended meanwhile: nothing more is written for it
        written = record->WriteChunk(Buff, Chunk, Compression);
    }
    if (written < 1) {
        FEngine.WriteLog(QStringLiteral("[WriteFileChunk] ") + idFile + QStringLiteral(" write 0 byte "), true);
        // A pushed chunk is never sent again: the file cannot complete.
        if (!Compression.isEmpty())
            FEngine._completion->FailReceivedFile(record, CallerType);
        return false;
    }
    if (!Compression.isEmpty())
        NoteDataArrived(idFile, CallerType, record->Facts().IdPeer);
    ReportWritten(record, idFile, CallerType, written, Buff.size(), Compression);
    return true;
}

// The sender of a push hears of every chunk ("ProgFile"); the window of this side sees progress.
void FileChunkReceiver::ReportWritten(const IFileControlPtr& record, const QString& idFile, TransferCaller CallerType,
                                      int32_t written, qsizetype arrivedLength, const QString& Compression) {
    const QString peerId = record->Facts().IdPeer;
    const int64_t received = record->GetReceivedChunks() == record->GetTotalChunks()
                                 ? record->GetSize()
                                 : int64_t(record->GetReceivedChunks()) * record->Facts().ChunkSize;
    FEngine._BytesReceived.fetch_add(written);
    if (!Compression.isEmpty()) {
        PeerCommand progress;
        progress.Command = PeerCommandType::ProgFile;
        progress.CallerType = CallerType;
        progress.TransferType = TransferTypeLetter(record->Facts().TransferType);
        progress.FileId = idFile;
        progress.Fname = record->Facts().FileName;
        progress.FileSize = record->GetSize();
        progress.DestPath = record->Facts().DestPath;
        progress.FileProg = received;
        progress.ByteReceive = written;
        progress.MSEcToReceiveChunk = record->State().MSecToReceiveLastChunk;
        progress.RealLengthLastChunk = arrivedLength;
        progress.OnFileTransfer = record->Facts().OnFileTransfer;
        progress.OnClipboard = record->Facts().OnClipboard;
        progress.PeerId = peerId;
        if (!FEngine.Send(peerId, progress))
            FEngine.WriteLog(QStringLiteral("[WriteFileChunk] not set msg to peer ") + peerId, false);
    }
    if (CallerType == TransferCaller::Receiver && !record->Facts().OnClipboard)
        FEngine.SyncOnReceiveBytes(record->Facts().Id, written, record->GetSize(), received,
                                   record->Facts().OnFileTransfer);
    else
        FEngine.SyncOnHostEventFileTransfer(
            {.idFile = idFile,
             .idHost = peerId,
             .fileSize = record->GetSize(),
             .FileName = record->Facts().FileName,
             .DestPath = record->Facts().DestPath,
             .TransferType = record->Facts().TransferType,
             .FileStatus = FTS_Transferring,
             .BytesSended = written,
             .TotalBytesSendedOfFile = received,
             .Event = TFT_Progress,
             .OnClipboard = record->Facts().OnClipboard,
             .DragAndDropFile = !record->Facts().OnClipboard && !record->Facts().OnFileTransfer});
}

bool FileChunkReceiver::WriteFileSetChunkFromLocal(const QString& idFile, int32_t Chunk, TransferCaller CallerType,
                                                   bool& IsEof) {
    IsEof = false;
    const IFileControlPtr record = FEngine.TryGetFileInfo(ReceivingListOf(CallerType), idFile);
    if (!record)
        return false;
    int32_t bytes = 0;
    {
        std::lock_guard lock(FWriteLock);
        if (record->GetStopToTransferFile())
            return false;
        bytes = record->WriteFileSetChunkFromLocal(Chunk);
    }
    if (bytes < 1)
        return false;  // a set this side cannot take: the sender's confirmation is not answered
    IsEof = record->GetReceivedChunks() == record->GetTotalChunks();
    if (CallerType != TransferCaller::Receiver || record->Facts().OnClipboard)
        FEngine.SyncOnHostEventFileTransfer(
            {.idFile = idFile,
             .idHost = record->Facts().IdPeer,
             .fileSize = record->GetSize(),
             .FileName = record->Facts().FileName,
             .DestPath = record->Facts().DestPath,
             .TransferType = record->Facts().TransferType,
             .FileStatus = FTS_Transferring,
             .BytesSended = bytes,
             .TotalBytesSendedOfFile = record->GetFileWritePosition(),
             .Event = TFT_Progress,
             .OnClipboard = record->Facts().OnClipboard,
             .DragAndDropFile = !record->Facts().OnClipboard && !record->Facts().OnFileTransfer});
    else
        FEngine.SyncOnReceiveBytes(record->Facts().Id, bytes, record->GetSize(), record->GetFileWritePosition(),
                                   record->Facts().OnFileTransfer);
    return true;
}

void FileChunkReceiver::NoteDataArrived(const QString& idFile, TransferCaller CallerType, const QString& idPeer) {
    std::lock_guard lock(FWatchLock);
    FLastData.insert(idFile, PushedFileWatch{Clock::now(), CallerType, idPeer});
}

void FileChunkReceiver::ForgetDataTime(const QString& idFile) {
    std::lock_guard lock(FWatchLock);
    FLastData.remove(idFile);
}

bool FileChunkReceiver::FirstDescription(const IFileControlPtr& record) {
    bool first = false;
    record->UpdateState([&](TFileTransferState& state) {
        first = !state.Described;
        state.Described = true;
    });
    return first;
}

// A push whose sender stopped (its thread ended, the connection broke) would otherwise stay
// "transferring" and hold the only place among the files in progress for good.
void FileChunkReceiver::EndStalledPushes() {
    QList<std::pair<QString, PushedFileWatch>> stalled;
    {
        std::lock_guard lock(FWatchLock);
        const auto now = Clock::now();
        for (auto it = FLastData.begin(); it != FLastData.end();) {
            if (now - it->lastData > TZRTCFileTransfer::kPushStallLimit) {
                stalled.append({it.key(), it.value()});
                it = FLastData.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const auto& [idFile, watch] : stalled) {
        const IFileControlPtr record = FEngine.TryGetFileInfo(ReceivingListOf(watch.callerType), idFile);
        if (!record || record->State().TransferStatus != FTS_Transferring)
            continue;
        FEngine.WriteLog(QStringLiteral("[EndStalledPushes] ") + idFile + QStringLiteral(" no data for ") +
                             QString::number(TZRTCFileTransfer::kPushStallLimit.count()) + QStringLiteral(" ms"),
                         true);
        PeerCommand stop;
        stop.Command = PeerCommandType::StopTransferFile;
        stop.FileId = idFile;
        FEngine.Send(watch.idPeer, stop);
        FEngine.DeleteFileFromList(idFile, FTS_FileError, ReceivingListOf(watch.callerType), watch.callerType);
    }
}
