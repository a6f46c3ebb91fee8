// Chunk reception on the receiving side: the sender's description taken in and the mode chosen,
// chunks written and reported, confirmed ten-chunk sets taken from the local copy, and the
// watchdog that gives up a pushed file whose data stopped.

#include "transport/zrtc_file_transfer.h"

#include "foundation/date_time_utils.h"
#include "platform/clock.h"
#include "transport/peer_interface.h"

#include <cmath>

void TZRTCFileTransfer::StartRequestChunks(const QString& idHost, const QString& idFile, int32_t TotalChunks,
                                           const QString& Chechsum, int64_t FSize, int32_t FAttr,
                                           const QString& sLastWrite, QChar CallerType, const QString& Compression) {
    const IFileControlPtr record = TryGetFileInfo(ReceivingList(CallerType), idFile);
    if (!record) {
        WriteLog(QStringLiteral("[ StartRequestChunks] er ") + idFile + QStringLiteral(" not found "), false);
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
        WriteLog(QStringLiteral("[ StartRequestChunks] SendRequestStartFileTransfer  ") + idFile + QLatin1Char(' ') +
                     record->GetCompression(),
                 false);
        NoteDataArrived(idFile, CallerType, idHost);
        SendRequestStartFileTransfer(idHost, idFile, CallerType);
        return;
    }
    WriteLog(QStringLiteral("[ StartRequestChunks] SendRequestChunkFile  ") + idFile, false);
    SendRequestChunkFile(idHost, idFile, CallerType, 1, getChecksum10(record, 1));
}

bool TZRTCFileTransfer::WriteFileChunk(const QString& idFile, const QByteArray& Buff, int32_t Chunk, QChar CallerType,
                                       QString& Compression) {
    const IFileControlPtr record = TryGetFileInfo(ReceivingList(CallerType), idFile);
    if (!record || record->GetId() != idFile) {
        WriteLog(QStringLiteral("[WriteFileChunk] File ") + idFile + QStringLiteral(" not found "), true);
        return false;
    }
    const QString peerId = record->GetIdPeer();
    if (record->IsChunkReceived(Chunk)) {
        WriteLog(QStringLiteral("[WriteFileChunk] Chunk ") + QString::number(Chunk) + QStringLiteral(" just received "),
                 false);
        return false;
    }
    const TDateTime now = NowDateTime();
    if (record->GetDateTineReceivePreviousChunk() != 0)
        record->SetMSecToReceiveLastChunk(
            std::llround((now - record->GetDateTineReceivePreviousChunk()) * 86400000.0));
    record->SetDateTineReceivePreviousChunk(now);
    Compression = record->GetCompression();
    int32_t written = 0;
    {
        std::lock_guard lock(_writeLock);
        if (record->GetStopToTransferFile())
            return false;  // ended meanwhile: nothing more is written for it
        written = record->WriteChunk(Buff, Chunk, Compression);
    }
    if (written < 1) {
        WriteLog(QStringLiteral("[WriteFileChunk] ") + idFile + QStringLiteral(" write 0 byte "), true);
        // A pushed chunk is never sent again: the file cannot complete.
        if (!Compression.isEmpty())
            FailReceivedFile(record, CallerType);
        return false;
    }
    if (!Compression.isEmpty())
        NoteDataArrived(idFile, CallerType, peerId);
    const int64_t received = record->GetReceivedChunks() == record->GetTotalChunks()
                                 ? record->GetSize()
                                 : int64_t(record->GetReceivedChunks()) * record->GetChunkSize();
    _BytesReceived.fetch_add(written);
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
        progress.RealLengthLastChunk = Buff.size();
        progress.OnFileTransfer = record->GetOnFileTransfer();
        progress.OnClipboard = record->GetOnClipboard();
        progress.PeerId = peerId;
        if (!Send(peerId, progress))
            WriteLog(QStringLiteral("[WriteFileChunk] not set msg to peer ") + peerId, false);
    }
    if (CallerType == QLatin1Char('C') && !record->GetOnClipboard())
        SyncOnReceiveBytes(record->GetId(), written, record->GetSize(), received, record->GetOnFileTransfer());
    else
        SyncOnHostEventFileTransfer(idFile, peerId, record->GetSize(), record->GetFileName(), record->GetDestPath(),
                                    record->GetTransferType(), FTS_Transferring, written, received, TFT_Progress,
                                    record->GetOnClipboard(), !record->GetOnClipboard() && !record->GetOnFileTransfer());
    return true;
}

bool TZRTCFileTransfer::WriteFileSetChunkFromLocal(const QString& idFile, int32_t Chunk, QChar CallerType, bool& IsEof) {
    IsEof = false;
    const IFileControlPtr record = TryGetFileInfo(ReceivingList(CallerType), idFile);
    if (!record)
        return false;
    const int32_t bytes = record->WriteFileSetChunkFromLocal(Chunk);
    IsEof = record->GetReceivedChunks() == record->GetTotalChunks();
    if (CallerType != QLatin1Char('C') || record->GetOnClipboard())
        SyncOnHostEventFileTransfer(idFile, record->GetIdPeer(), record->GetSize(), record->GetFileName(),
                                    record->GetDestPath(), record->GetTransferType(), FTS_Transferring, bytes,
                                    record->GetFileWritePosition(), TFT_Progress, record->GetOnClipboard(),
                                    !record->GetOnClipboard() && !record->GetOnFileTransfer());
    else
        SyncOnReceiveBytes(record->GetId(), bytes, record->GetSize(), record->GetFileWritePosition(),
                           record->GetOnFileTransfer());
    return true;
}

void TZRTCFileTransfer::VerifyIsEnded(const QString& idDest, const QString& idFile, QChar CallerType) {
    WriteLog(QStringLiteral("[VerifyIsEnded]: ") + idFile, false);
    if (!TryGetFileInfo(ReceivingList(CallerType), idFile) || !FindPeer(idDest))
        return;
    PeerCommand ask;
    ask.Command = PeerCommandType::IsVerifyEnded;
    ask.CallerType = CallerType;
    ask.FileId = idFile;
    Send(idDest, ask);
}

bool TZRTCFileTransfer::IsVerifyEnded(const QString& idFile, QChar CallerType) {
    const QChar list = SendingList(CallerType);
    return !list.isNull() && !TryGetFileInfo(list, idFile);
}

void TZRTCFileTransfer::AnswerChunkStored(const QString& idPeer, const QString& idFile, QChar CallerType,
                                          int32_t nextChunk, bool askNext) {
    const TZRTCFileTrasnferStatus status = FileTransferStatus(idFile, CallerType);
    PeerCommand answer;
    answer.CallerType = CallerType;
    answer.FileId = idFile;
    if (status == FTS_Completed) {
        answer.Command = PeerCommandType::FileComplete;
    } else if (status == FTS_Verifying) {
        answer.Command = PeerCommandType::CheckingFile;
    } else {
        if (status == FTS_Transferring && askNext)
            ReqFileChunk(idPeer, idFile, CallerType, nextChunk);
        return;
    }
    // "CheckingFile" always goes in the text form here.
    Send(idPeer, answer, nullptr, status == FTS_Completed ? PeerCommandForm::AsPeerTakes : PeerCommandForm::Text);
}

void TZRTCFileTransfer::AnswerIsVerifyEnded(const QString& idPeer, const QString& idFile, QChar CallerType) {
    if (!IsVerifyEnded(idFile, CallerType))
        return;
    PeerCommand done;
    done.Command = PeerCommandType::FileComplete;
    done.CallerType = CallerType;
    done.FileId = idFile;
    Send(idPeer, done);
}

void TZRTCFileTransfer::UpdateFileTransferStats(const QString& idFile, QChar RQType, int64_t MSToReceiveChunk,
                                                int64_t CompressedPacketSize, int64_t BytesOfFileReceived) {
    const IFileControlPtr record = TryGetFileInfo(SendingList(RQType), idFile);
    if (!record || record->GetId() != idFile)
        return;
    record->SetMSecToReceiveLastChunk(MSToReceiveChunk);
    record->SetSizeLastChunkSended(int32_t(CompressedPacketSize));
    record->SetBytesOfFileReceived(record->GetBytesOfFileReceived() + BytesOfFileReceived);
}

void TZRTCFileTransfer::NoteDataArrived(const QString& idFile, QChar CallerType, const QString& idPeer) {
    std::lock_guard lock(_dataTimesLock);
    _lastDataTimes.insert(idFile, PushedFileWatch{Clock::now(), CallerType, idPeer});
}

void TZRTCFileTransfer::ForgetDataTime(const QString& idFile) {
    std::lock_guard lock(_dataTimesLock);
    _lastDataTimes.remove(idFile);
}

// A push whose sender stopped (its thread ended, the connection broke) would otherwise stay
// "transferring" and hold the only place among the files in progress for good.
void TZRTCFileTransfer::EndStalledPushes() {
    QList<std::pair<QString, PushedFileWatch>> stalled;
    {
        std::lock_guard lock(_dataTimesLock);
        const auto now = Clock::now();
        for (auto it = _lastDataTimes.begin(); it != _lastDataTimes.end();) {
            if (now - it->lastData > kPushStallLimit) {
                stalled.append({it.key(), it.value()});
                it = _lastDataTimes.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const auto& [idFile, watch] : stalled) {
        const IFileControlPtr record = TryGetFileInfo(ReceivingList(watch.callerType), idFile);
        if (!record || record->GetTransferStatus() != FTS_Transferring)
            continue;
        WriteLog(QStringLiteral("[EndStalledPushes] ") + idFile + QStringLiteral(" no data for ") +
                     QString::number(kPushStallLimit.count()) + QStringLiteral(" ms"),
                 true);
        PeerCommand stop;
        stop.Command = PeerCommandType::StopTransferFile;
        stop.FileId = idFile;
        Send(watch.idPeer, stop);
        DeleteFileFromList(idFile, FTS_FileError, ReceivingList(watch.callerType), watch.callerType);
    }
}
