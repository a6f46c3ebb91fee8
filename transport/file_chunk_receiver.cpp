#include "transport/file_chunk_receiver.h"

#include "foundation/date_time_utils.h"
#include "transport/file_chunk_requests.h"
#include "transport/file_transfer_completion.h"
#include "transport/peer_interface.h"

#include <cmath>

// A set checksum tells the sender something about the local copy, so it is given only where it
// cannot serve as an oracle: a whole set of ten chunks of at least 4 KiB each, inside a file this
// side agreed to receive (a record exists only for those), at the size the sender described once.
QString ChecksumSetFor(const IFileControlPtr& record, int32_t chunk) {
    if (!record || !(record->GetTempFileExist() || record->Facts().FileExist))
        return {};
    const int64_t chunkSize = record->Facts().ChunkSize;
    if (chunkSize < kMinChecksumChunkLength || chunk < 1 || (chunk - 1) % 10 != 0)
        return {};
    if ((int64_t(chunk) - 1 + 10) * chunkSize > record->GetSize())
        return {};
    return record->GetChechsumSet(chunk);
}

void FileChunkReceiver::StartRequestChunks(const FileDescriptionParams& p) {
    const IFileControlPtr record = F.Basics.TryGetFileInfo(ReceivingListOf(p.CallerType), p.idFile);
    if (!record) {
        F.Basics.WriteLog(QStringLiteral("[ StartRequestChunks] er ") + p.idFile + QStringLiteral(" not found "), false);
        return;
    }
    // The sender describes a file once: a second description could move the set checksums over
    // other bytes of the local copy, or grow the table after chunks were counted.
    if (!FirstDescription(record) || p.FSize < 0 || p.TotalChunks < 0) {
        F.Basics.WriteLog(QStringLiteral("[ StartRequestChunks] ") + p.idFile + QStringLiteral(" description refused"),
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
        F.Basics.WriteLog(QStringLiteral("[ StartRequestChunks] SendRequestStartFileTransfer  ") + p.idFile +
                             QLatin1Char(' ') + compression,
                         false);
        NoteDataArrived(p.idFile, p.CallerType, p.idHost);
        F.AskForPush(p.idHost, p.idFile, p.CallerType);
        return;
    }
    F.Basics.WriteLog(QStringLiteral("[ StartRequestChunks] SendRequestChunkFile  ") + p.idFile, false);
    F.Requests.Request(p.idHost, p.idFile, p.CallerType, 1, ChecksumSetFor(record, 1));
}

bool FileChunkReceiver::WriteFileChunk(const QString& idFile, const QByteArray& Buff, int32_t Chunk,
                                       TransferCaller CallerType, QString& Compression) {
    const IFileControlPtr record = F.Basics.TryGetFileInfo(ReceivingListOf(CallerType), idFile);
    if (!record || record->Facts().Id != idFile) {
        F.Basics.WriteLog(QStringLiteral("[WriteFileChunk] File ") + idFile + QStringLiteral(" not found "), true);
        return false;
    }
    if (record->IsChunkReceived(Chunk)) {
        F.Basics.WriteLog(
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
    bool ended = false;
    const int32_t written = F.Writes.WithWritesHeld([&] {
        ended = record->GetStopToTransferFile();
        return ended ? 0 : record->WriteChunk(Buff, Chunk, Compression);
    });
    if (ended)
        return false;  // ended meanwhile (a stop, a finalisation): nothing more is written for it
    if (written < 1) {
        F.Basics.WriteLog(QStringLiteral("[WriteFileChunk] ") + idFile + QStringLiteral(" write 0 byte "), true);
        // A pushed chunk is never sent again: the file cannot complete.
        if (!Compression.isEmpty())
            F.Completion.FailReceivedFile(record, CallerType);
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
    F.BytesReceived.fetch_add(written);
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
        if (!F.Basics.Send(peerId, progress))
            F.Basics.WriteLog(QStringLiteral("[WriteFileChunk] not set msg to peer ") + peerId, false);
    }
    RaiseProgress(record, CallerType, written, received);
}

void FileChunkReceiver::RaiseProgress(const IFileControlPtr& record, TransferCaller CallerType, int64_t bytes,
                                      int64_t total) {
    const TFileControlFacts& facts = record->Facts();
    if (CallerType == TransferCaller::Receiver && !facts.OnClipboard) {
        F.RaiseReceiveBytes(facts.Id, bytes, record->GetSize(), total, facts.OnFileTransfer);
        return;
    }
    FileTransferHostEvent progress = HostEventOf(*record, FTS_Transferring, TFT_Progress);
    progress.BytesSended = bytes;
    progress.TotalBytesSendedOfFile = total;
    F.RaiseHostEvent(progress);
}

bool FileChunkReceiver::WriteFileSetChunkFromLocal(const QString& idFile, int32_t Chunk, TransferCaller CallerType,
                                                   bool& IsEof) {
    IsEof = false;
    const IFileControlPtr record = F.Basics.TryGetFileInfo(ReceivingListOf(CallerType), idFile);
    if (!record)
        return false;
    const int32_t bytes = F.Writes.WithWritesHeld(
        [&] { return record->GetStopToTransferFile() ? 0 : record->WriteFileSetChunkFromLocal(Chunk); });
    if (bytes < 1)
        return false;  // a set this side cannot take (or it ended): the sender's confirmation is not answered
    IsEof = record->GetReceivedChunks() == record->GetTotalChunks();
    RaiseProgress(record, CallerType, bytes, record->GetFileWritePosition());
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
            if (now - it->lastData > F.PushStallLimit) {
                stalled.append({it.key(), it.value()});
                it = FLastData.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const auto& [idFile, watch] : stalled) {
        const IFileControlPtr record = F.Basics.TryGetFileInfo(ReceivingListOf(watch.callerType), idFile);
        if (!record || record->State().TransferStatus != FTS_Transferring)
            continue;
        F.Basics.WriteLog(QStringLiteral("[EndStalledPushes] ") + idFile + QStringLiteral(" no data for ") +
                             QString::number(F.PushStallLimit.count()) + QStringLiteral(" ms"),
                         true);
        PeerCommand stop;
        stop.Command = PeerCommandType::StopTransferFile;
        stop.FileId = idFile;
        F.Basics.Send(watch.idPeer, stop);
        F.Basics.DeleteFileFromList(idFile, FTS_FileError, ReceivingListOf(watch.callerType), watch.callerType);
    }
}
