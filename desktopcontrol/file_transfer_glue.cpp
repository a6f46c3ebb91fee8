// Where the component's interface meets the file-transfer engine: pass-through operations, and
// the entry points that mirror the peer's file-transfer commands. Each entry point builds the
// command it mirrors and hands it to the file transfer's dispatcher, as if the peer had sent it:
// the rights, the lists a caller type selects and the replies are the dispatcher's and the
// engine's, kept in one place. Without a bound engine they do nothing.
#include "desktopcontrol/zrtc_desktop_control.h"

#include "desktopcontrol/win_viewer_interface.h"
#include "transport/file_transfer_dispatcher.h"
#include "transport/peer_command_json.h"
#include "transport/peer_interface.h"
#include "transport/zrtc_file_transfer.h"

void TZRTCDesktopControl::RouteTransferCommand(const char* Operation, const QString& idPeer,
                                               const PeerCommand& Command) {
    Guarded(Operation, [&] {
        const QString text = PeerCommandToJson(Command);
        if (text.isEmpty())
            return;
        WithFileTransferDispatcher([&](FileTransferDispatcher& dispatcher) { dispatcher.HandleText(idPeer, text); });
    });
}

bool TZRTCDesktopControl::WriteFileChunk(const QString& idFile, const QByteArray& Buff, int32_t Chunk,
                                         TransferCaller CallerType, QString& Compression) {
    bool written = false;
    Guarded("WriteFileChunk", [&] {
        if (const auto engine = FileTransfer())
            written = engine->WriteFileChunk(idFile, Buff, Chunk, CallerType, Compression);
    });
    return written;
}

TZRTCFileTrasnferStatus TZRTCDesktopControl::FileTransferStatus(const QString& idFile, TransferCaller CallerType) {
    TZRTCFileTrasnferStatus status = FTS_FileError;
    Guarded("FileTransferStatus", [&] {
        if (const auto engine = FileTransfer())
            status = engine->FileTransferStatus(idFile, CallerType);
    });
    return status;
}

void TZRTCDesktopControl::ReqFileChunk(const QString& idDest, const QString& idFile, TransferCaller CallerType,
                                       int32_t NumChunk) {
    Guarded("ReqFileChunk", [&] {
        if (const auto engine = FileTransfer())
            engine->ReqFileChunk(idDest, idFile, CallerType, NumChunk);
    });
}

void TZRTCDesktopControl::RequestFile(const TRequestFileArgs& Args) {
    Guarded("RequestFile", [&] {
        const auto engine = FileTransfer();
        if (!engine || !GetClientWebRTC())
            return;
        engine->RequestFile(Args);
    });
}

void TZRTCDesktopControl::DoRequestFile(const TDoRequestFileArgs& Args) {
    PeerCommand c{.Command = PeerCommandType::ReceiveFile, .CallerType = Args.CallerType};
    c.Fname = Args.FileName;
    c.DestPath = Args.DestPath;
    c.FileSize = Args.FileSize;
    c.Attempt = Args.Attempt;
    c.LungChunk = Args.LungChunk;
    c.OnFileTransfer = Args.OnFileTransfer;
    c.OnClipboard = Args.OnClipboard;
    RouteTransferCommand("DoRequestFile", Args.idPeer, c);
}

void TZRTCDesktopControl::DoSendFileInfo(const TSendFileInfoArgs& Args) {
    PeerCommand c{.Command = PeerCommandType::SendMeFile, .CallerType = Args.CallerType};
    c.FileId = Args.idFile;
    c.Fname = Args.FileName;
    c.DestPath = Args.DestPath;
    c.LungChunk = Args.LungChunk;
    c.OnFileTransfer = Args.OnFileTransfer;
    c.OnClipboard = Args.OnClipboard;
    c.FileCompression = Args.Compression;
    c.Attempt = Args.Attempt;
    RouteTransferCommand("DoSendFileInfo", Args.idPeer, c);
}

void TZRTCDesktopControl::DoSendMeDir(const QString& idPeer, const QString& FileName, const QString& DestPath) {
    PeerCommand c{.Command = PeerCommandType::SendMeDir};
    c.Fname = FileName;
    c.DestPath = DestPath;
    RouteTransferCommand("DoSendMeDir", idPeer, c);
}

void TZRTCDesktopControl::DoSetFileInUse(const TSetFileInUseArgs& Args) {
    PeerCommand c{.Command = PeerCommandType::FileLocked};
    c.FileId = Args.FileID;
    c.FileSize = Args.Size;
    c.OnFileTransfer = Args.OnFileTransfer;
    RouteTransferCommand("DoSetFileInUse", Args.idPeer, c);
}

void TZRTCDesktopControl::DoStartRequestChunks(const TStartRequestChunksArgs& Args) {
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
    RouteTransferCommand("DoStartRequestChunks", Args.idPeer, c);
}

void TZRTCDesktopControl::DoSendFileChunk(const QString& idPeer, const QString& IdFile, int32_t ReqChunk,
                                          const QString& FChekSum, TransferCaller RQType) {
    PeerCommand c{.Command = PeerCommandType::SendMeChunk, .CallerType = RQType, .FileId = IdFile};
    c.ReqChunk = ReqChunk;
    c.FCheckSum = FChekSum;
    RouteTransferCommand("DoSendFileChunk", idPeer, c);
}

void TZRTCDesktopControl::DoCheckusumSetOK(const QString& idPeer, const QString& IdFile, int32_t ReqChunk,
                                           TransferCaller RQType) {
    PeerCommand c{.Command = PeerCommandType::Checkusum10OK, .CallerType = RQType, .FileId = IdFile};
    c.ActChunk = ReqChunk;
    RouteTransferCommand("DoCheckusumSetOK", idPeer, c);
}

void TZRTCDesktopControl::DoFileTransferComplete(const QString& idPeer, const QString& IdFile, TransferCaller RQType) {
    WriteLog(QStringLiteral("[DoFileTransferComplete] DeleteFileFromList ") + IdFile, false, false);
    RouteTransferCommand("DoFileTransferComplete", idPeer,
                         {.Command = PeerCommandType::FileComplete, .CallerType = RQType, .FileId = IdFile});
}

void TZRTCDesktopControl::DoSetFileInVerifingStatus(const QString& idPeer, const QString& IdFile,
                                                    TransferCaller RQType) {
    RouteTransferCommand("DoSetFileInVerifingStatus", idPeer,
                         {.Command = PeerCommandType::CheckingFile, .CallerType = RQType, .FileId = IdFile});
}

void TZRTCDesktopControl::DoVerFileFailed(const QString& idPeer, const QString& IdFile, bool FileInUse,
                                          TransferCaller RQType) {
    PeerCommand c{.Command = PeerCommandType::VerFFailed, .CallerType = RQType, .FileId = IdFile};
    c.FileInUse = FileInUse;
    RouteTransferCommand("DoVerFileFailed", idPeer, c);
}

void TZRTCDesktopControl::DoStopTransferFile(const QString& idPeer, const QString& IdFile) {
    RouteTransferCommand("DoStopTransferFile", idPeer,
                         {.Command = PeerCommandType::StopTransferFile, .CallerType = TransferCaller::Receiver,
                          .FileId = IdFile});
}

void TZRTCDesktopControl::DoIsVerifyEnded(const QString& idPeer, const QString& IdFile, TransferCaller RQType) {
    RouteTransferCommand("DoIsVerifyEnded", idPeer,
                         {.Command = PeerCommandType::IsVerifyEnded, .CallerType = RQType, .FileId = IdFile});
}

void TZRTCDesktopControl::DoFileTransferInError(const QString& idPeer, const QString& IdFile, TransferCaller RQType) {
    WriteLog(QStringLiteral("[DoFileTransferInError] DeleteFileFromList ") + IdFile, false, false);
    RouteTransferCommand("DoFileTransferInError", idPeer,
                         {.Command = PeerCommandType::FileError, .CallerType = RQType, .FileId = IdFile});
}

void TZRTCDesktopControl::DoSendFile(const QString& idPeer, const QString& IdFile, TransferCaller RQType) {
    RouteTransferCommand("DoSendFile", idPeer,
                         {.Command = PeerCommandType::SendFile, .CallerType = RQType, .FileId = IdFile});
}

void TZRTCDesktopControl::DoSetFileTrasferProgres(const TFileTransferProgress& Progress) {
    if (Progress.IdFile.isEmpty()) {
        WriteLog(QStringLiteral("[DoSetFileTrasferProgres] IdFile void "), true, false);
        return;
    }
    PeerCommand c{.Command = PeerCommandType::ProgFile, .CallerType = Progress.RQType,
                  .TransferType = TransferTypeLetter(Progress.TrasnferType), .FileId = Progress.IdFile,
                  .Fname = Progress.Filename, .DestPath = Progress.DestPath, .FileSize = Progress.FileSize};
    c.ByteReceive = Progress.ByteReceive;
    c.FileProg = Progress.FileProg;
    c.OnClipboard = Progress.OnClipboard;
    c.OnFileTransfer = true;
    RouteTransferCommand("DoSetFileTrasferProgres", Progress.idPeer, c);
}

void TZRTCDesktopControl::DoSendPathToForm(const QString& idPeer, const QString& DropPath) {
    Guarded("DoSendPathToForm", [&] {
        if (const auto viewer = IViewer(idPeer))
            viewer->SendPathToForm(DropPath);
    });
}
