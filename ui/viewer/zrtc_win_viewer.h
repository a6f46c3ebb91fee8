#pragma once
// The viewer of one remote host: a scrolling container holding the drawing panel, fitted to the
// host's desktop. Its session with the host (the peer, what the host reported, the log
// "ZRTC_WView", every send, the connection's watchdog and reconnection, the recording) is a plain
// object the viewer holds (viewer_session.h); the viewer paints, translates the user's events and
// posts them there, and shows what the session asks it to. The session component reaches it
// through IWinViewer; its owner creates it, sets the session component, the log and the events,
// and calls Connect.
//
// Threads: frames, statuses and host commands arrive on worker threads. The viewer keeps only what
// its main thread reads and writes; whatever another thread tells it that changes the window or
// reaches the owner's handlers (statuses, the host's reports, file lists, the automatic recording)
// is handed to the main thread and done there in the order told. The values other threads read
// are the session's. The viewer has no lock and no atomic of its own.

#include "desktopcontrol/desktop_control_interface.h"
#include "desktopcontrol/desktop_control_types.h"
#include "desktopcontrol/win_viewer_interface.h"
#include "foundation/canvas_options.h"
#include "foundation/screen_info_icon.h"
#include "foundation/video_quality.h"
#include "transport/thread_event_queue.h"
#include "ui/viewer/input_events.h"
#include "ui/viewer/stopwatch.h"
#include "ui/viewer/viewer_session.h"

#include <QDateTime>
#include <QImage>
#include <QScrollArea>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class TFD2DPaintPanel;
class IFilesExplorerControl;

enum class TMouseClick : uint8_t { MC_Down, MC_Up };

// The owner's handlers; each optional, each called on the main thread. Sender is the viewer.
struct TWinViewerEvents {
    std::function<void(IWinViewer* Sender, ViewerStatus PreviousStatus, ViewerStatus NewStatus, bool& CanChange)>
        OnStatusChanging;
    std::function<void(IWinViewer* Sender, const TZRTCScreenResolutions& ScreenSettings)> OnReceiveMonitorResolution;
    std::function<void(IWinViewer* Sender, bool Active)> OnPrivateModeEvent;
    std::function<void(const QString& path)> OnMouseTrap;
    // Told every status text the panel paints; may change it (the owner's translation).
    std::function<void(QString& MSg)> OnShowMessage;
    // Told before a recording starts by itself on a frame.
    std::function<void(IWinViewer* Sender, bool& AllowRecording)> OnAutoStartRecording;
    // The host's monitors: their count, the streamed one and, when known, its size.
    std::function<void(IWinViewer* Sender, int32_t Count, int32_t Active, int32_t Width, int32_t Height)>
        OnReceiveMonitorsInfo;
    std::function<void(IWinViewer* Sender, int32_t Width, int32_t Height)> OnChangeMonitorResolution;
    // The host applied a quality another controller asked for.
    std::function<void(IWinViewer* Sender, TZRTCVideoQualty Quality)> OnChangeVideoQuality;
    // A reconnection attempt is due: the owner re-establishes the call.
    std::function<void(IWinViewer* Sender, int32_t Attempt)> OnReconnection;
    // The first frame after a reconnection arrived.
    std::function<void(IWinViewer* Sender)> OnReconnectedToHost;
    // A mouse button the viewer sent to the host went down or up.
    std::function<void(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y, TMouseClick Click)> OnMouseClick;
};

class TZRTCWinViewer : public QScrollArea, public IWinViewer, private IViewerSessionView {
    Q_OBJECT
public:
    // WithPanel false leaves the viewer as it is when its panel could not be made: every
    // operation then copes without one. IniPath is the panel's settings file ("SConf.ini" beside
    // the program when empty). Main thread.
    explicit TZRTCWinViewer(QWidget* Parent = nullptr, bool WithPanel = true, const QString& IniPath = {});
    ~TZRTCWinViewer() override;

    // --- IWinViewer ----------------------------------------------------------------------------
    QString GetID() override;
    int32_t DesktopHostHeight() override;
    int32_t DesktopHostWidth() override;
    int32_t GetStatsFrameWidth() override { return FSession.Statistics().StatsFrameWidth; }
    int32_t GetStatsFrameHeight() override { return FSession.Statistics().StatsFrameHeight; }
    void SetStatsFrameWidth(int32_t Value) override {
        FSession.UpdateStatistics([&](TViewerStatistics& s) { s.StatsFrameWidth = Value; });
    }
    void SetStatsFrameHeight(int32_t Value) override {
        FSession.UpdateStatistics([&](TViewerStatistics& s) { s.StatsFrameHeight = Value; });
    }
    void SetReadingStats(bool Value) override {
        FSession.UpdateStatistics([&](TViewerStatistics& s) { s.ReadingStats = Value; });
    }
    bool GetReadingStats() override { return FSession.Statistics().ReadingStats; }
    THostPC GetHostPC() override { return FSession.HostPC(); }
    QImage getImage() override;
    bool ISChanghingScreen() override { return FSession.ChangingScreen; }
    void SetPeer(std::shared_ptr<TPeer> Value) override { FSession.SetPeer(std::move(Value)); }
    std::shared_ptr<TPeer> GetPeer() override { return FSession.Peer(); }
    void SetDesktopUnlocked() override;
    void DisconnectedByTheHost(TReasonsToDisconnect Reason) override;
    bool SetDesktop(int32_t IMGWidth, int32_t IMGHeight) override;
    void SetStatus(ViewerStatus Value) override;
    void SendMouseMove(int32_t X, int32_t Y) override;
    void SendMouseWheel(int32_t X, int32_t Y, int32_t Delta) override;
    void SendMouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void SendMouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void SendDoubleClick() override;
    int64_t GetRecordingTime() override { return FSession.RecordingTime(); }
    int32_t GetConnectionAttempt() override { return FSession.ReconnectAttempt; }
    void WriteLog(const QString& msg, bool Error, bool WriteHovewer) override {
        FSession.WriteLog(msg, Error, WriteHovewer);
    }
    void TryToReconnetHost(int64_t SecondsPassed) override { FSession.TryToReconnetHost(SecondsPassed); }
    bool ControlConnectionStatus() override { return FSession.ControlConnectionStatus(); }
    // Ends the watchdog and waits until it has left its tick (a later connection starts a new
    // one). Tests that call the watchdog's rules themselves end it so that theirs are the only calls.
    void StopWatchdog() { FSession.StopWatchdog(); }
    bool ClosingConnection() override { return FSession.Closing(); }
    void SetFileList(const QStringList& Value) override;
    QStringList FileList() override { return FSession.Reports().FileList; }
    void RemovedFiles(const QStringList& FilesDeleted) override;
    std::shared_ptr<IDesktopControl> DesktopControl() override { return FSession.DesktopControl(); }
    void SetFrame(const TFrameBuffer& Frame) override;

    // --- Owner operations ----------------------------------------------------------------------
    // The status held by the panel; Unknow without one. Any thread.
    ViewerStatus Status() override;
    // Sets the host id; with a panel, the status. Main thread.
    void Connect(const QString& IdRemote, ViewerStatus NewStatus);
    void Disconnect();
    void ConnectionFailed();
    void SetDesktopLocked();
    // A received frame as an image of its own (frame_image.h). Any thread.
    void SetFrame(QImage Frame);
    void ResetDesktop() override { SetDesktop(0, 0); }
    // Fits the panel into the viewer and repaints it; queued to the main thread from elsewhere.
    void CalculateAndRepaintPanel() override;

    bool Active() const { return FSession.Active; }
    void SetActive(bool Value);
    void SetIdRemoteHost(const QString& Value) { FSession.SetHostId(Value); }
    QString Version() const { return FVersion; }
    void SetDesktopControl(std::weak_ptr<IDesktopControl> Value) { FSession.SetDesktopControl(std::move(Value)); }
    void SetHostPC(const THostPC& Value) { FSession.SetHostPC(Value); }
    void SetFileExplorer(IFilesExplorerControl* Value) { FFileExplorer = Value; }
    // Main thread; the handlers are called there.
    void SetEvents(TWinViewerEvents Events);
    TViewerStatistics Statistics() const { return FSession.Statistics(); }
    void SetStatistics(const TViewerStatistics& Value) { FSession.SetStatistics(Value); }

    int32_t ActiveMonitor() const { return FSession.Reports().ActiveMonitor; }
    void SetActiveMonitor(int32_t Value) override { FSession.SetActiveMonitor(Value); }
    bool isRDPGUI() const override { return FSession.RDPGUI; }
    void SetisRDPGUI(bool Value) override;
    bool CapsLockActive() const { return FSession.Reports().CapsLockActive; }
    bool StatusCapsLockChanged() const { return FSession.Reports().CapsLockChanged; }
    void SetCapsLockActive(bool Value) override;
    bool Lock1To1MAX() const { return FLock1To1MAX; }
    void SetLock1To1MAX(bool Value);
    bool OnlyViewing();
    void SetOnlyViewing(bool Value) override;
    void SetAlpahScreenCursor(bool Value) override;
    void SetCanvasOption(const TZRTC2D2Canvas_Options& Value);
    void SetDebugOn(bool Value);
    void setCountDown(const QString& val) override;
    void setAttemptMSG(int32_t number) override;
    void SetScreenResolutions(const TZRTCScreenResolutions& SCRSettings) override;
    TZRTCScreenResolutions ScreenSettings() const { return FSession.Reports().ScreenSettings; }
    void SetScreeCursroInfo(const QString& Name, bool Custom, bool Changed, bool IconChanged, QPoint Position,
                            bool fIcon, uint32_t xHotspot, uint32_t yHotspot);
    TScreenInfoIcon ScreeCursroInfo();
    void SetScreeCursroInfo(const TScreenInfoIcon& Value);
    void PrivateModeEvent(bool Active) override;
    bool PrivateModeStatus() const { return FPrivateModeStatus; }
    void RemovedFile(const QString& nf) override;
    void AddDirectoryToFileBrowser(const QString& nDir) override;
    void SendPathToForm(const QString& path) override;
    // Forwarded to the session component for this host (the second with the active keyboard
    // layout's identifier); false without one.
    bool SendLogonInfoStatusMessage(const QString& Value) { return FSession.SendLogonInfoStatusMessage(Value); }
    bool SendSimulateInput(const QString& value) { return FSession.SendSimulateInput(value); }

    // --- What the host's text commands tell the viewer (viewer_host_reports.cpp) ----------------
    void SetChangingScreen(bool Value) override { FSession.ChangingScreen = Value; }
    bool MonitorChanged() override { return FSession.Reports().MonitorChanged; }
    void SetMonitorChanged(bool Value) override { Report(&TViewerHostReports::MonitorChanged, Value); }
    bool isRDPSession() const { return FSession.Reports().RDPSession; }
    void SetisRDPSession(bool Value) override { Report(&TViewerHostReports::RDPSession, Value); }
    void ReceiveMonitorsInfo(int32_t Count, int32_t Active, int32_t Width, int32_t Height) override;
    int32_t ResolutionWidth() const { return FSession.Reports().ResolutionWidth; }
    int32_t ResolutionHeigth() const { return FSession.Reports().ResolutionHeigth; }
    void SetHostResolution(int32_t Width, int32_t Height) override;
    void ChangeMonitorResolution(int32_t Width, int32_t Height) override;
    QDateTime LastContact() const { return FSession.Reports().LastContact; }
    void SetLastContact(const QDateTime& Value) override { Report(&TViewerHostReports::LastContact, Value); }
    bool FileSharing() const { return FSession.Reports().FileSharing; }
    void SetFileSharing(bool Value) override { Report(&TViewerHostReports::FileSharing, Value); }
    bool PrivateMode() const { return FSession.Reports().PrivateMode; }
    void SetPrivateMode(bool Value) override { Report(&TViewerHostReports::PrivateMode, Value); }
    bool AltKeyboard() const { return FSession.Reports().AltKeyboard; }
    void SetAltKeyboard(bool Value) override { Report(&TViewerHostReports::AltKeyboard, Value); }
    void ChangeVideoQuality(TZRTCVideoQualty Quality) override;
    QString AccountId() override { return FSession.Reports().AccountId; }
    void SetAccountId(const QString& Value) { Report(&TViewerHostReports::AccountId, Value); }
    void SetHostOffBook() override;
    void SetHostMonitorCount(int32_t Count) override;
    bool IsActive() override { return FSession.Active; }
    void FrameArrived() override { FSession.FrameArrived(); }
    void RequestInfoMonitor() override { FSession.RequestInfoMonitor(); }

    // --- Connection states (viewer_connection_states.cpp; the watchdog's rules are the session's)
    // Asks the host for its desktop state ("|QGUIS|") and for its display modes ("|RMonRes|").
    void QueryGUIStatus() { FSession.QueryGUIStatus(); }
    void RequestMonitorResolutions() { FSession.RequestMonitorResolutions(); }

    // --- Keyboard, mouse and special keys (viewer_input.cpp) ------------------------------------
    // Each sends nothing while OnlyViewing is set or without a connected peer; main thread. The
    // characters are what the key types on the active layout (qt_key_translation.h), empty for
    // none; they travel as UTF-8 like the whole text.
    void KeyDown_(uint16_t Key, TShiftState Shift, const QString& Character);
    void KeyUp_(uint16_t Key, TShiftState Shift, const QString& Character);
    void KeyDownSTD(uint16_t Key, const QString& Character);
    void KeyUpSTD(uint16_t Key, const QString& Character);
    void KeyDownSYS(uint16_t Key);
    void KeyUpSYS(uint16_t Key);
    // Both clear WINDown afterwards.
    void KeyPress(QChar Key);
    void KeyPress(uint32_t Key);
    void KeyUpEx(uint32_t Key);
    void KeySysDown(TSystemButton SKey);
    void KeySysUp(TSystemButton SKey);
    void ReleaseKeys(bool rCTRL, bool rALT, bool rShift);
    // Alt-code entry: the collected digits as one character through KeyPress.
    void SendKeyCodePressed();
    void SYS_Key_Action(TSystemButton SKey, bool Down);
    void Reset_SYS_Key();
    bool ShiftDown() const { return FShiftDown; }
    bool ALTDown() const { return FALTDown; }
    bool CTRLDown() const { return FCTRLDown; }
    bool WINDown() const { return FWINDown; }
    void AddCharToKeyPressedWithAlt(QChar Value) { KeysPressedWithAlt.append(Value); }
    int32_t CountKeyPressedWithAlt() const { return int32_t(KeysPressedWithAlt.size()); }
    void ResetKeyPressedWithAlt() { KeysPressedWithAlt.clear(); }
    bool MapKeys() const { return FMapKeys; }
    void SetMapKeys(bool Value) { FMapKeys = Value; }
    // Where the texts take the active layout from; the display's layout unless a test sets one.
    void SetKeyboardLayoutSource(std::function<TViewerKeyboardLayout()> Source) { FLayoutSource = std::move(Source); }
    TViewerKeyboardLayout KeyboardLayout() const;
    // Clicks sent only with a peer (connected or not); the mouse trap asks the host for the folder
    // under a point for a file drop.
    void TrapMouseClickPath(QPoint pt);
    void SendCtrlAltCanc();
    void SendWinTab();
    void SendViewDesktop();
    void SendLockDesktop();
    void SendReleaseAllSpecialKey();
    // The bytes queued for the peer's desktop-event channel (viewer_input_queue.h), where the
    // guarded send retries them every 50 ms for up to 3 s while the connection is neither closed,
    // disconnected nor failed; the bytes are emptied. False without a peer or when the queue is
    // full. Returns at once.
    bool SendDesktopEvent(QByteArray& pack) { return FSession.SendDesktopEvent(pack); }
    // Waits until the input queued so far has gone to the peer or was given up; false when Within
    // passed first.
    bool FlushInput(std::chrono::milliseconds Within) { return FSession.FlushInput(Within); }

    // --- Commands, clipboard and chat (the session's; viewer_clipboard.cpp) -----------------------
    // The requests return at once: the session sends them on its executor, in the order asked.
    void SendAutoUpdate() { FSession.SendAutoUpdate(); }
    void SendRebootRemote() { FSession.SendRebootRemote(); }
    void SendRebootPC() { FSession.SendRebootPC(); }
    void SendReadClipbrdSignal() { FSession.SendReadClipbrdSignal(); }
    void SendYouAreFreezed() { FSession.SendYouAreFreezed(); }
    // Nothing while view-only.
    void SendDoPaste();
    void GetClipBoard() { FSession.GetClipBoard(); }
    void ChangeScreenResolution(const TZRTCScreenResolution& SCRSettings) { FSession.ChangeScreenResolution(SCRSettings); }
    void RequestChangetActiveMonitor(int32_t Requested) { FSession.RequestChangetActiveMonitor(Requested); }
    void RequestHostInfo() { FSession.RequestHostInfo(); }
    void RequestControlRights() { FSession.RequestControlRights(); }
    void SendChangeVideoQuality(TZRTCVideoQualty VQuality) { FSession.SendChangeVideoQuality(VQuality); }
    void SetPrivacyMode(bool Activate, const QString& MsgToShow, const QString& WindowTitle) {
        FSession.SetPrivacyMode(Activate, MsgToShow, WindowTitle);
    }
    void GetPrivacyModeStatus() { FSession.GetPrivacyModeStatus(); }
    // Asks the host to connect back to this installation within the hour.
    void SendRevConnection() { FSession.SendRevConnection(); }
    void SendChatMessage(const QString& msg) { FSession.SendChatMessage(msg); }
    // The local clipboard's text and file list (text first).
    void SendClipBoard();
    void SendClipBoard(const QStringList& FileNames);
    // A text copied on this side, sent as the local clipboard's text is. Blocks up to 3000 ms (per
    // piece).
    void SendClipboardText(const QString& Text) { FSession.SendClipboardText(Text); }
    // A copy of local files described as the program's peers get it (the copied-files
    // description): `LocalFiles` are offered to the host's fetch first, then the description goes
    // as a file list, UTF-16LE. Blocks up to 3000 ms.
    void SendClipboardDescription(const QString& Description, const QStringList& LocalFiles) {
        FSession.SendClipboardDescription(Description, LocalFiles);
    }
    // Sent to an Android host only.
    void SendRotateScreenToDevice() { FSession.SendToAndroid(&IDesktopControl::SendRotateScreen); }
    void SendLockToDevice() { FSession.SendToAndroid(&IDesktopControl::SendLockToDevice); }
    void SendBackToDevice() { FSession.SendToAndroid(&IDesktopControl::SendBackToDevice); }
    void SendRecentsToDevice() { FSession.SendToAndroid(&IDesktopControl::SendRecentsToDevice); }
    void SendVolumeUpToDevice() { FSession.SendToAndroid(&IDesktopControl::SendVolumeUpToDevice); }
    void SendVolumeDownToDevice() { FSession.SendToAndroid(&IDesktopControl::SendVolumeDownToDevice); }
    void SendPowerToDevice() { FSession.SendToAndroid(&IDesktopControl::SendPowerToDevice); }
    void SendSettingsToDevice() { FSession.SendToAndroid(&IDesktopControl::SendSettingsToDevice); }
    void SendHomeToDevice() { FSession.SendToAndroid(&IDesktopControl::SendHomeToDevice); }

    // --- Recording (the session's, at the size of the host's desktop the panel shows) ------------
    void SetRecordingPath(const QString& Value) { FSession.SetRecordingPath(Value); }
    QString RecordingPath() const { return FSession.RecordingPath(); }
    bool IsRecording() const { return FSession.IsRecording(); }
    bool AutoStartRecording() const { return FSession.AutoStartRecording(); }
    void SetAutoStartRecording(bool Value) { FSession.SetAutoStartRecording(Value); }
    TZRTCVideoQualty VideoQuality() const { return FSession.VideoQuality(); }
    void SetVideoQuality(TZRTCVideoQualty Value) { FSession.SetVideoQuality(Value); }
    int32_t SettedFPS() const { return FSession.SettedFPS(); }
    int32_t SettedBitrate() const { return FSession.SettedBitrate(); }
    // Any thread.
    bool StartRecording() { return FSession.StartRecording(DesktopHostWidth(), DesktopHostHeight()); }
    QString StopRecording() { return FSession.StopRecording(); }
    QString RecordingProblem() const { return FSession.RecordingProblem(); }

    void SetLogPath(const QString& Value);
    void SetLogActive(bool Value);
    bool LogActive() const { return FSession.LogActive(); }

    // Measured by the panel: frames in the last second, connected seconds, mouse activity.
    int32_t FPS() override;
    int64_t ConnectionTime();
    bool MouseMoving();
    int64_t EffetciveConnectionTime() const { return FSession._TimeOfConnection.ElapsedMilliseconds() / 1000; }
    QPoint GetMouseCoord();

    TFD2DPaintPanel* Panel() const { return _D2DPanel; }
    // The session with the host: everything of the viewer that is not painting.
    ViewerSession& Session() { return FSession; }

protected:
    void resizeEvent(QResizeEvent* Event) override;
    // Modifier and lock keys go as KeyDown_/KeyUp_ (and set the modifier flags), every other key
    // as KeyDownSTD/KeyUpSTD, which lets the host type the character when its layout differs.
    void keyPressEvent(QKeyEvent* Event) override;
    void keyReleaseEvent(QKeyEvent* Event) override;
    // The keys this window sent down go up on the host when it loses the keyboard: their own
    // key-ups go to whichever window has it then.
    void focusOutEvent(QFocusEvent* Event) override;
    void changeEvent(QEvent* Event) override;

private:
    bool IsPeerConnected() { return FSession.IsPeerConnected(); }
    template <typename T, typename V>
    void Report(T TViewerHostReports::*Field, const V& Value) {
        FSession.UpdateReports([&](TViewerHostReports& reports) { reports.*Field = Value; });
    }
    TViewerModifiers HeldModifiers() const {
        return {.Win = FWINDown, .Alt = FALTDown, .Ctrl = FCTRLDown, .Shift = FShiftDown};
    }
    TMouseAt MouseAt(int32_t X, int32_t Y);
    // Nothing while view-only; otherwise the session's input send (its connection condition).
    void SendInput(const char* Operation, const PeerInputEvent& Event, bool NeedsConnection = true);
    void SendKeyEvent(QKeyEvent* Event, TKeyDirection Direction);
    void SendKey(uint16_t VirtualKey, const QString& Character, const QString& LayoutCharacter, TKeyDirection Direction);
    void ReleaseKeysSentDown();
    // --- IViewerSessionView: what the session asks of the window ----------------------------------
    void Reconnect(int32_t Attempt) override;
    void Reconnected() override;
    void HandFrameToRecording(const QImage& Frame);
    void FitPanelToViewer();
    const TWinViewerEvents& Events() const { return FEvents; }
    // The host's first frame, or the first after a change of screen, connects the viewer.
    bool AwaitsFirstFrame(ViewerStatus Status) const;
    void StartRecordingByItself();

    // First: made before, and released after, everything of the viewer that sends through it.
    ViewerSession FSession{this};
    TFD2DPaintPanel* _D2DPanel = nullptr;  // a child: Qt releases it, after the viewer's own steps
    QString FVersion;
    IFilesExplorerControl* FFileExplorer = nullptr;  // main thread; not owned
    // Main thread only, like everything below.
    TWinViewerEvents FEvents;
    bool FLock1To1MAX = false;
    bool FPrivateModeStatus = false;
    bool FShiftDown = false;
    bool FALTDown = false;
    bool FCTRLDown = false;
    bool FWINDown = false;
    bool FMapKeys = false;
    QString KeysPressedWithAlt;
    // Keys sent down and not up yet, with the characters their key-down carried: the key-up
    // carries the same, though AltGr or Shift may have gone up in between.
    struct TKeySentDown {
        QString Character;
        QString LayoutCharacter;
    };
    std::map<uint16_t, TKeySentDown> FKeysSentDown;
    std::function<TViewerKeyboardLayout()> FLayoutSource;

    // Made on the main thread with the viewer; goes first, with what is still queued.
    ThreadEventQueue FMainThread;
};
