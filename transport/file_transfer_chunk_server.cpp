// Chunk serving: the receiver's chunk requests (on the peer's request worker, repeated when
// unanswered, the file given up after a time), the sender's answers, the ten-chunk sets with
// which a transfer resumes, and the start of a push.

#include "transport/zrtc_file_transfer.h"

#include "platform/clock.h"
#include "transport/file_chunk_packet.h"
#include "transport/file_push_sender.h"
#include "transport/peer_interface.h"

#include <QThread>

namespace {

using namespace std::chrono_literals;
constexpr auto kResendAfter = 1300ms;
constexpr auto kRequestLimit = 7000ms;
constexpr int kMaxSends = 3;

qint64 MsSince(IClock::TimePoint from) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - from).count();
}

bool IsConnected(const std::shared_ptr<IPeer>& peer) {
    const TPeerConnectionStatus status = peer->GetConnectionStatus();
    return status == pcCONNECTED || status == pcCOMPLETED;
}

}  // namespace

QString TZRTCFileTransfer::getChecksum10(const IFileControlPtr& record, int32_t chunk) {
    if (!record || !(record->GetTempFileExist() || record->GetFileExist()))
        return {};
    if (record->GetSize() <= int64_t(10) * record->GetChunkSize() || chunk < 1 || (chunk - 1) % 10 != 0)
        return {};
    return record->GetChechsumSet(chunk);
}

void TZRTCFileTransfer::ReqFileChunk(const QString& idDest, const QString& idFile, QChar CallerType, int32_t NumChunk) {
    const IFileControlPtr record = TryGetFileInfo(ReceivingList(CallerType), idFile);
    if (!record)
        return;
    SendRequestChunkFile(idDest, idFile, CallerType, NumChunk, getChecksum10(record, NumChunk));
}

// One request for one chunk, repeated by the peer's request worker until it is answered.
struct TZRTCFileTransfer::ChunkRequest {
    QString idDest;
    QString idFile;
    QChar CallerType;
    int32_t NumChunk = 0;
    QString Checksum10Chunk;
    std::shared_ptr<IPeer> peer;
    IClock::TimePoint started;
    IClock::TimePoint lastSend;
    int sends = 0;
    bool lastSendOk = false;
};

void TZRTCFileTransfer::SendRequestChunkFile(const QString& idDest, const QString& idFile, QChar CallerType,
                                             int32_t NumChunk, const QString& Checksum10Chunk) {
    auto request = std::make_shared<ChunkRequest>();
    request->idDest = idDest;
    request->idFile = idFile;
    request->CallerType = CallerType;
    request->NumChunk = NumChunk;
    request->Checksum10Chunk = Checksum10Chunk;
    request->peer = FindPeer(idDest);
    request->started = Clock::now();
    request->lastSend = request->started;
    _chunkRequests.Add(idDest, [this, request](const std::stop_token& stop) { return StepChunkRequest(*request, stop); });
}

// Sent at most three times, at least 1300 ms apart (a failed send at once); a chunk that has not
// arrived within about 7 s ends the whole file in error. One step per pass of the worker (20 ms).
bool TZRTCFileTransfer::StepChunkRequest(ChunkRequest& request, const std::stop_token& stop) {
    if (stop.stop_requested())
        return true;
    const ChunkRequestState state = StepChunkRequestOnce(request);
    if (state == ChunkRequestState::Answered)
        return true;
    if (state == ChunkRequestState::Waiting && MsSince(request.started) <= kRequestLimit.count())
        return false;
    if (!stop.stop_requested()) {
        WriteLog(QStringLiteral("[TTHSendRequestChunkFile.Execute]:") + request.idFile +
                     QStringLiteral(" Chunk Lost DeleteFileFromList FTS_FileError "),
                 true);
        DeleteFileFromList(request.idFile, FTS_FileError, ReceivingList(request.CallerType), request.CallerType);
    }
    return true;
}

TZRTCFileTransfer::ChunkRequestState TZRTCFileTransfer::StepChunkRequestOnce(ChunkRequest& request) {
    const QString prefix = QStringLiteral("[TTHSendRequestChunkFile.Execute]<") +
                           QString::number(quintptr(QThread::currentThreadId())) + QStringLiteral(">: ");
    if (!request.peer) {
        WriteLog(prefix + QStringLiteral("THPeer ") + request.idDest + QStringLiteral(" not found"), false);
        return ChunkRequestState::GivenUp;
    }
    const IFileControlPtr record = TryGetFileInfo(ReceivingList(request.CallerType), request.idFile);
    bool sendNow = !request.lastSendOk;
    if (request.lastSendOk) {
        if (!record) {
            WriteLog(prefix + request.idFile + QStringLiteral(" C:") + QString::number(request.NumChunk) +
                         QStringLiteral(" Exited because file not found in list "),
                     false);
            return ChunkRequestState::GivenUp;
        }
        const TZRTCFileTrasnferStatus status = record->GetTransferStatus();
        if (record->IsChunkReceived(request.NumChunk) || status == FTS_Completed || status == FTS_Verifying)
            return ChunkRequestState::Answered;
        if (MsSince(request.lastSend) > kResendAfter.count()) {
            if (request.sends >= kMaxSends) {
                WriteLog(prefix + QLatin1Char(' ') + request.idFile + QStringLiteral(" Exited afther ") +
                             QString::number(request.sends) + QStringLiteral(" Attempt"),
                         true);
                return ChunkRequestState::GivenUp;
            }
            sendNow = true;
        }
    }
    if (!sendNow)
        return ChunkRequestState::Waiting;
    if (!IsConnected(request.peer)) {
        WriteLog(prefix + QStringLiteral("Peer disconnected  ") + request.idDest +
                     QStringLiteral(" DeleteFileFromList FTS_FileError ") + request.idFile,
                 false);
        return ChunkRequestState::GivenUp;
    }
    if (!record) {
        WriteLog(prefix + QStringLiteral("exited because f=nil ->DeleteFileFromList FTS_FileError ") + request.idFile,
                 false);
        return ChunkRequestState::GivenUp;
    }
    PeerCommand command;
    command.Command = PeerCommandType::SendMeChunk;
    command.CallerType = request.CallerType;
    command.FileId = record->GetId();
    command.ReqChunk = request.NumChunk;
    command.FCheckSum = request.Checksum10Chunk;
    request.lastSendOk = Send(request.idDest, command);
    request.lastSend = Clock::now();
    ++request.sends;
    return ChunkRequestState::Waiting;
}

void TZRTCFileTransfer::SendFileChunk(const QString& idDest, const QString& idFile, int32_t Chunk,
                                      const QString& FChekSum, QChar CallerType) {
    const IFileControlPtr record = TryGetFileInfo(SendingList(CallerType), idFile);
    if (!record) {
        WriteLog(QStringLiteral("[SendFileChunk] ") + idFile + QStringLiteral(" not founded ") + CallerType, false);
        return;
    }
    const std::shared_ptr<IPeer> peer = FindPeer(idDest);
    const std::shared_ptr<IDesktopControl> control = DesktopControl();
    if (!peer || !control)
        return;
    if (record->GetDataChannel() == 0) {
        QString label;
        record->SetDataChannel(peer->CreateDataChannelOrdered(label, DCP_kVeryLow));
        WriteLog(QStringLiteral("[SendFileChunk]: dataChannel created ") + label, false);
    }
    QByteArray data;
    int32_t uncompressed = 0;
    QString error;
    const int32_t result = record->GetChunk(data, Chunk, uncompressed, error, FChekSum, record->GetCompression());
    int64_t served = 0;
    if (result < 0) {
        PeerCommand same;
        same.Command = PeerCommandType::Checkusum10OK;
        same.CallerType = CallerType;
        same.FileId = idFile;
        same.ActChunk = Chunk;
        Send(idDest, same);
        served = -int64_t(result);
    } else if (result > 0) {
        uint64_t channel = record->GetDataChannel();
        // A lost chunk is asked for again by the receiver, so the send's result is not needed.
        control->SecureSendPackToPeer(idDest, PkT_FileChunk, QString(), channel, false,
                                      BuildFileChunkPacket(CallerType, idFile, Chunk, data), kSecureSendTimeoutMs);
        served = uncompressed;
    } else {
        // Nothing readable: no packet; the receiver's request runs into its limits.
        WriteLog(QStringLiteral("[SendFileChunk] ") + idFile + QLatin1Char(' ') + error, true);
        return;
    }
    _BytesSended.fetch_add(served);
    const int64_t position = record->GetFileReadPosition();
    const bool clipboard = record->GetOnClipboard();
    if (CallerType == QLatin1Char('C') && !clipboard) {
        SyncOnHostEventFileTransfer(idFile, idDest, record->GetSize(), record->GetFileName(), record->GetDestPath(),
                                    record->GetTransferType(), FTS_Transferring, served, position, TFT_Progress, false,
                                    !record->GetOnFileTransfer());
    } else if (CallerType == QLatin1Char('H') && clipboard) {
        SyncOnHostEventFileTransfer(idFile, idDest, record->GetSize(), record->GetFileName(), record->GetDestPath(),
                                    record->GetTransferType(), FTS_Transferring, served, position, TFT_Progress, true,
                                    false);
    } else if (CallerType == QLatin1Char('H')) {
        SyncOnSendBytes(idFile, served, record->GetSize(), position, record->GetOnFileTransfer(), true);
    }
}

void TZRTCFileTransfer::SendRequestStartFileTransfer(const QString& idDest, const QString& idFile, QChar CallerType) {
    LaunchTask([=, this](std::stop_token) {
        PeerCommand start;
        start.Command = PeerCommandType::SendFile;
        start.CallerType = CallerType;
        start.FileId = idFile;
        if (Send(idDest, start))
            return;
        WriteLog(QStringLiteral("[TTHStartRequestChunks.Execyte] exited because SendMSGToPeer fails  DeleteFileFromList FTS_FileError ") +
                     idFile,
                 true);
        DeleteFileFromList(idFile, FTS_FileError, ReceivingList(CallerType), CallerType);
    });
}

void TZRTCFileTransfer::SendCompleteFile(const QString& idDest, const QString& idFile, QChar CallerType) {
    LaunchTask([=, this](std::stop_token stop) {
        TTHSendCompleteFile(*this, idDest, idFile, CallerType).Run(stop);
    });
}
