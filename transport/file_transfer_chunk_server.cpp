// Chunk serving: the sender's answers to chunk requests, the ten-chunk sets with which a
// transfer resumes, and the start of a push. The receiver's requests are FileChunkRequests.

#include "transport/zrtc_file_transfer.h"

#include "transport/file_chunk_packet.h"
#include "transport/file_chunk_receiver.h"
#include "transport/file_chunk_requests.h"
#include "transport/file_push_sender.h"
#include "transport/peer_interface.h"

QString TZRTCFileTransfer::getChecksum10(const IFileControlPtr& record, int32_t chunk) {
    return ChecksumSetFor(record, chunk);
}

void TZRTCFileTransfer::ReqFileChunk(const QString& idDest, const QString& idFile, TransferCaller CallerType,
                                     int32_t NumChunk) {
    const IFileControlPtr record = TryGetFileInfo(ReceivingList(CallerType), idFile);
    if (!record)
        return;
    SendRequestChunkFile(idDest, idFile, CallerType, NumChunk, getChecksum10(record, NumChunk));
}

void TZRTCFileTransfer::SendRequestChunkFile(const QString& idDest, const QString& idFile, TransferCaller CallerType,
                                             int32_t NumChunk, const QString& Checksum10Chunk) {
    _chunkRequests->Request(idDest, idFile, CallerType, NumChunk, Checksum10Chunk);
}

void TZRTCFileTransfer::SendFileChunk(const QString& idDest, const QString& idFile, int32_t Chunk,
                                      const QString& FChekSum, TransferCaller CallerType) {
    const IFileControlPtr record = TryGetFileInfo(SendingList(CallerType), idFile);
    if (!record) {
        WriteLog(QStringLiteral("[SendFileChunk] ") + idFile + QStringLiteral(" not founded"), false);
        return;
    }
    const std::shared_ptr<IPeer> peer = FindPeer(idDest);
    const std::shared_ptr<ITransferSession> control = DesktopControl();
    if (!peer || !control)
        return;
    if (record->State().DataChannel == 0) {
        QString label;
        const rtc_handle channel = peer->CreateDataChannelOrdered(label, DCP_kVeryLow);
        record->UpdateState([channel](TFileTransferState& state) { state.DataChannel = channel; });
        WriteLog(QStringLiteral("[SendFileChunk]: dataChannel created ") + label, false);
    }
    QByteArray data;
    int32_t uncompressed = 0;
    QString error;
    const int32_t result = record->GetChunk(data, Chunk, uncompressed, error, FChekSum, record->State().Compression);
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
        uint64_t channel = record->State().DataChannel;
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
    const bool clipboard = record->Facts().OnClipboard;
    // The progress of a file the other side pulls, or of a clipboard file this side pushes, is the
    // host event; a push of the window's files is its send progress.
    if ((CallerType == TransferCaller::Receiver && !clipboard) || (CallerType == TransferCaller::Sender && clipboard)) {
        FileTransferHostEvent progress = HostEventOf(*record, FTS_Transferring, TFT_Progress);
        progress.idHost = idDest;
        progress.BytesSended = served;
        progress.TotalBytesSendedOfFile = position;
        SyncOnHostEventFileTransfer(progress);
    } else if (CallerType == TransferCaller::Sender) {
        SyncOnSendBytes(idFile, served, record->GetSize(), position, record->Facts().OnFileTransfer, true);
    }
}

void TZRTCFileTransfer::SendRequestStartFileTransfer(const QString& idDest, const QString& idFile, TransferCaller CallerType) {
    _steps.Launch([=, this](std::stop_token) {
        try {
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
        } catch (const std::exception& e) {
            WriteLog(QStringLiteral("[TTHStartRequestChunks.Execyte] EX ") + QString::fromUtf8(e.what()), true);
        }
    });
}

void TZRTCFileTransfer::SendCompleteFile(const QString& idDest, const QString& idFile, TransferCaller CallerType) {
    if (const IFileControlPtr record = TryGetFileInfo(SendingList(CallerType), idFile);
        record && record->State().DataChannel == 0) {
        if (const uint64_t channel = TakeEndedChannel(idDest))
            record->UpdateState([channel](TFileTransferState& state) { state.DataChannel = channel; });
    }
    _pushes.Launch([=, this](std::stop_token stop) {
        try {
            TTHSendCompleteFile(*this, idDest, idFile, CallerType).Run(stop);
        } catch (const std::exception& e) {
            WriteLog(QStringLiteral("[TTHSendCompleteFile.execute]  EX ") + QString::fromUtf8(e.what()), true);
        }
    });
}
