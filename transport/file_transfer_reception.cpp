// Chunk reception, as the engine's operations: the work is FileChunkReceiver's; here are the
// answers to the sender once a chunk or a set is stored, and the end of a verification.

#include "transport/zrtc_file_transfer.h"

#include "transport/file_chunk_receiver.h"

void TZRTCFileTransfer::StartRequestChunks(const FileDescriptionParams& p) {
    _receiver->StartRequestChunks(p);
}

bool TZRTCFileTransfer::WriteFileChunk(const QString& idFile, const QByteArray& Buff, int32_t Chunk,
                                       TransferCaller CallerType, QString& Compression) {
    return _receiver->WriteFileChunk(idFile, Buff, Chunk, CallerType, Compression);
}

bool TZRTCFileTransfer::WriteFileSetChunkFromLocal(const QString& idFile, int32_t Chunk, TransferCaller CallerType,
                                                   bool& IsEof) {
    return _receiver->WriteFileSetChunkFromLocal(idFile, Chunk, CallerType, IsEof);
}

void TZRTCFileTransfer::EndStalledPushes() { _receiver->EndStalledPushes(); }

void TZRTCFileTransfer::VerifyIsEnded(const QString& idDest, const QString& idFile, TransferCaller CallerType) {
    WriteLog(QStringLiteral("[VerifyIsEnded]: ") + idFile, false);
    if (!TryGetFileInfo(ReceivingList(CallerType), idFile) || !FindPeer(idDest))
        return;
    PeerCommand ask;
    ask.Command = PeerCommandType::IsVerifyEnded;
    ask.CallerType = CallerType;
    ask.FileId = idFile;
    Send(idDest, ask);
}

bool TZRTCFileTransfer::IsVerifyEnded(const QString& idFile, TransferCaller CallerType) {
    const TransferList list = SendingList(CallerType);
    return list != TransferList::None && !TryGetFileInfo(list, idFile);
}

void TZRTCFileTransfer::AnswerChunkStored(const QString& idPeer, const QString& idFile, TransferCaller CallerType,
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

void TZRTCFileTransfer::AnswerIsVerifyEnded(const QString& idPeer, const QString& idFile, TransferCaller CallerType) {
    if (!IsVerifyEnded(idFile, CallerType))
        return;
    PeerCommand done;
    done.Command = PeerCommandType::FileComplete;
    done.CallerType = CallerType;
    done.FileId = idFile;
    Send(idPeer, done);
}

void TZRTCFileTransfer::UpdateFileTransferStats(const QString& idFile, TransferCaller RQType, int64_t MSToReceiveChunk,
                                                int64_t CompressedPacketSize, int64_t BytesOfFileReceived) {
    const IFileControlPtr record = TryGetFileInfo(SendingList(RQType), idFile);
    if (!record || record->Facts().Id != idFile)
        return;
    record->UpdateState([&](TFileTransferState& state) {
        state.MSecToReceiveLastChunk = MSToReceiveChunk;
        state.SizeLastChunkSended = int32_t(CompressedPacketSize);
        state.BytesOfFileReceived += BytesOfFileReceived;
    });
}
