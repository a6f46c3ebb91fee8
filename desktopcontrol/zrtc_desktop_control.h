#pragma once
// The session component: sits between the real-time client and the rest of the program, on both
// sides of a session. It is the facade of the session's services (calls/, input/, screen/,
// viewerscreen/, files/, chat/, clipboard/, printing/, controllers/), which it owns, wires at its
// creation and forwards to; the services share the parts of session/ (the log, the event table, the
// binding) and never call back into it; what one needs of another is a function the facade hands
// it. A peer's texts go to the routers (peer_text_dispatch.h), which reach the services the same
// way; every send goes through one guarded routine (secure_pack_send.h). The facade keeps the
// binding of the client, the hand-off of peer work off the main thread and its own few settings. The program has one, owned through std::shared_ptr by the main window;
// everything that may outlive it (worker threads, the cursor feed, the file-transfer engine,
// viewers) holds a std::weak_ptr and skips its call once that reads empty.
//
// Binding: the client and the engine belong to the main window; the component refers to them
// weakly, so a client or engine that is destroyed first simply reads as none. The client's
// fifteen events that carry peer traffic are hooked to the component's handlers through the
// client's handler table, replaced as a whole (a service's kinds straight to the service); a
// rebinding or the component's destruction unhooks them, and a handler an event had already
// taken checks that its binding is still the current one, so a late event of an old client, or
// of a destroyed component, reaches nothing.
//
// Threads: the component is used from the main thread (binding, properties, signalling), from
// the client's threads (peer messages and frames), from its workers and from the cursor feed.
// Every property is a snapshot under a lock or an atomic. No operation lets an exception escape:
// each logs "[Name] EX ..." and returns its failure value. Peer work does not run on the main
// thread: a handler that finds itself there hands its call to a one-shot thread
// (one_shot_threads.h), which calls it again through the weak interface.

#include "desktopcontrol/calls/call_service.h"
#include "desktopcontrol/chat/chat_service.h"
#include "desktopcontrol/clipboard/clipboard_service.h"
#include "desktopcontrol/controllers/controller_service.h"
#include "desktopcontrol/desktop_control_events.h"
#include "desktopcontrol/desktop_control_interface.h"
#include "desktopcontrol/drop_path_source.h"
#include "desktopcontrol/files/files_service.h"
#include "desktopcontrol/input/input_service.h"
#include "desktopcontrol/input_injector.h"
#include "desktopcontrol/peer_text_dispatch.h"
#include "desktopcontrol/printing/printing_service.h"
#include "desktopcontrol/screen/screen_service.h"
#include "desktopcontrol/session/session_binding.h"
#include "desktopcontrol/session/session_event_table.h"
#include "desktopcontrol/session/session_log.h"
#include "desktopcontrol/viewerscreen/viewer_screen_service.h"
#include "foundation/exception_text.h"
#include "foundation/guarded_value.h"
#include "platform/task_group.h"
#include "foundation/zrtc_txt_file_log.h"
#include "platform/x_monitor_list.h"
#include "transport/protocol/peer_messages.h"

#include <QHash>
#include <atomic>
#include <functional>
#include <memory>

class IDisplayConfiguration;
class TZRTCFileTransfer;
class FileTransferDispatcher;
struct TSecureSendLink;

class TZRTCDesktopControl final : public IDesktopControl, public std::enable_shared_from_this<TZRTCDesktopControl> {
public:
    // What the component uses of the host and leaves replaceable; an empty member takes the
    // program's own.
    struct TServices {
        std::shared_ptr<IInputInjector> InputInjector;
        std::shared_ptr<IDropPathSource> DropPathSource;
        std::shared_ptr<IDisplayConfiguration> Displays;
        // Whether the session is to be treated as locked, with the reason
        // (ZRTCWinLogon::GetSessionLockState of the calling thread's display).
        std::function<bool(QString& Reason)> SessionLockState;
        // Whether the program runs inside a remote session of the system (IsRemoteSession), read
        // once when the component is made.
        std::function<bool()> RemoteSession;
    };

    // Made with nothing bound, not connected, no log, nothing streaming. Main thread.
    static std::shared_ptr<TZRTCDesktopControl> Create(TServices Services = {});
    // Stops what runs for the component, gives the engine its session back, unhooks the client,
    // drains and frees the log, marks the controllers disconnected. Runs on the thread that drops
    // the last reference (the owner's, as a rule).
    ~TZRTCDesktopControl() override;
    TZRTCDesktopControl(const TZRTCDesktopControl&) = delete;
    TZRTCDesktopControl& operator=(const TZRTCDesktopControl&) = delete;

    // --- Events ------------------------------------------------------------------------------
    TZRTCDesktopControlEventsPtr Events() const { return FEventTable.Current(); }
    void SetEvents(const TZRTCDesktopControlEvents& Events) { FEventTable.Set(Events); }
    void EditEvents(const std::function<void(TZRTCDesktopControlEvents&)>& Edit) { FEventTable.Edit(Edit); }

    // --- Binding -----------------------------------------------------------------------------
    // Null while nothing is bound or once the bound client is gone.
    std::shared_ptr<TWebRtcClientVcl> ClientWebRTC() { return GetClientWebRTC(); }
    // The engine: null is ignored; otherwise the engine gets this component as its session and
    // the component's log settings. Main thread.
    void SetFileTransfer(const std::shared_ptr<TZRTCFileTransfer>& Value);
    std::shared_ptr<TZRTCFileTransfer> FileTransfer() const { return FBound.Engine(); }
    // What the component's own operations call (getFileTransfer): the bound engine, unless a
    // stand-in is put here (tests record the component's calls this way); null restores the
    // engine.
    void UseFileTransferCalls(const std::shared_ptr<IFileTransfer>& Calls) { FBound.UseEngineCalls(Calls); }

    // --- Session state -----------------------------------------------------------------------
    // Loads the monitor table and, once, the standard cursors; then connected, viewers forgotten.
    void Connect();
    // Not connected; every controller marked disconnected, every viewer failed.
    void Disconnect();
    bool Connected() const { return FConnected.load(); }
    void SetID(const QString& idRemote) { FID = idRemote; }
    // The client's peer count; 0 without a client or when the count fails.
    int32_t GetCountPeers();
    // The client's InStreaming; false without a client.
    bool InStreaming() { return FScreen.InStreaming(); }
    void GetStats(const QString& id);
    // Re-enumerates the monitors at each read.
    std::vector<ZRTCMonitor> MonitorInfo() { return FScreen.Monitors(); }
    // Whether the program runs inside a remote session of the system (fixed at creation).
    bool RemoteDesktopSession() const { return FRemoteDesktopSession; }

    // --- Properties --------------------------------------------------------------------------
    QString Version() const { return FVersion; }
    QString Password() const { return FPassword; }
    void SetPassword(const QString& Value) { FPassword = Value; }
    QString TemporaryPath() const { return FTemporaryPath; }
    void SetTemporaryPath(const QString& Value) { FTemporaryPath = Value; }
    QString TemporaryClipPath() const { return FClipboard.TemporaryPath(); }
    void SetTemporaryClipPath(const QString& Value) { FClipboard.SetTemporaryPath(Value); }
    // The paths the drop detector found last, one per line.
    QString LastClipPath() const { return FClipboard.LastDropPaths(); }
    void SetLastClipPath(const QString& Value) { FClipboard.SetLastDropPaths(Value); }
    QString DesktopPath() const { return FDesktopPath; }
    // Also the drop detector's desktop folder.
    void SetDesktopPath(const QString& Value);
    QString WinUserName() const { return FWinUserName; }
    void SetWinUserName(const QString& Value) { FWinUserName = Value; }
    QString ClipboardOnLogon() const { return FClipboard.TextOnLogon(); }
    void SetClipboardOnLogon(const QString& Value) { FClipboard.SetTextOnLogon(Value); }
    // A controller's text typed on this desktop, queued behind its input events. Any thread.
    void TypeOnDesktop(const QString& Text) { FInput.TypeText(Text); }
    // Whether this side's session is locked (the lock-screen question's answer).
    bool SessionLocked() const {
        QString reason;
        return FSessionLockState(reason);
    }
    bool DebugOn() const { return FLog.DebugOn(); }
    void SetDebugOn(bool Value) { FLog.SetDebugOn(Value); }
    // Folder of the log file, with its trailing separator.
    QString LogPath() const { return FLog.Folder(); }
    void SetLogPath(const QString& Value) { FLog.SetFolder(Value); }
    bool LogActive() const { return FLog.Active(); }
    // Switching on with a LogPath creates the log LogPath + "ZRTC_DControl_yyyymmdd.log" once;
    // switching off keeps it and writes nothing. A bound engine gets LogPath, the value and
    // DebugOn.
    void SetLogActive(bool Value);
    bool AllowChangeResolution() const { return FScreen.AllowChangeResolution(); }
    void SetAllowChangeResolution(bool Value) { FScreen.SetAllowChangeResolution(Value); }
    bool LockLocalInput() const { return FScreen.LockLocalInput(); }
    void SetLockLocalInput(bool Value) { FScreen.SetLockLocalInput(Value); }
    bool SendFileControlPrinterStopped() const { return FPrinting.Stopped(); }
    QString IDControlLastAction() const { return FInput.LastActingController(); }
    // Waits at most `limit` for the log's queued lines to reach the file.
    bool DrainLog(std::chrono::milliseconds limit) { return FLog.Drain(limit); }

    // --- Admission, streaming and closing ---------------------------------------------------------
    // The calls and the viewers of hosts are the call service's (calls/call_service.h).
    // Registers a controlling peer (before streaming starts, so the cursor feed finds it), starts
    // streaming for the first one, then hands the peer to the client; the client's peer, or null
    // (logged "[AddPeer] EX "). Main thread.
    TPeerRef AddPeer(const QString& id, int32_t endpoint, bool isControl, int32_t AtiveMonitor,
                     const TPeerValues& PeerValues, bool ForceCGICapture) {
        return FCalls.AddPeer(id, endpoint, isControl, AtiveMonitor, PeerValues, ForceCGICapture);
    }
    // Registers (or replaces) the controller at once; OnAddControl follows on a worker thread
    // when the registry grew by one. Nothing without a bound client. Any thread.
    void AddControl(const IControlPCPtr& ControlConnected) { FControllers.Admit(ControlConnected); }
    // The client's stream, a new cursor feed (the previous one asked to end), OnStartStreaming.
    void StartStreaming(int32_t ActiveMonitor) { FScreen.StartStreaming(ActiveMonitor); }
    // Controller side: "|Exec|CCall|" when asked, the call closed, the viewer taken out (the
    // caller owns it); null without a bound client.
    std::shared_ptr<IWinViewer> CloseViewerCall(const QString& id, bool SendCloseMSG) {
        return FCalls.CloseViewerCall(id, SendCloseMSG);
    }
    // Registers the viewer of a host (controller side); false without a bound client or when the
    // id has one already. The viewer's owner gives it this component.
    bool AddDViewer(const QString& id, const std::shared_ptr<IWinViewer>& DViewer) {
        return FCalls.AddViewer(id, DViewer);
    }
    std::shared_ptr<IWinViewer> getViewer(const QString& id) { return FCalls.Viewer(id); }
    int32_t getViewersCount() { return FCalls.ViewerCount(); }
    std::shared_ptr<IWinViewer> RemoveViewer(const QString& id) { return FCalls.RemoveViewer(id); }
    // The running cursor feed, null when none; tests follow its life with it.
    std::shared_ptr<TTHSendMouseCursorInfo> CursorFeed() { return FScreen.CursorFeed(); }

    // --- Monitors, display modes and host status (host side) ----------------------------------
    // The monitors, the stream and the privacy mode are the screen service's
    // (screen/screen_service.h); these are its operations under the component's names.
    void LoadMonitorsInfo() { FScreen.LoadMonitors(); }
    void ChangeActiveMonitor(int32_t NumMonitor, bool Force) { FScreen.ChangeStreamedMonitor(NumMonitor, Force); }
    void SendMonitorResolutions(const TPeerRef& Peer) { FScreen.SendModes(Peer); }
    void SendChangeResolution(int32_t width, int32_t heigth) { FScreen.SendChangeResolution(width, heigth); }
    void SendPrivateModeStatus(const QString& idPeer, const QString& status) {
        FScreen.SendPrivacyStatus(idPeer, status);
    }
    void SendPrivateModeStatusToControls(const QString& status) { FScreen.SendPrivacyStatusToControllers(status); }
    void SetLocalMonitorPower(bool Off) { FScreen.SetLocalMonitorPower(Off); }
    // What the host tells its controllers (controllers/controller_service.h).
    bool SendRigthsToControl(const QString& id, bool OnlyWieving, bool ShareFiles, bool PrivateMode) {
        return FControllers.SendRights(id, OnlyWieving, ShareFiles, PrivateMode);
    }
    // Controller side: "|PowerOFFMon|" or "|PowerONMon|" once on the host's own channel, when the
    // client holds it (viewerscreen/viewer_screen_service.h).
    void PowerOffPeerMonitor(const QString& id, bool Off) { FViewerScreen.RequestMonitorPower(id, Off); }
    // The lock state is not told to controllers: both do nothing.
    void SendLockStateToControls() {}
    void SendUnLockStateToControls() {}

    // --- The services ---------------------------------------------------------------------------
    ClipboardService& Clipboard() { return FClipboard; }
    ScreenService& Screen() { return FScreen; }
    ViewerScreenService& ViewerScreen() { return FViewerScreen; }
    ControllerService& Controllers() { return FControllers; }
    CallService& Calls() { return FCalls; }
    PrintingService& Printing() { return FPrinting; }
    FilesService& Files() { return FFiles; }

    // --- Recorder library --------------------------------------------------------------------
    void SetVideoRecorderDLLPath(const QString& path);

    // --- Remote printing (printing/printing_service.h) ------------------------------------------
    // Offers a spooled file to a controller on a thread of its own; false when stopped or when the
    // file does not exist.
    bool SendFileToControlPrinter(const QString& idControl, const QString& filename) {
        return FPrinting.Offer(idControl, filename);
    }
    // Tells every peer with a job once, removes every job of both roles and refuses new offers.
    void StopSendFileToControlPrinter() { FPrinting.Stop(); }
    void StartSendFileToControlPrinter() { FPrinting.Start(); }
    int32_t FileToPrintTotalToSend() const { return FPrinting.TotalToSend(); }
    int32_t FileToPrintActualSending() const { return FPrinting.ActualSending(); }

    // --- The client's events (hooked by SetClientWebRTC) -----------------------------------------
    void ClientWebRTCReceiveDesktopEvent(const TPeerRef& Sender, const QByteArray& Data) {
        FInput.Received(Sender, Data);
    }
    void ClientWebRTCReceiveCliBoard(const TPeerRef& Sender, const QByteArray& Data) {
        FClipboard.ReceivedText(Sender, Data);
    }
    void ClientWebRTCReceiveCliBoardHDROP(const TPeerRef& Sender, const QByteArray& Data) {
        FClipboard.ReceivedFiles(Sender, Data);
    }
    void ClientWebRTCReceiveChatMessage(const TPeerRef& Sender, const QByteArray& Data) { FChat.Received(Sender, Data); }
    void ClientWebRTCReceiveCustomScreenIcon(const TPeerRef& Sender, const QByteArray& Data) {
        FViewerScreen.PointerImageReceived(Sender, Data);
    }
    void ClientWebRTCStatusChanged(const TPeerRef& Sender, TWebrtcState State) { FCalls.StatusChanged(Sender, State); }
    // The file lists a peer sends, handed to the files service (files/files_service.h).
    void ClientWebRTCReceiveFilesToDelete(const TPeerRef& Sender, const QByteArray& Data) {
        FFiles.Received(Sender, QLatin1Char('R'), Data);
    }
    void ClientWebRTCReceiveFilesDeleted(const TPeerRef& Sender, const QByteArray& Data) {
        FFiles.Received(Sender, QLatin1Char('D'), Data);
    }
    void ClientWebRTCReceiveFilesToSend(const TPeerRef& Sender, const QByteArray& Data) {
        FFiles.Received(Sender, QLatin1Char('S'), Data);
    }
    void ClientWebRTCReceiveFilesListFOO(const TPeerRef& Sender, QChar ListType, const QByteArray& Data) {
        FFiles.ReceivedOO(Sender, ListType, Data);
    }
    void ClientWebRTCReceiveFileToPrint(const TPeerRef& Sender, const QString& idfile, int32_t chunk,
                                        int32_t numchunk, int32_t ChunkSize, const QString& Checksum,
                                        const QByteArray& data);

    // --- Sending (every sender blocks its caller for up to its time-out) -----------------------
    // The clipboard text in 63000-byte pieces (secure_pack_send.h); true when every piece went.
    bool SecureSendClipboardToPeer(const QString& idPeer, const QByteArray& data, int MSTimeOut) {
        return FClipboard.SendText(idPeer, data, MSTimeOut);
    }
    // The liveness probe to a controller ("|ARUAL|") and its answer to a host ("|IAMAL|").
    bool SendContactToControl(const QString& idControl) { return FControllers.Probe(idControl); }
    bool ResponceContactToHost(const QString& idHost) { return FCalls.AnswerContact(idHost); }
    // "|ACSPEPASTE|" to the peer; nothing for none.
    void SendActiveSpecialPaste(const TPeerRef& Peer) { FClipboard.SendSpecialPaste(Peer); }
    // "|CLogin|" + user + "|" + password + "|" to a host the bound client holds.
    void SendLoginCMD(const QString& idHost, const QString& Username, const QString& Passwrod) {
        FViewerScreen.RequestLogin(idHost, Username, Passwrod);
    }
    // The chat text as UTF-8 from a thread of its own; returns at once, the result is not told.
    // Nothing without a bound client.
    void SendChatMessage(const QString& idDest, const QString& Msg) { FChat.Send(idDest, Msg); }

    // --- ITransferSession beyond IDesktopControl ----------------------------------------------
    // The client's figures of a data channel (session/session_binding.h).
    int64_t GetDCBufferedAmount(uint64_t datachannel) override { return FBound.BufferedAmount(datachannel); }
    bool GetDcMaxSendQueueSize(uint64_t datachannel, int64_t& MaxSendQueueSize) override {
        return FBound.MaxSendQueueSize(datachannel, MaxSendQueueSize);
    }
    int64_t WaitDCBufferedBelow(uint64_t datachannel, int64_t limit, std::chrono::milliseconds maxWait) override {
        return FBound.WaitBufferedBelow(datachannel, limit, maxWait);
    }

    // --- IDesktopControl ---------------------------------------------------------------------
    QString GetID() override { return FID; }
    QString GetPassword() override { return FPassword; }
    TPeerRef GetPeer(const QString& id) override { return FBound.Peer(id); }
    std::shared_ptr<IFileTransfer> getFileTransfer() override { return FBound.EngineCalls(); }
    std::shared_ptr<TWebRtcClientVcl> GetClientWebRTC() override { return FBound.Client(); }
    TControls& GetControls() override { return FControllers.Registry(); }
    int32_t GetActiveMonitor() override { return FScreen.StreamedMonitor(); }
    bool ResetCalltoReconnect(const QString& id, bool SendClosingMSG) override {
        return FCalls.ResetCallToReconnect(id, SendClosingMSG);
    }
    bool VideRecorderDLL_Loaded() override { return FVideRecorderDLLLoaded.load(); }
    QPoint TranslateCoordinatesOnActiveMonitor(int32_t X, int32_t Y) override { return FScreen.ToDesktop(X, Y); }
    bool WriteFileChunk(const QString& idFile, const QByteArray& Buff, int32_t Chunk, TransferCaller CallerType,
                        QString& Compression) override {
        return FFiles.Transfers().WriteFileChunk(idFile, Buff, Chunk, CallerType, Compression);
    }
    TZRTCFileTrasnferStatus FileTransferStatus(const QString& idFile, TransferCaller CallerType) override {
        return FFiles.Transfers().FileTransferStatus(idFile, CallerType);
    }
    bool SecureSendPackToPeer(const QString& idPeer, TPackType SendType, const QString& msg_txt,
                              uint64_t& datachannel, bool CreateDataChannel, const QByteArray& msg_data,
                              int MSTimeOut) override;
    // The remote file manager, controller side (files/files_service.h).
    void GetFileList(const QString& IdRemte, const QString& Folder) override { FFiles.RequestListing(IdRemte, Folder); }
    void RenameFileOrDir(const QString& idDest, const QString& OldName, const QString& NewName) override {
        FFiles.RequestRename(idDest, OldName, NewName);
    }
    void DeleteFileOrDir(const QString& idDest, const QString& FilePath) override {
        FFiles.RequestDelete(idDest, FilePath);
    }
    void DeleteFilesOrDirectory(const QString& idDest, const QStringList& ListTodelete) override {
        FFiles.RequestDeleteList(idDest, ListTodelete, false);
    }
    void DeleteFilesOrDirectoryOO(const QString& idDest, const QStringList& ListTodelete) override {
        FFiles.RequestDeleteList(idDest, ListTodelete, true);
    }
    void Makedir(const QString& idDest, const QString& Dir) override { FFiles.RequestMakeFolder(idDest, Dir); }
    void RequestFile(const TRequestFileArgs& Args) override { FFiles.Transfers().RequestFile(Args); }
    // Binds the client (see the top of this file); null unbinds. Main thread.
    void SetClientWebRTC(const std::shared_ptr<TWebRtcClientVcl>& Value) override;
    void ClientWebRTCReceiveData(const TPeerRef& Sender, const QString& Data) override;
    void ClientWebRTCReceiveDataJSON(const TPeerRef& Sender, const nlohmann::ordered_json& JSON) override;
    void ClientWebRTCRenderFrame(TWebRtcClientVcl* Sender, bool Local, bool YuvFrame, int32_t Rotation,
                                 const QString& id, int32_t width, int32_t height) override;
    // A chunk packet to the files service (queued there for a newer peer).
    void ClientWebRTCReceiveDataByte(const TPeerRef& Sender, const QByteArray& Data) override {
        FFiles.ChunkPacketReceived(Sender, Data);
    }
    void ClientWebRTCReceiveFilesList(const TPeerRef& Sender, const QByteArray& Data) override {
        FFiles.Received(Sender, QLatin1Char('L'), Data);
    }
    // A mobile host's buttons (viewerscreen/viewer_screen_service.h): a log line, then the word.
    void SendRotateScreen(const TPeerRef& Peer) override { FViewerScreen.PressDeviceButton(Peer, TDeviceButton::Rotate); }
    void SendLockToDevice(const TPeerRef& Peer) override { FViewerScreen.PressDeviceButton(Peer, TDeviceButton::Lock); }
    void SendBackToDevice(const TPeerRef& Peer) override { FViewerScreen.PressDeviceButton(Peer, TDeviceButton::Back); }
    void SendRecentsToDevice(const TPeerRef& Peer) override {
        FViewerScreen.PressDeviceButton(Peer, TDeviceButton::Recents);
    }
    void SendVolumeUpToDevice(const TPeerRef& Peer) override {
        FViewerScreen.PressDeviceButton(Peer, TDeviceButton::VolumeUp);
    }
    void SendVolumeDownToDevice(const TPeerRef& Peer) override {
        FViewerScreen.PressDeviceButton(Peer, TDeviceButton::VolumeDown);
    }
    void SendPowerToDevice(const TPeerRef& Peer) override { FViewerScreen.PressDeviceButton(Peer, TDeviceButton::Power); }
    void SendSettingsToDevice(const TPeerRef& Peer) override {
        FViewerScreen.PressDeviceButton(Peer, TDeviceButton::Settings);
    }
    void SendHomeToDevice(const TPeerRef& Peer) override { FViewerScreen.PressDeviceButton(Peer, TDeviceButton::Home); }
    // With an OnPeerEvent handler: one left click where the pointer is (it finishes a drag of
    // files a controller dropped here), then the event. Without one: nothing at all.
    void DoOnPeerEvent(const QString& idPerr, TPerrEvent PeerEvent) override {
        FInput.RaisePeerEvent(idPerr, PeerEvent);
    }
    // Written only while LogActive, a log exists, and DebugOn, Error or WriteHovewer holds.
    void WriteLog(const QString& msg, bool Error, bool WriteHovewer) override { FLog.Write(msg, Error, WriteHovewer); }
    void ReqFileChunk(const QString& idDest, const QString& idFile, TransferCaller CallerType,
                      int32_t NumChunk) override {
        FFiles.Transfers().ReqFileChunk(idDest, idFile, CallerType, NumChunk);
    }
    void SendMonitorResolutions(const QString& idPeer) override { FScreen.SendModesIfAllowed(idPeer); }
    // A host's screen on the viewer of that host (viewerscreen/viewer_screen_service.h).
    void SetScreenResolutions(const QString& idPeer,
                              const std::vector<TZRTCScreenResolution>& ScreenResolutions) override {
        FViewerScreen.ShowModes(idPeer, ScreenResolutions);
    }
    void SendMonitorsUpdate(int32_t ActiveMonitor) override { FScreen.SendMonitorsUpdate(ActiveMonitor); }
    bool ChangeDisplayMode(int32_t numon, int32_t idSetting, const TZRTCScreenResolution& ScreenResolution) override {
        return FScreen.ChangeDisplayMode(numon, idSetting, ScreenResolution);
    }
    void ViewerOnChangeMonitorResolution(const QString& idPeer, int32_t Width, int32_t Height) override {
        FViewerScreen.ShowResolution(idPeer, Width, Height);
    }
    // The controller's SetAlive; an id that is not registered changes nothing.
    void SetControlAlive(const QString& idPeer) override { FControllers.SetAlive(idPeer); }
    void SetGUIState(const QString& idPeer, bool isOn) override { FViewerScreen.ShowDesktopState(idPeer, isOn); }
    void SendGUIStatus(const QString& idPeer) override { FControllers.SendDesktopState(idPeer); }
    void RestartStreaming() override { FScreen.RestartStreaming(); }
    void HostCloseConnection(const QString& idPeer, TReasonsToDisconnect) override { FCalls.HostClosing(idPeer); }
    void SendHostInfo(const QString& idPeer) override { FControllers.SendHostInfo(idPeer); }
    void ReqCloseCall(const QString& id) override;
    void DoOnReceiveCMDAppMessage(const QString& idPeer, const QString& MSG) override;
    void SetCursorView(const QString& idPeer, const TCursorView& View) override {
        FViewerScreen.ShowCursorView(idPeer, View);
    }
    // The remote file manager, host side, and the host's replies on a controller's viewer
    // (files/files_service.h).
    void SendDirecotryFilesListToPeer(const QString& idPeer, const QString& NameFolder) override {
        FFiles.Host().SendListing(idPeer, NameFolder, false);
    }
    void SendDirectoryFilesListToPeerOO(const QString& idPeer, const QString& NameFolder) override {
        FFiles.Host().SendListing(idPeer, NameFolder, true);
    }
    void FileRename(const QString& idPeer, const QString& OldName, const QString& NewName) override {
        FFiles.Host().Rename(idPeer, OldName, NewName);
    }
    void FileIsRemoved(const QString& idPeer, const QString& FileName) override { FFiles.ShowRemoved(idPeer, FileName); }
    void FilesIsRemoved(const QString& idPeer, const QString& FileList) override {
        FFiles.ShowRemovedList(idPeer, FileList);
    }
    void DeleteFiles(const QString& idPeer, const QString& FileList) override { FFiles.Host().Delete(idPeer, FileList); }
    void CreateDirectory(const QString& idPeer, const QString& DirName) override { FFiles.Host().MakeFolder(idPeer, DirName); }
    void DirIsCreated(const QString& idPeer, const QString& DirName) override { FFiles.ShowCreated(idPeer, DirName); }
    void DoRequestChunkFileToPrint(const QString& idPeer, const QString& idFile, int64_t FileSize,
                                   int32_t NChunks) override {
        FPrinting.Accept(idPeer, {idFile, FileSize, NChunks}, PrintingService::TFetch::OneByOne,
                         QStringLiteral("[RequestChunkFileToPrint]: "));
    }
    void DoRequestFileToPrint(const QString& idPeer, const QString& idFile, int64_t FileSize, int32_t NChunks) override {
        FPrinting.Accept(idPeer, {idFile, FileSize, NChunks}, PrintingService::TFetch::Thread,
                         QStringLiteral("[DoRequestFileToPrint]: "));
    }
    void DoSendChunkOfFileToPrint(const QString& idPeer, const QString& idFile, int32_t ActChunk) override {
        FPrinting.SendChunkIfListed(idPeer, idFile, ActChunk);
    }
    void DoAbortFilteToPrint(const QString& idPeer) override;
    void DoOnSendFileToPrint(const QString& idPeer, const QString& idFile, bool Aborted, bool Error) override;
    // The file-transfer engine's commands, mirrored to its dispatcher (files/transfer_engine_link.h).
    void DoSendFileInfo(const TSendFileInfoArgs& Args) override { FFiles.Transfers().DoSendFileInfo(Args); }
    void DoSendMeDir(const QString& idPeer, const QString& FileName, const QString& DestPath) override {
        FFiles.Transfers().DoSendMeDir(idPeer, FileName, DestPath);
    }
    void DoRequestFile(const TDoRequestFileArgs& Args) override { FFiles.Transfers().DoRequestFile(Args); }
    void DoSetFileInUse(const TSetFileInUseArgs& Args) override { FFiles.Transfers().DoSetFileInUse(Args); }
    void DoStartRequestChunks(const TStartRequestChunksArgs& Args) override {
        FFiles.Transfers().DoStartRequestChunks(Args);
    }
    void DoSendFileChunk(const QString& idPeer, const QString& IdFile, int32_t ReqChunk, const QString& FChekSum,
                         TransferCaller RQType) override {
        FFiles.Transfers().DoSendFileChunk(idPeer, IdFile, ReqChunk, FChekSum, RQType);
    }
    void DoCheckusumSetOK(const QString& idPeer, const QString& IdFile, int32_t ReqChunk,
                          TransferCaller RQType) override {
        FFiles.Transfers().DoCheckusumSetOK(idPeer, IdFile, ReqChunk, RQType);
    }
    void DoFileTransferComplete(const QString& idPeer, const QString& IdFile, TransferCaller RQType) override {
        FFiles.Transfers().DoFileTransferComplete(idPeer, IdFile, RQType);
    }
    void DoSetFileInVerifingStatus(const QString& idPeer, const QString& IdFile, TransferCaller RQType) override {
        FFiles.Transfers().DoSetFileInVerifingStatus(idPeer, IdFile, RQType);
    }
    void DoVerFileFailed(const QString& idPeer, const QString& IdFile, bool FileInUse, TransferCaller RQType) override {
        FFiles.Transfers().DoVerFileFailed(idPeer, IdFile, FileInUse, RQType);
    }
    void DoStopTransferFile(const QString& idPeer, const QString& IdFile) override {
        FFiles.Transfers().DoStopTransferFile(idPeer, IdFile);
    }
    void DoIsVerifyEnded(const QString& idPeer, const QString& IdFile, TransferCaller RQType) override {
        FFiles.Transfers().DoIsVerifyEnded(idPeer, IdFile, RQType);
    }
    void DoFileTransferInError(const QString& idPeer, const QString& IdFile, TransferCaller RQType) override {
        FFiles.Transfers().DoFileTransferInError(idPeer, IdFile, RQType);
    }
    void DoSendFile(const QString& idPeer, const QString& IdFile, TransferCaller RQType) override {
        FFiles.Transfers().DoSendFile(idPeer, IdFile, RQType);
    }
    void DoSetFileTrasferProgres(const TFileTransferProgress& Progress) override {
        FFiles.Transfers().DoSetFileTrasferProgres(Progress);
    }
    void DoSendPathToForm(const QString& idPeer, const QString& DropPath) override {
        FFiles.ShowDropPath(idPeer, DropPath);
    }
    void DoSendClipboard(const QString& idPeer) override { FClipboard.SendLocalText(idPeer); }
    // Raises OnReceiveClipboard with the client's peer of that id, the format and no value; nothing
    // for a peer the client does not hold.
    void DoOnReceiveClipboard(const QString& idPeer, const QString& ClipboardFormat) override {
        FClipboard.RaiseFormat(idPeer, ClipboardFormat);
    }
    void DoWriteChunkReceived(const TPeerRef& Peer, const QByteArray& data) override { FFiles.WriteChunk(Peer, data); }
    bool IsNewProcedure() override { return FFiles.NewProcedure(); }
    // The local clipboard's plain text as UTF-8; empty when it holds none or cannot be read
    // (logged "[GetClibBoard] EX1: " or "EX2: "). Read on the main thread: a caller on another
    // thread waits for it there, so the main thread must not be waiting for that caller.
    QByteArray GetClibBoard() override { return FClipboard.LocalText(); }
    // The peer's own rule (device "PC", full version above 40704005); false for an unknown peer.
    bool PeerAcceptJSON(const QString& idPeer) override { return FBound.PeerAcceptsJSON(idPeer); }
    // "LogonActive" with Text = Value, only to a peer that takes JSON (else false, nothing sent).
    bool SendLogonInfoStatusMessage(const QString& idPeer, const QString& Value) override {
        return FViewerScreen.AskLogonState(idPeer, Value);
    }
    // "SimulateInput" with Value and KeyboardLayout; false and nothing sent for an empty value.
    bool SendSimulateInput(const QString& idPeer, const QString& value, const QString& KeyboardLayout) override {
        return FViewerScreen.RequestTyping(idPeer, value, KeyboardLayout);
    }
    std::shared_ptr<TTFileToPrint> GetFileToPrint(const QString& idFile) override { return FPrinting.Job(idFile); }
    bool AddFileToPrint(const std::shared_ptr<TTFileToPrint>& FileToPrint) override { return FPrinting.Add(FileToPrint); }
    bool EditFileToPrint(const std::shared_ptr<TTFileToPrint>& FileToPrint) override {
        return FPrinting.Replace(FileToPrint);
    }
    bool DeleteFileToPrintID(const QString& idFile, QString& FileName) override {
        return FPrinting.Remove(idFile, FileName);
    }
    bool RemoveAllFileToPrint() override { return FPrinting.RemoveAll(); }
    bool RemoveAllFileToPrintToPeer(const QString& idPeer) override { return FPrinting.RemoveAllOfPeer(idPeer); }
    void SendEndFileToPrint(const QString& idFile, const TPeerRef& peer, QChar Opt) override {
        FPrinting.SendEnd(idFile, peer, Opt);
    }
    void DoOnReceiveFileToPrint(const QString& PeerId, const QString& IDFile, const QString& TitleDoc,
                                TFileToPrintStatus Status, const QByteArray& Data) override {
        FPrinting.RaiseReceived({PeerId, IDFile, TitleDoc, Status, Data});
    }
    void DoOnRemoveControl(const IControlPCPtr& ControlRemoved) override {
        FControllers.Removed(ControlRemoved);
    }
    void DoOnSendingfileToPrint(const QString& id, const QString& idFile, TFileToPrintStatus Status, int32_t Progress,
                                int32_t ToSend, int32_t Sending) override {
        FPrinting.RaiseSending({id, idFile, Status, Progress, ToSend, Sending});
    }
    bool GetStopAllThread() override { return FScreen.StopRequested(); }
    void StopStreaming() override { FScreen.StopStreaming(); }
    std::shared_ptr<IWinViewer> IViewer(const QString& id) override { return FCalls.Viewer(id); }
    QByteArray MakePakToSendList(const QStringList& data, QChar ListType) override;
    QByteArray MakePakToSendList00(const QStringList& data, QChar ListType) override;
    // The list as a PC-form packet of TypeList, retried every 50 ms until it goes or the peer is
    // gone, closed, disconnected or failed; true when the peer took it.
    bool SendFilesListToPeer(const QString& idPeer, const QStringList& FileList, QChar TypeList) {
        return FFiles.Host().SendList(idPeer, FileList, TypeList);
    }

private:
    explicit TZRTCDesktopControl(TServices Services);
    // The steps of creation that need the component's own weak reference.
    void Start();
    // Runs Body; an exception is logged "[Operation] EX " + its message, as an error.
    template <class Body>
    void Guarded(const char* Operation, Body&& body);
    // The client's fifteen handlers bound to this component under binding number Binding.
    void HookClient(TWebRtcClientVcl& Client, uint64_t Binding);
    static void UnhookClient(TWebRtcClientVcl& Client);
    void ApplyLogSettingsToEngine();
    // The engine's dispatcher for one message: false (nothing done) without a bound engine.
    bool WithFileTransferDispatcher(const std::function<void(FileTransferDispatcher&)>& Use);
    using TDeviceButton = peer_message::DeviceButton::Button;

    const std::function<bool(QString& Reason)> FSessionLockState;
    const bool FRemoteDesktopSession;
    const QString FVersion;

    // The parts every service shares; they outlive the services (declared before them).
    SessionLog FLog;
    SessionEventTable FEventTable;
    SessionBinding FBound{FLog};
    SessionParts Parts() { return SessionParts{FLog, FEventTable, FBound}; }

    GuardedValue<QString> FID;
    GuardedValue<QString> FPassword;
    GuardedValue<QString> FTemporaryPath;
    GuardedValue<QString> FDesktopPath;
    GuardedValue<QString> FWinUserName;
    std::atomic<bool> FConnected{false};
    std::atomic<bool> FVideRecorderDLLLoaded{false};

    // The component's workers, stopped first by its destruction: the one-shot threads that never
    // wait for the main thread.
    TaskGroup FOneShotTasks;

    // --- The services, each with its own state (and executor, where it has one) ------------------
    // The screen first: the input worker maps its points with it, a last controller's removal
    // stops its stream.
    ScreenService FScreen;
    // The calls and this side's viewers of its hosts, which the viewer screen and the files find
    // their viewer in.
    CallService FCalls;
    // A host's screen on this side's viewer of it.
    ViewerScreenService FViewerScreen{Parts(), {.Viewer = [this](const QString& idHost) { return FCalls.Viewer(idHost); }}};
    // The files: a listing waiting for its peer gives up once the screen asks its workers to stop.
    FilesService FFiles;
    InputService FInput;
    ChatService FChat{Parts()};
    ClipboardService FClipboard;
    PrintingService FPrinting{Parts()};
    ControllerService FControllers;

    // What the routers of a peer's texts use (peer_text_dispatch.h): after every service.
    const TPeerTextServices FText;
};

template <class Body>
void TZRTCDesktopControl::Guarded(const char* Operation, Body&& body) {
    FLog.Guarded(Operation, std::forward<Body>(body));
}
