#pragma once
// The session component as the rest of the component pack reaches it: the file-transfer engine
// (through the narrower ITransferSession this derives from), the component's worker threads, the
// cursor feed, the desktop event queue, the received-file-list and print threads, the remote file
// list and the viewer. Holders that may outlive the component keep a std::weak_ptr, which reads
// empty once the component's destruction has begun: a worker that cannot lock it skips its call.
//
// The operations keep their order; each is described with the component (zrtc_desktop_control.h).
// No operation throws: a failure is logged "[Name] EX ..." and the failure value returned.

#include "desktopcontrol/control_pc.h"
#include "desktopcontrol/desktop_control_types.h"
#include "transport/file_to_print.h"
#include "transport/file_transfer_calls.h"
#include "transport/file_transfer_types.h"
#include "transport/transfer_session.h"

#include <QByteArray>
#include <QChar>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <vector>

class IFileTransfer;
class IPeer;
class IWinViewer;
class TControls;
class TWebRtcClientVcl;

class IDesktopControl : public ITransferSession {
public:
    using TPeerRef = std::shared_ptr<IPeer>;

    QString GetID() override = 0;                                                        // 1
    virtual QString GetPassword() = 0;                                                   // 2
    TPeerRef GetPeer(const QString& id) override = 0;                                    // 3
    virtual std::shared_ptr<IFileTransfer> getFileTransfer() = 0;                        // 4
    virtual std::shared_ptr<TWebRtcClientVcl> GetClientWebRTC() = 0;                     // 5
    virtual TControls& GetControls() = 0;                                                // 6
    virtual int32_t GetActiveMonitor() = 0;                                              // 7
    virtual bool ResetCalltoReconnect(const QString& id, bool SendClosingMSG) = 0;       // 8
    virtual bool VideRecorderDLL_Loaded() = 0;                                           // 9
    virtual QPoint TranslateCoordinatesOnActiveMonitor(int32_t X, int32_t Y) = 0;        // 10
    virtual bool WriteFileChunk(const QString& idFile, const QByteArray& Buff, int32_t Chunk,
                                TransferCaller CallerType, QString& Compression) = 0;    // 11
    virtual TZRTCFileTrasnferStatus FileTransferStatus(const QString& idFile, TransferCaller CallerType) = 0;  // 12
    bool SecureSendPackToPeer(const QString& idPeer, TPackType SendType, const QString& msg_txt,
                              uint64_t& datachannel, bool CreateDataChannel, const QByteArray& msg_data,
                              int MSTimeOut) override = 0;                               // 13
    virtual void GetFileList(const QString& IdRemte, const QString& Folder) = 0;         // 14
    virtual void RenameFileOrDir(const QString& idDest, const QString& OldName, const QString& NewName) = 0;  // 15
    virtual void DeleteFileOrDir(const QString& idDest, const QString& FilePath) = 0;    // 16
    virtual void DeleteFilesOrDirectory(const QString& idDest, const QStringList& ListTodelete) = 0;    // 17
    virtual void DeleteFilesOrDirectoryOO(const QString& idDest, const QStringList& ListTodelete) = 0;  // 18
    virtual void Makedir(const QString& idDest, const QString& Dir) = 0;                 // 19
    // The receiving side's ask for a file: the engine's own arguments, passed through as they are.
    using TRequestFileArgs = RequestFileParams;
    virtual void RequestFile(const TRequestFileArgs& Args) = 0;                          // 20
    virtual void SetClientWebRTC(const std::shared_ptr<TWebRtcClientVcl>& Value) = 0;    // 21
    virtual void ClientWebRTCReceiveData(const TPeerRef& Sender, const QString& Data) = 0;                 // 22
    virtual void ClientWebRTCReceiveDataJSON(const TPeerRef& Sender, const nlohmann::ordered_json& JSON) = 0;  // 23
    virtual void ClientWebRTCRenderFrame(TWebRtcClientVcl* Sender, bool Local, bool YuvFrame, int32_t Rotation,
                                         const QString& id, int32_t width, int32_t height) = 0;            // 24
    virtual void ClientWebRTCReceiveDataByte(const TPeerRef& Sender, const QByteArray& Data) = 0;          // 25
    virtual void ClientWebRTCReceiveFilesList(const TPeerRef& Sender, const QByteArray& Data) = 0;         // 26
    virtual void SendRotateScreen(const TPeerRef& Peer) = 0;                             // 27
    virtual void SendLockToDevice(const TPeerRef& Peer) = 0;                             // 28
    virtual void SendBackToDevice(const TPeerRef& Peer) = 0;                             // 29
    virtual void SendRecentsToDevice(const TPeerRef& Peer) = 0;                          // 30
    virtual void SendVolumeUpToDevice(const TPeerRef& Peer) = 0;                         // 31
    virtual void SendVolumeDownToDevice(const TPeerRef& Peer) = 0;                       // 32
    virtual void SendPowerToDevice(const TPeerRef& Peer) = 0;                            // 33
    virtual void SendSettingsToDevice(const TPeerRef& Peer) = 0;                         // 34
    virtual void SendHomeToDevice(const TPeerRef& Peer) = 0;                             // 35
    virtual void DoOnPeerEvent(const QString& idPerr, TPerrEvent PeerEvent) = 0;         // 36
    virtual void WriteLog(const QString& msg, bool Error, bool WriteHovewer) = 0;        // 37
    virtual void ReqFileChunk(const QString& idDest, const QString& idFile, TransferCaller CallerType,
                              int32_t NumChunk) = 0;                                     // 38
    virtual void SendMonitorResolutions(const QString& idPeer) = 0;                      // 39
    virtual void SetScreenResolutions(const QString& idPeer,
                                      const std::vector<TZRTCScreenResolution>& ScreenResolutions) = 0;  // 40
    virtual void SendMonitorsUpdate(int32_t ActiveMonitor) = 0;                          // 41
    virtual bool ChangeDisplayMode(int32_t numon, int32_t idSetting,
                                   const TZRTCScreenResolution& ScreenResolution) = 0;   // 42
    virtual void ViewerOnChangeMonitorResolution(const QString& idPeer, int32_t Width, int32_t Height) = 0;  // 43
    virtual void SetControlAlive(const QString& idPeer) = 0;                             // 44
    virtual void SetGUIState(const QString& idPeer, bool isOn) = 0;                      // 45
    virtual void SendGUIStatus(const QString& idPeer) = 0;                               // 46
    virtual void RestartStreaming() = 0;                                                 // 47
    virtual void HostCloseConnection(const QString& idPeer, TReasonsToDisconnect Reason) = 0;  // 48
    virtual void SendHostInfo(const QString& idPeer) = 0;                                // 49
    virtual void ReqCloseCall(const QString& id) = 0;                                    // 50
    virtual void DoOnReceiveCMDAppMessage(const QString& idPeer, const QString& MSG) = 0;  // 51
    struct TCursorView {
        QString CType;
        QPoint Position;
        bool IsGUIActive = false;
        bool AltKeyboard = false;
        bool CapsLockActive = false;
        bool isExplorerEX = false;
    };
    virtual void SetCursorView(const QString& idPeer, const TCursorView& View) = 0;      // 52
    virtual void SendDirecotryFilesListToPeer(const QString& idPeer, const QString& NameFolder) = 0;    // 53
    virtual void SendDirectoryFilesListToPeerOO(const QString& idPeer, const QString& NameFolder) = 0;  // 54
    virtual void FileRename(const QString& idPeer, const QString& OldName, const QString& NewName) = 0;  // 55
    virtual void FileIsRemoved(const QString& idPeer, const QString& FileName) = 0;      // 56
    virtual void FilesIsRemoved(const QString& idPeer, const QString& FileList) = 0;     // 57
    virtual void DeleteFiles(const QString& idPeer, const QString& FileList) = 0;        // 58
    virtual void CreateDirectory(const QString& idPeer, const QString& DirName) = 0;     // 59
    virtual void DirIsCreated(const QString& idPeer, const QString& DirName) = 0;        // 60
    virtual void DoRequestChunkFileToPrint(const QString& idPeer, const QString& idFile, int64_t FileSize,
                                           int32_t NChunks) = 0;                         // 61
    virtual void DoRequestFileToPrint(const QString& idPeer, const QString& idFile, int64_t FileSize,
                                      int32_t NChunks) = 0;                              // 62
    virtual void DoSendChunkOfFileToPrint(const QString& idPeer, const QString& idFile, int32_t ActChunk) = 0;  // 63
    virtual void DoAbortFilteToPrint(const QString& idPeer) = 0;                         // 64
    virtual void DoOnSendFileToPrint(const QString& idPeer, const QString& idFile, bool Aborted, bool Error) = 0;  // 65
    struct TSendFileInfoArgs {
        QString idPeer;
        int32_t LungChunk = 0;
        QString FileName;
        QString idFile;
        QString DestPath;
        TransferCaller CallerType = TransferCaller::Unknown;
        bool OnFileTransfer = false;
        bool OnClipboard = false;
        QString Compression;
        int32_t Attempt = 0;
    };
    virtual void DoSendFileInfo(const TSendFileInfoArgs& Args) = 0;                      // 66
    virtual void DoSendMeDir(const QString& idPeer, const QString& FileName, const QString& DestPath) = 0;  // 67
    struct TDoRequestFileArgs {
        QString idPeer;
        int32_t LungChunk = 0;
        QString FileName;
        int64_t FileSize = 0;
        QString DestPath;
        int32_t Attempt = 0;
        TransferCaller CallerType = TransferCaller::Unknown;
        bool OnFileTransfer = false;
        bool OnClipboard = false;
    };
    virtual void DoRequestFile(const TDoRequestFileArgs& Args) = 0;                      // 68
    struct TSetFileInUseArgs {
        QString idPeer;
        QString FileID;
        QString FileName;
        int64_t Size = 0;
        bool OnFileTransfer = false;
    };
    virtual void DoSetFileInUse(const TSetFileInUseArgs& Args) = 0;                      // 69
    struct TStartRequestChunksArgs {
        QString idPeer;
        QString IdFile;
        int64_t FileSize = 0;
        int32_t NChunks = 0;
        QString FCheckSum;
        bool FileInUse = false;
        bool onFileTransfer = false;
        QString LastWrite;
        QString FileCompression;
        TransferCaller RQType = TransferCaller::Unknown;
        int32_t FileAttribute = 0;
    };
    virtual void DoStartRequestChunks(const TStartRequestChunksArgs& Args) = 0;          // 70
    virtual void DoSendFileChunk(const QString& idPeer, const QString& IdFile, int32_t ReqChunk,
                                 const QString& FChekSum, TransferCaller RQType) = 0;    // 71
    virtual void DoCheckusumSetOK(const QString& idPeer, const QString& IdFile, int32_t ReqChunk,
                                  TransferCaller RQType) = 0;                            // 72
    virtual void DoFileTransferComplete(const QString& idPeer, const QString& IdFile, TransferCaller RQType) = 0;  // 73
    virtual void DoSetFileInVerifingStatus(const QString& idPeer, const QString& IdFile,
                                           TransferCaller RQType) = 0;                   // 74
    virtual void DoVerFileFailed(const QString& idPeer, const QString& IdFile, bool FileInUse,
                                 TransferCaller RQType) = 0;                             // 75
    virtual void DoStopTransferFile(const QString& idPeer, const QString& IdFile) = 0;   // 76
    virtual void DoIsVerifyEnded(const QString& idPeer, const QString& IdFile, TransferCaller RQType) = 0;        // 77
    virtual void DoFileTransferInError(const QString& idPeer, const QString& IdFile, TransferCaller RQType) = 0;  // 78
    virtual void DoSendFile(const QString& idPeer, const QString& IdFile, TransferCaller RQType) = 0;             // 79
    struct TFileTransferProgress {
        QString idPeer;
        QString IdFile;
        QString Filename;
        QString DestPath;
        TTRansferType TrasnferType = TTRansferType::TTUnknow;
        int64_t FileSize = 0;
        int64_t ByteReceive = 0;
        int32_t FileProg = 0;
        bool OnClipboard = false;
        TransferCaller RQType = TransferCaller::Unknown;
    };
    virtual void DoSetFileTrasferProgres(const TFileTransferProgress& Progress) = 0;     // 80
    virtual void DoSendPathToForm(const QString& idPeer, const QString& DropPath) = 0;   // 81
    virtual void DoSendClipboard(const QString& idPeer) = 0;                             // 82
    virtual void DoOnReceiveClipboard(const QString& idPeer, const QString& ClipboardFormat) = 0;  // 83
    virtual void DoWriteChunkReceived(const TPeerRef& Peer, const QByteArray& data) = 0;  // 84
    virtual bool IsNewProcedure() = 0;                                                   // 85
    virtual QByteArray GetClibBoard() = 0;                                               // 86
    bool PeerAcceptJSON(const QString& idPeer) override = 0;                             // 87
    virtual bool SendLogonInfoStatusMessage(const QString& idPeer, const QString& Value) = 0;  // 88
    virtual bool SendSimulateInput(const QString& idPeer, const QString& value, const QString& KeyboardLayout) = 0;  // 89
    virtual std::shared_ptr<TTFileToPrint> GetFileToPrint(const QString& idFile) = 0;    // 90
    virtual bool AddFileToPrint(const std::shared_ptr<TTFileToPrint>& FileToPrint) = 0;  // 91
    virtual bool EditFileToPrint(const std::shared_ptr<TTFileToPrint>& FileToPrint) = 0;  // 92
    virtual bool DeleteFileToPrintID(const QString& idFile, QString& FileName) = 0;      // 93
    virtual bool RemoveAllFileToPrint() = 0;                                             // 94
    virtual bool RemoveAllFileToPrintToPeer(const QString& idPeer) = 0;                  // 95
    virtual void SendEndFileToPrint(const QString& idFile, const TPeerRef& peer, QChar Opt) = 0;  // 96
    virtual void DoOnReceiveFileToPrint(const QString& PeerId, const QString& IDFile, const QString& TitleDoc,
                                        TFileToPrintStatus Status, const QByteArray& Data) = 0;  // 97
    virtual void DoOnRemoveControl(const IControlPCPtr& ControlRemoved) = 0;             // 98
    virtual void DoOnSendingfileToPrint(const QString& id, const QString& idFile, TFileToPrintStatus Status,
                                        int32_t Progress, int32_t ToSend, int32_t Sending) = 0;  // 99
    virtual bool GetStopAllThread() = 0;                                                 // 100
    virtual void StopStreaming() = 0;                                                    // 101
    virtual std::shared_ptr<IWinViewer> IViewer(const QString& id) = 0;                  // 102
    virtual QByteArray MakePakToSendList(const QStringList& data, QChar ListType) = 0;   // 103
    virtual QByteArray MakePakToSendList00(const QStringList& data, QChar ListType) = 0;  // 104
};
