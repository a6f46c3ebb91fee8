#pragma once
// Where the session meets the file-transfer engine: the engine's calls passed through, and the
// entry points that mirror the peer's file-transfer commands. Each entry point builds the command
// it mirrors and hands it to the file transfer's dispatcher, as if the peer had sent it: the
// rights, the lists a caller type selects and the replies are the dispatcher's and the engine's,
// kept in one place. Without a bound engine they do nothing. Part of the files service; each call
// runs on its caller's thread (the engine's workers, as a rule) and logs what it throws.

#include "desktopcontrol/desktop_control_interface.h"
#include "desktopcontrol/session/session_parts.h"

#include <QString>
#include <functional>

class FileTransferDispatcher;
struct PeerCommand;

class TransferEngineLink {
public:
    // Runs Use with the dispatcher over the session for one message; false (nothing done) without
    // a bound engine.
    using TWithDispatcher = std::function<bool(const std::function<void(FileTransferDispatcher&)>& Use)>;

    TransferEngineLink(SessionParts Parts, TWithDispatcher WithDispatcher);

    // --- The engine's calls ----------------------------------------------------------------------
    bool WriteFileChunk(const QString& idFile, const QByteArray& Buff, int32_t Chunk, TransferCaller CallerType,
                        QString& Compression);
    // FTS_FileError without an engine.
    TZRTCFileTrasnferStatus FileTransferStatus(const QString& idFile, TransferCaller CallerType);
    void ReqFileChunk(const QString& idDest, const QString& idFile, TransferCaller CallerType, int32_t NumChunk);
    // Nothing without a bound client.
    void RequestFile(const IDesktopControl::TRequestFileArgs& Args);

    // --- The peer's commands, mirrored ------------------------------------------------------------
    void DoRequestFile(const IDesktopControl::TDoRequestFileArgs& Args);
    void DoSendFileInfo(const IDesktopControl::TSendFileInfoArgs& Args);
    void DoSendMeDir(const QString& idPeer, const QString& FileName, const QString& DestPath);
    void DoSetFileInUse(const IDesktopControl::TSetFileInUseArgs& Args);
    void DoStartRequestChunks(const IDesktopControl::TStartRequestChunksArgs& Args);
    void DoSendFileChunk(const QString& idPeer, const QString& IdFile, int32_t ReqChunk, const QString& FChekSum,
                         TransferCaller RQType);
    void DoCheckusumSetOK(const QString& idPeer, const QString& IdFile, int32_t ReqChunk, TransferCaller RQType);
    void DoFileTransferComplete(const QString& idPeer, const QString& IdFile, TransferCaller RQType);
    void DoSetFileInVerifingStatus(const QString& idPeer, const QString& IdFile, TransferCaller RQType);
    void DoVerFileFailed(const QString& idPeer, const QString& IdFile, bool FileInUse, TransferCaller RQType);
    void DoStopTransferFile(const QString& idPeer, const QString& IdFile);
    void DoIsVerifyEnded(const QString& idPeer, const QString& IdFile, TransferCaller RQType);
    void DoFileTransferInError(const QString& idPeer, const QString& IdFile, TransferCaller RQType);
    void DoSendFile(const QString& idPeer, const QString& IdFile, TransferCaller RQType);
    void DoSetFileTrasferProgres(const IDesktopControl::TFileTransferProgress& Progress);

    // A list of files to fetch ('S', its lines in the PC reading) to the dispatcher, which takes
    // files only into folders this side asked for.
    void FetchList(const QString& idPeer, const QStringList& Lines);

private:
    // The command handed to the dispatcher as if idPeer had sent it; "[Operation] EX " logged.
    void Route(const char* Operation, const QString& idPeer, const PeerCommand& Command);

    SessionParts FParts;
    const TWithDispatcher FWithDispatcher;
};
