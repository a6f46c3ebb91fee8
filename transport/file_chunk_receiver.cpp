#include "transport/file_chunk_receiver.h"

#include "foundation/date_time_utils.h"
#include "transport/file_transfer_completion.h"
#include "transport/peer_interface.h"
#include "transport/zrtc_file_transfer.h"

#include <cmath>

void FileChunkReceiver::StartRequestChunks(const QString& idHost, const QString& idFile, int32_t TotalChunks,
                                           const QString& Chechsum, int64_t FSize, int32_t FAttr,
                                           const QString& sLastWrite, TransferCaller CallerType,
                                           const QString& Compression) {
    const IFileControlPtr record = FEngine.TryGetFileInfo(ReceivingListOf(CallerType), idFile);
    if (!record) {
        FEngine.WriteLog(QStringLiteral("[ StartRequestChunks] er ") + idFile + QStringLiteral(" not found "), false);
        return;
    }
    // The sender describes a file once: a second description could move the set checksums over
    // other bytes of the local copy, or grow the table after chunks were counted.
    if (!FirstDescription(idFile) || FSize < 0 || TotalChunks < 0) {
        FEngine.WriteLog(QStringLiteral("[ StartRequestChunks] ") + idFile + QStringLiteral(" description refused"),
                         true);
        return;
    }
    if (!Compression.isEmpty())
        record->SetCompression(Compression);
    record->SetTotalChunks(TotalChunks);
    record->SetChecksum(Chechsum);
    record->SetSize(FSize);
    record->SetAttribute(FAttr);
    record->SetLastWriteTime(sLastWrite);
    if (!record->GetCompression().isEmpty()) {
        FEngine.WriteLog(QStringLiteral("[ StartRequestChunks] SendRequestStartFileTransfer  ") + idFile +
                             QLatin1Char(' ') + record->GetCompression(),
                         false);
        NoteDataArrived(idFile, CallerType, idHost);
        FEngine.SendRequestStartFileTransfer(idHost, idFile, CallerType);
        return;
    }
    FEngine.WriteLog(QStringLiteral("[ StartRequestChunks] SendRequestChunkFile  ") + idFile, false);
    FEngine.SendRequestChunkFile(idHost, idFile, CallerType, 1, FEngine.getChecksum10(record, 1));
}

bool FileChunkReceiver::WriteFileChunk(const QString& idFile, const QByteArray& Buff, int32_t Chunk,
                                       TransferCaller CallerType, QString& Compression) {
    const IFileControlPtr record = FEngine.TryGetFileInfo(ReceivingListOf(CallerType), idFile);
    if (!record || record->GetId() != idFile) {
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
    if (record->GetDateTineReceivePreviousChunk() != 0)
        record->SetMSecToReceiveLastChunk(std::llround((now - record->GetDateTineReceivePreviousChunk()) * 86400000.0));
    record->SetDateTineReceivePreviousChunk(now);
    Compression = record->GetCompression();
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
        NoteDataArrived(idFile, CallerType, record->GetIdPeer());
    ReportWritten(record, idFile, CallerType, written, Buff.size(), Compression);
    return true;
}

// The sender of a push hears of every chunk ("ProgFile"); the window of this side sees progress.
void FileChunkReceiver::ReportWritten(const IFileControlPtr& record, const QString& idFile, TransferCaller CallerType,
                                      int32_t written, qsizetype arrivedLength, const QString& Compression) {
    const QString peerId = record->GetIdPeer();
    const int64_t received = record->GetReceivedChunks() == record->GetTotalChunks()
                                 ? record->GetSize()
                                 : int64_t(record->GetReceivedChunks()) * record->GetChunkSize();
    FEngine._BytesReceived.fetch_add(written);
    if (!Compression.isEmpty()) {
        PeerCommand progress;
        progress.Command = PeerCommandType::ProgFile;
        progress.CallerType = CallerType;
        progress.TransferType = TransferTypeLetter(record->GetTransferType());
        progress.FileId = idFile;
        progress.Fname = record->GetFileName();
        progress.FileSize = record->GetSize();
        progress.DestPath = record->GetDestPath();
        progress.FileProg = received;
        progress.ByteReceive = written;
        progress.MSEcToReceiveChunk = record->GetMSecToReceiveLastChunk();
        progress.RealLengthLastChunk = arrivedLength;
        progress.OnFileTransfer = record->GetOnFileTransfer();
        progress.OnClipboard = record->GetOnClipboard();
        progress.PeerId = peerId;
        if (!FEngine.Send(peerId, progress))
            FEngine.WriteLog(QStringLiteral("[WriteFileChunk] not set msg to peer ") + peerId, false);
    }
    if (CallerType == TransferCaller::Receiver && !record->GetOnClipboard())
        FEngine.SyncOnReceiveBytes(record->GetId(), written, record->GetSize(), received, record->GetOnFileTransfer());
    else
        FEngine.SyncOnHostEventFileTransfer(idFile, peerId, record->GetSize(), record->GetFileName(),
                                            record->GetDestPath(), record->GetTransferType(), FTS_Transferring, written,
                                            received, TFT_Progress, record->GetOnClipboard(),
                                            !record->GetOnClipboard() && !record->GetOnFileTransfer());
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
    if (CallerType != TransferCaller::Receiver || record->GetOnClipboard())
        FEngine.SyncOnHostEventFileTransfer(idFile, record->GetIdPeer(), record->GetSize(), record->GetFileName(),
                                            record->GetDestPath(), record->GetTransferType(), FTS_Transferring, bytes,
                                            record->GetFileWritePosition(), TFT_Progress, record->GetOnClipboard(),
                                            !record->GetOnClipboard() && !record->GetOnFileTransfer());
    else
        FEngine.SyncOnReceiveBytes(record->GetId(), bytes, record->GetSize(), record->GetFileWritePosition(),
                                   record->GetOnFileTransfer());
    return true;
}

void FileChunkReceiver::NoteDataArrived(const QString& idFile, TransferCaller CallerType, const QString& idPeer) {
    std::lock_guard lock(FWatchLock);
    FLastData.insert(idFile, PushedFileWatch{Clock::now(), CallerType, idPeer});
}

void FileChunkReceiver::ForgetDataTime(const QString& idFile) {
    std::lock_guard lock(FWatchLock);
    FLastData.remove(idFile);
    FDescribed.remove(idFile);
}

bool FileChunkReceiver::FirstDescription(const QString& idFile) {
    std::lock_guard lock(FWatchLock);
    if (FDescribed.contains(idFile))
        return false;
    FDescribed.insert(idFile);
    return true;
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
        if (!record || record->GetTransferStatus() != FTS_Transferring)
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
