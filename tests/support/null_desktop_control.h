#pragma once
// A session component that does nothing: every operation of IDesktopControl returns its failure
// value. Tests derive from it and override the few operations they watch (the component's workers
// reach nothing else).

#include "desktopcontrol/controls.h"
#include "desktopcontrol/desktop_control_interface.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"

class NullDesktopControl : public IDesktopControl {
public:
    int64_t GetDCBufferedAmount(uint64_t datachannel) override { return -2; }
    bool GetDcMaxSendQueueSize(uint64_t datachannel, int64_t& MaxSendQueueSize) override { return false; }
    int64_t WaitDCBufferedBelow(uint64_t datachannel, int64_t limit, std::chrono::milliseconds maxWait) override { return -2; }
    QString GetID() override { return {}; }
    QString GetPassword() override { return {}; }
    TPeerRef GetPeer(const QString& id) override { return {}; }
    std::shared_ptr<IFileTransfer> getFileTransfer() override { return {}; }
    std::shared_ptr<TWebRtcClientVcl> GetClientWebRTC() override { return {}; }
    TControls& GetControls() override { return FControls; }
    int32_t GetActiveMonitor() override { return 0; }
    bool ResetCalltoReconnect(const QString& id, bool SendClosingMSG) override { return false; }
    bool VideRecorderDLL_Loaded() override { return false; }
    QPoint TranslateCoordinatesOnActiveMonitor(int32_t X, int32_t Y) override { return {}; }
    bool WriteFileChunk(const QString& idFile, const QByteArray& Buff, int32_t Chunk, TransferCaller CallerType, QString& Compression) override { return false; }
    TZRTCFileTrasnferStatus FileTransferStatus(const QString& idFile, TransferCaller CallerType) override { return FTS_FileError; }
    bool SecureSendPackToPeer(const QString& idPeer, TPackType SendType, const QString& msg_txt, uint64_t& datachannel, bool CreateDataChannel, const QByteArray& msg_data, int MSTimeOut) override { return false; }
    void GetFileList(const QString& IdRemte, const QString& Folder) override {}
    void RenameFileOrDir(const QString& idDest, const QString& OldName, const QString& NewName) override {}
    void DeleteFileOrDir(const QString& idDest, const QString& FilePath) override {}
    void DeleteFilesOrDirectory(const QString& idDest, const QStringList& ListTodelete) override {}
    void DeleteFilesOrDirectoryOO(const QString& idDest, const QStringList& ListTodelete) override {}
    void Makedir(const QString& idDest, const QString& Dir) override {}
    void RequestFile(const TRequestFileArgs& Args) override {}
    void SetClientWebRTC(const std::shared_ptr<TWebRtcClientVcl>& Value) override {}
    void ClientWebRTCReceiveData(const TPeerRef& Sender, const QString& Data) override {}
    void ClientWebRTCReceiveDataJSON(const TPeerRef& Sender, const nlohmann::ordered_json& JSON) override {}
    void ClientWebRTCRenderFrame(TWebRtcClientVcl* Sender, bool Local, bool YuvFrame, int32_t Rotation, const QString& id, int32_t width, int32_t height) override {}
    void ClientWebRTCReceiveDataByte(const TPeerRef& Sender, const QByteArray& Data) override {}
    void ClientWebRTCReceiveFilesList(const TPeerRef& Sender, const QByteArray& Data) override {}
    void SendRotateScreen(const TPeerRef& Peer) override {}
    void SendLockToDevice(const TPeerRef& Peer) override {}
    void SendBackToDevice(const TPeerRef& Peer) override {}
    void SendRecentsToDevice(const TPeerRef& Peer) override {}
    void SendVolumeUpToDevice(const TPeerRef& Peer) override {}
    void SendVolumeDownToDevice(const TPeerRef& Peer) override {}
    void SendPowerToDevice(const TPeerRef& Peer) override {}
    void SendSettingsToDevice(const TPeerRef& Peer) override {}
    void SendHomeToDevice(const TPeerRef& Peer) override {}
    void DoOnPeerEvent(const QString& idPerr, TPerrEvent PeerEvent) override {}
    void WriteLog(const QString& msg, bool Error, bool WriteHovewer) override {}
    void ReqFileChunk(const QString& idDest, const QString& idFile, TransferCaller CallerType, int32_t NumChunk) override {}
    void SendMonitorResolutions(const QString& idPeer) override {}
    void SetScreenResolutions(const QString& idPeer, const std::vector<TZRTCScreenResolution>& ScreenResolutions) override {}
    void SendMonitorsUpdate(int32_t ActiveMonitor) override {}
    bool ChangeDisplayMode(int32_t numon, int32_t idSetting, const TZRTCScreenResolution& ScreenResolution) override { return false; }
    void ViewerOnChangeMonitorResolution(const QString& idPeer, int32_t Width, int32_t Height) override {}
    void SetControlAlive(const QString& idPeer) override {}
    void SetGUIState(const QString& idPeer, bool isOn) override {}
    void SendGUIStatus(const QString& idPeer) override {}
    void RestartStreaming() override {}
    void HostCloseConnection(const QString& idPeer, TReasonsToDisconnect Reason) override {}
    void SendHostInfo(const QString& idPeer) override {}
    void ReqCloseCall(const QString& id) override {}
    void DoOnReceiveCMDAppMessage(const QString& idPeer, const QString& MSG) override {}
    void SetCursorView(const QString& idPeer, const TCursorView& View) override {}
    void SendDirecotryFilesListToPeer(const QString& idPeer, const QString& NameFolder) override {}
    void SendDirectoryFilesListToPeerOO(const QString& idPeer, const QString& NameFolder) override {}
    void FileRename(const QString& idPeer, const QString& OldName, const QString& NewName) override {}
    void FileIsRemoved(const QString& idPeer, const QString& FileName) override {}
    void FilesIsRemoved(const QString& idPeer, const QString& FileList) override {}
    void DeleteFiles(const QString& idPeer, const QString& FileList) override {}
    void CreateDirectory(const QString& idPeer, const QString& DirName) override {}
    void DirIsCreated(const QString& idPeer, const QString& DirName) override {}
    void DoRequestChunkFileToPrint(const QString& idPeer, const QString& idFile, int64_t FileSize, int32_t NChunks) override {}
    void DoRequestFileToPrint(const QString& idPeer, const QString& idFile, int64_t FileSize, int32_t NChunks) override {}
    void DoSendChunkOfFileToPrint(const QString& idPeer, const QString& idFile, int32_t ActChunk) override {}
    void DoAbortFilteToPrint(const QString& idPeer) override {}
    void DoOnSendFileToPrint(const QString& idPeer, const QString& idFile, bool Aborted, bool Error) override {}
    void DoSendFileInfo(const TSendFileInfoArgs& Args) override {}
    void DoSendMeDir(const QString& idPeer, const QString& FileName, const QString& DestPath) override {}
    void DoRequestFile(const TDoRequestFileArgs& Args) override {}
    void DoSetFileInUse(const TSetFileInUseArgs& Args) override {}
    void DoStartRequestChunks(const TStartRequestChunksArgs& Args) override {}
    void DoSendFileChunk(const QString& idPeer, const QString& IdFile, int32_t ReqChunk, const QString& FChekSum, TransferCaller RQType) override {}
    void DoCheckusumSetOK(const QString& idPeer, const QString& IdFile, int32_t ReqChunk, TransferCaller RQType) override {}
    void DoFileTransferComplete(const QString& idPeer, const QString& IdFile, TransferCaller RQType) override {}
    void DoSetFileInVerifingStatus(const QString& idPeer, const QString& IdFile, TransferCaller RQType) override {}
    void DoVerFileFailed(const QString& idPeer, const QString& IdFile, bool FileInUse, TransferCaller RQType) override {}
    void DoStopTransferFile(const QString& idPeer, const QString& IdFile) override {}
    void DoIsVerifyEnded(const QString& idPeer, const QString& IdFile, TransferCaller RQType) override {}
    void DoFileTransferInError(const QString& idPeer, const QString& IdFile, TransferCaller RQType) override {}
    void DoSendFile(const QString& idPeer, const QString& IdFile, TransferCaller RQType) override {}
    void DoSetFileTrasferProgres(const TFileTransferProgress& Progress) override {}
    void DoSendPathToForm(const QString& idPeer, const QString& DropPath) override {}
    void DoSendClipboard(const QString& idPeer) override {}
    void DoOnReceiveClipboard(const QString& idPeer, const QString& ClipboardFormat) override {}
    void DoWriteChunkReceived(const TPeerRef& Peer, const QByteArray& data) override {}
    bool IsNewProcedure() override { return false; }
    QByteArray GetClibBoard() override { return {}; }
    bool PeerAcceptJSON(const QString& idPeer) override { return false; }
    bool SendLogonInfoStatusMessage(const QString& idPeer, const QString& Value) override { return false; }
    bool SendSimulateInput(const QString& idPeer, const QString& value, const QString& KeyboardLayout) override { return false; }
    std::shared_ptr<TTFileToPrint> GetFileToPrint(const QString& idFile) override { return {}; }
    bool AddFileToPrint(const std::shared_ptr<TTFileToPrint>& FileToPrint) override { return false; }
    bool EditFileToPrint(const std::shared_ptr<TTFileToPrint>& FileToPrint) override { return false; }
    bool DeleteFileToPrintID(const QString& idFile, QString& FileName) override { return false; }
    bool RemoveAllFileToPrint() override { return false; }
    bool RemoveAllFileToPrintToPeer(const QString& idPeer) override { return false; }
    void SendEndFileToPrint(const QString& idFile, const TPeerRef& peer, QChar Opt) override {}
    void DoOnReceiveFileToPrint(const QString& PeerId, const QString& IDFile, const QString& TitleDoc, TFileToPrintStatus Status, const QByteArray& Data) override {}
    void DoOnRemoveControl(const IControlPCPtr& ControlRemoved) override {}
    void DoOnSendingfileToPrint(const QString& id, const QString& idFile, TFileToPrintStatus Status, int32_t Progress, int32_t ToSend, int32_t Sending) override {}
    bool GetStopAllThread() override { return false; }
    void StopStreaming() override {}
    std::shared_ptr<IWinViewer> IViewer(const QString& id) override { return {}; }
    QByteArray MakePakToSendList(const QStringList& data, QChar ListType) override { return {}; }
    QByteArray MakePakToSendList00(const QStringList& data, QChar ListType) override { return {}; }

private:
    TControls FControls;
};

#pragma GCC diagnostic pop
