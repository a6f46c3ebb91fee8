#include "desktopcontrol/files/transfer_engine_link.h"

#include "desktopcontrol/session/session_binding.h"
#include "desktopcontrol/session/session_log.h"
#include "transport/file_transfer_dispatcher.h"
#include "transport/peer_command_json.h"
#include "transport/zrtc_file_transfer.h"

TransferEngineLink::TransferEngineLink(SessionParts Parts, TWithDispatcher WithDispatcher)
    : FParts(Parts), FWithDispatcher(std::move(WithDispatcher)) {}

void TransferEngineLink::Route(const char* Operation, const QString& idPeer,
                                               const PeerCommand& Command) {
    FParts.Log.Guarded(Operation, [&] {
        const QString text = PeerCommandToJson(Command);
        if (text.isEmpty())
            return;
        FWithDispatcher([&](FileTransferDispatcher& dispatcher) { dispatcher.HandleText(idPeer, text); });
    });
}

bool TransferEngineLink::WriteFileChunk(const QString& idFile, const QByteArray& Buff, int32_t Chunk,
                                         TransferCaller CallerType, QString& Compression) {
    bool written = false;
    FParts.Log.Guarded("WriteFileChunk", [&] {
        if (const auto engine = FParts.Binding.Engine())
            written = engine->WriteFileChunk(idFile, Buff, Chunk, CallerType, Compression);
    });
    return written;
}

TZRTCFileTrasnferStatus TransferEngineLink::FileTransferStatus(const QString& idFile, TransferCaller CallerType) {
    TZRTCFileTrasnferStatus status = FTS_FileError;
    FParts.Log.Guarded("FileTransferStatus", [&] {
        if (const auto engine = FParts.Binding.Engine())
            status = engine->FileTransferStatus(idFile, CallerType);
    });
    return status;
}

void TransferEngineLink::ReqFileChunk(const QString& idDest, const QString& idFile, TransferCaller CallerType,
                                       int32_t NumChunk) {
    FParts.Log.Guarded("ReqFileChunk", [&] {
        if (const auto engine = FParts.Binding.Engine())
            engine->ReqFileChunk(idDest, idFile, CallerType, NumChunk);
    });
}

void TransferEngineLink::RequestFile(const IDesktopControl::TRequestFileArgs& Args) {
    FParts.Log.Guarded("RequestFile", [&] {
        const auto engine = FParts.Binding.Engine();
        if (!engine || !FParts.Binding.Client())
            return;
        engine->RequestFile(Args);
    });
}

void TransferEngineLink::DoRequestFile(const IDesktopControl::TDoRequestFileArgs& Args) {
    PeerCommand c{.Command = PeerCommandType::ReceiveFile, .CallerType = Args.CallerType};
    c.Fname = Args.FileName;
    c.DestPath = Args.DestPath;
    c.FileSize = Args.FileSize;
    c.Attempt = Args.Attempt;
    c.LungChunk = Args.LungChunk;
    c.OnFileTransfer = Args.OnFileTransfer;
    c.OnClipboard = Args.OnClipboard;
    Route("DoRequestFile", Args.idPeer, c);
}

void TransferEngineLink::DoSendFileInfo(const IDesktopControl::TSendFileInfoArgs& Args) {
    PeerCommand c{.Command = PeerCommandType::SendMeFile, .CallerType = Args.CallerType};
    c.FileId = Args.idFile;
    c.Fname = Args.FileName;
    c.DestPath = Args.DestPath;
    c.LungChunk = Args.LungChunk;
    c.OnFileTransfer = Args.OnFileTransfer;
    c.OnClipboard = Args.OnClipboard;
    c.FileCompression = Args.Compression;
    c.Attempt = Args.Attempt;
    Route("DoSendFileInfo", Args.idPeer, c);
}

void TransferEngineLink::DoSendMeDir(const QString& idPeer, const QString& FileName, const QString& DestPath) {
    PeerCommand c{.Command = PeerCommandType::SendMeDir};
    c.Fname = FileName;
    c.DestPath = DestPath;
    Route("DoSendMeDir", idPeer, c);
}

void TransferEngineLink::DoSetFileInUse(const IDesktopControl::TSetFileInUseArgs& Args) {
    PeerCommand c{.Command = PeerCommandType::FileLocked};
    c.FileId = Args.FileID;
    c.FileSize = Args.Size;
    c.OnFileTransfer = Args.OnFileTransfer;
    Route("DoSetFileInUse", Args.idPeer, c);
}

void TransferEngineLink::DoStartRequestChunks(const IDesktopControl::TStartRequestChunksArgs& Args) {
    PeerCommand c{.Command = PeerCommandType::InfoFile, .CallerType = Args.RQType};
    c.FileId = Args.IdFile;
    c.FileSize = Args.FileSize;
    c.NChunks = Args.NChunks;
    c.FCheckSum = Args.FCheckSum;
    c.FileInUse = Args.FileInUse;
    c.OnFileTransfer = Args.onFileTransfer;
    c.FLastWrite = Args.LastWrite;
    c.FileCompression = Args.FileCompression;
    c.FileAttribute = Args.FileAttribute;
    Route("DoStartRequestChunks", Args.idPeer, c);
}

void TransferEngineLink::DoSendFileChunk(const QString& idPeer, const QString& IdFile, int32_t ReqChunk,
                                          const QString& FChekSum, TransferCaller RQType) {
    PeerCommand c{.Command = PeerCommandType::SendMeChunk, .CallerType = RQType, .FileId = IdFile};
    c.ReqChunk = ReqChunk;
    c.FCheckSum = FChekSum;
    Route("DoSendFileChunk", idPeer, c);
}

void TransferEngineLink::DoCheckusumSetOK(const QString& idPeer, const QString& IdFile, int32_t ReqChunk,
                                           TransferCaller RQType) {
    PeerCommand c{.Command = PeerCommandType::Checkusum10OK, .CallerType = RQType, .FileId = IdFile};
    c.ActChunk = ReqChunk;
    Route("DoCheckusumSetOK", idPeer, c);
}

void TransferEngineLink::DoFileTransferComplete(const QString& idPeer, const QString& IdFile, TransferCaller RQType) {
    FParts.Log.Write(QStringLiteral("[DoFileTransferComplete] DeleteFileFromList ") + IdFile, false);
    Route("DoFileTransferComplete", idPeer,
                         {.Command = PeerCommandType::FileComplete, .CallerType = RQType, .FileId = IdFile});
}

void TransferEngineLink::DoSetFileInVerifingStatus(const QString& idPeer, const QString& IdFile,
                                                    TransferCaller RQType) {
    Route("DoSetFileInVerifingStatus", idPeer,
                         {.Command = PeerCommandType::CheckingFile, .CallerType = RQType, .FileId = IdFile});
}

void TransferEngineLink::DoVerFileFailed(const QString& idPeer, const QString& IdFile, bool FileInUse,
                                          TransferCaller RQType) {
    PeerCommand c{.Command = PeerCommandType::VerFFailed, .CallerType = RQType, .FileId = IdFile};
    c.FileInUse = FileInUse;
    Route("DoVerFileFailed", idPeer, c);
}

void TransferEngineLink::DoStopTransferFile(const QString& idPeer, const QString& IdFile) {
    Route("DoStopTransferFile", idPeer,
                         {.Command = PeerCommandType::StopTransferFile, .CallerType = TransferCaller::Receiver,
                          .FileId = IdFile});
}

void TransferEngineLink::DoIsVerifyEnded(const QString& idPeer, const QString& IdFile, TransferCaller RQType) {
    Route("DoIsVerifyEnded", idPeer,
                         {.Command = PeerCommandType::IsVerifyEnded, .CallerType = RQType, .FileId = IdFile});
}

void TransferEngineLink::DoFileTransferInError(const QString& idPeer, const QString& IdFile, TransferCaller RQType) {
    FParts.Log.Write(QStringLiteral("[DoFileTransferInError] DeleteFileFromList ") + IdFile, false);
    Route("DoFileTransferInError", idPeer,
                         {.Command = PeerCommandType::FileError, .CallerType = RQType, .FileId = IdFile});
}

void TransferEngineLink::DoSendFile(const QString& idPeer, const QString& IdFile, TransferCaller RQType) {
    Route("DoSendFile", idPeer,
                         {.Command = PeerCommandType::SendFile, .CallerType = RQType, .FileId = IdFile});
}

void TransferEngineLink::DoSetFileTrasferProgres(const IDesktopControl::TFileTransferProgress& Progress) {
    if (Progress.IdFile.isEmpty()) {
        FParts.Log.Write(QStringLiteral("[DoSetFileTrasferProgres] IdFile void "), true);
        return;
    }
    PeerCommand c{.Command = PeerCommandType::ProgFile, .CallerType = Progress.RQType,
                  .TransferType = TransferTypeLetter(Progress.TrasnferType), .FileId = Progress.IdFile,
                  .Fname = Progress.Filename, .DestPath = Progress.DestPath, .FileSize = Progress.FileSize};
    c.ByteReceive = Progress.ByteReceive;
    c.FileProg = Progress.FileProg;
    c.OnClipboard = Progress.OnClipboard;
    c.OnFileTransfer = true;
    Route("DoSetFileTrasferProgres", Progress.idPeer, c);
}

void TransferEngineLink::FetchList(const QString& idPeer, const QStringList& Lines) {
    FWithDispatcher([&](FileTransferDispatcher& dispatcher) {
        dispatcher.HandleFileList(idPeer, QByteArrayLiteral("S") + Lines.join(QStringLiteral("\r\n")).toUtf8());
    });
}
