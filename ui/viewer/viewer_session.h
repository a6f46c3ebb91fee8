#pragma once
// The controller's session with one host, apart from the window that shows it: the peer and the
// session component it came from, what the host reported about itself, the log "ZRTC_WView" and
// every send to the host. The window paints and translates the user's events; it asks this object
// to send and reads its values, and holds no lock of its own.
//
// The session also keeps the connection's state: the stopwatches and counters of the watchdog,
// which once a second acts on the window's status (time-outs, frozen pictures, waits for a
// restarting host, reconnection attempts), and the reconnection it then asks of the window; and
// the recording of the host's screen.
//
// Threads: the session's own work, the watchdog's ticks on the program's clock, runs on one
// sequenced executor the session owns; what it asks of the window is handed to the window's thread
// (the thread that made the session), where it runs in the order asked. The requests to the host
// go out on the executor too, in the order asked, so the asking thread (the window's) never waits
// for the channel; so does the window's clipboard. Input leaves on the input queue's own executor, in
// the order it was posted, so that a send waiting for the channel holds back neither the window nor
// the watchdog. The owner's clipboard sends go out on the calling thread through the guarded send
// (the owner makes them off the window's thread). Frames are recorded on the recorder's thread.
// The values below are written from the session component's threads and read from any: each is a
// guarded snapshot or an atomic (the stopwatches lock themselves), and no lock is held across a
// call out. The session closes its executor before its members go.

#include "desktopcontrol/desktop_control_types.h"
#include "desktopcontrol/desktop_control_interface.h"
#include "desktopcontrol/viewer_status.h"
#include "foundation/guarded_value.h"
#include "foundation/host_pc.h"
#include "foundation/video_quality.h"
#include "foundation/lazy_component_log.h"
#include "platform/sequenced_executor.h"
#include "transport/thread_event_queue.h"
#include "transport/protocol/peer_input_messages.h"
#include "transport/transfer_session.h"
#include "ui/viewer/stopwatch.h"
#include "ui/viewer/viewer_input_queue.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <vector>

class TPeer;
class TTHControlConnection;
class TTHRecordVideo;
class QImage;

using TZRTCScreenResolutions = std::vector<TZRTCScreenResolution>;

// The plain values the owner writes and reads; the viewer computes nothing from them.
struct TViewerStatistics {
    int32_t StatsFrameWidth = 0;
    int32_t StatsFrameHeight = 0;
    bool ReadingStats = false;
    QString LocalCandidateType, LocalCandidateProtocol, LocalCandidateIP;
    QString RemoteCandidateType, RemoteCandidateProtocol, RemoteCandidateIP;
};

// What the host's text commands told the viewer about the host; one snapshot, so that a reader
// never sees half of a report.
struct TViewerHostReports {
    int32_t ResolutionWidth = 0;
    int32_t ResolutionHeigth = 0;
    int32_t ActiveMonitor = 0;
    bool MonitorChanged = false;
    bool RDPSession = false;
    bool FileSharing = true;
    bool PrivateMode = false;
    bool AltKeyboard = false;
    bool CapsLockActive = false;
    // Set by the first change of CapsLockActive.
    bool CapsLockChanged = false;
    QString AccountId;
    QDateTime LastContact;
    TZRTCScreenResolutions ScreenSettings;
    // The entries of the remote folder listed last, without the folder itself.
    QStringList FileList;
};

// What the session asks of the window that shows it. The calls that change the window come on the
// window's thread; the two reads (status, frames per second) come from the session's executor too.
class IViewerSessionView {
public:
    virtual ~IViewerSessionView() = default;
    // The status the window shows; Unknow without a panel. Any thread.
    virtual ViewerStatus Status() = 0;
    // The window's status change (its owner may refuse it); the window first has the session
    // note it (NoteStatus).
    virtual void SetStatus(ViewerStatus Value) = 0;
    // Frames painted in the last second. Any thread.
    virtual int32_t FPS() = 0;
    virtual void CalculateAndRepaintPanel() = 0;
    virtual void setCountDown(const QString& val) = 0;
    virtual void setAttemptMSG(int32_t number) = 0;
    // A reconnection attempt is due: the window connects again and tells its owner.
    virtual void Reconnect(int32_t Attempt) = 0;
    // The first status Connected after a reconnection.
    virtual void Reconnected() = 0;
};

class ViewerSession {
public:
    // Without a view the watchdog's rules do nothing.
    explicit ViewerSession(IViewerSessionView* View = nullptr);
    // Ends the watchdog and the input worker once their current work returns; input still
    // waiting is dropped.
    ~ViewerSession();
    ViewerSession(const ViewerSession&) = delete;
    ViewerSession& operator=(const ViewerSession&) = delete;

    // --- The host and the links to it (any thread) ---------------------------------------------
    QString HostId() const { return FHostId; }
    void SetHostId(const QString& Value) { FHostId = Value; }
    std::shared_ptr<TPeer> Peer() const { return FPeer; }
    // Also clears RunningAutoUpdate: a new peer is a host that came back.
    void SetPeer(std::shared_ptr<TPeer> Value);
    // The peer's connection has come up (the answering side's agent may go from checking
    // straight to completed: that is connected too).
    bool IsPeerConnected() const;
    std::shared_ptr<IDesktopControl> DesktopControl() const { return FDesktopControl.get().lock(); }
    void SetDesktopControl(std::weak_ptr<IDesktopControl> Value) { FDesktopControl = std::move(Value); }
    THostPC HostPC() const { return FHostPC; }
    void SetHostPC(const THostPC& Value) { FHostPC = Value; }
    void UpdateHostPC(const std::function<void(THostPC&)>& Change) { FHostPC.update(Change); }
    // The owner ends the session: its retries and its watchdog end, the window takes no frame, and
    // the connected time is zeroed.
    void Disconnect();
    // Ends what the session runs: the watchdog (waiting for a tick under way), the link to the
    // peer and the recording, whose file is then whole. Before the window's panel goes.
    void Close();
    // Set while the viewer closes: the input worker's retries then end, as does the watchdog.
    bool Closing() const { return FClosing; }
    void SetClosing(bool Value) { FClosing = Value; }
    bool RunningAutoUpdate() const { return FRunningAutoUpdate; }
    void SetRunningAutoUpdate(bool Value) { FRunningAutoUpdate = Value; }

    TViewerHostReports Reports() const { return FReports; }
    void UpdateReports(const std::function<void(TViewerHostReports&)>& Change) { FReports.update(Change); }
    // Also tells the peer, whose frames are then read as the new monitor's.
    void SetActiveMonitor(int32_t Value);
    TViewerStatistics Statistics() const { return FStatistics; }
    void SetStatistics(const TViewerStatistics& Value) { FStatistics = Value; }
    void UpdateStatistics(const std::function<void(TViewerStatistics&)>& Change) { FStatistics.update(Change); }

    // --- Log ------------------------------------------------------------------------------------
    QString LogPath() const { return FLog.Folder(); }
    void SetLogPath(const QString& Value) { FLog.SetFolder(Value); }
    // True when this call made the log file (the first activation).
    bool SetLogActive(bool Value) { return FLog.SetActive(Value); }
    bool LogActive() const { return FLog.Active(); }
    void SetDebugOn(bool Value) { FLog.SetDebugOn(Value); }
    // Written when the log is active and the line is an error, debugging is on or WriteHovewer.
    void WriteLog(const QString& msg, bool Error, bool WriteHovewer = false) const {
        FLog.Write(msg, Error, WriteHovewer);
    }

    // --- Input (the session's worker) -----------------------------------------------------------
    // The event's bytes for the peer's desktop-event channel; nothing without a peer, or without
    // a connected one when NeedsConnection. Operation names the sender in the exception line.
    void SendInput(const char* Operation, const PeerInputEvent& Event, bool NeedsConnection = true);
    // The bytes queued for the desktop-event channel, where the guarded send retries them every
    // 50 ms for up to 3 s while the connection is neither closed, disconnected nor failed; the
    // bytes are emptied. False without a peer or when the queue is full. Returns at once.
    bool SendDesktopEvent(QByteArray& pack);
    // Waits until the input queued so far has gone to the peer or was given up; false when
    // Within passed first.
    bool FlushInput(std::chrono::milliseconds Within) { return FInput.Flush(Within); }

    // --- Requests (the session's executor) ------------------------------------------------------
    // Each request returns at once and goes out on the session's executor, in the order asked:
    // a secured one may wait there for the channel, never on the asking thread.
    //
    // The guarded send itself, on the calling thread: PkT_TXT (or a byte kind), retried for
    // 3000 ms while the session is not closing.
    bool SecureSend(TPackType Kind, const QString& Text, const QByteArray& Bytes = {});
    void SendDirect(const char* Operation, const QString& Text);
    // Through SecureSend; FailureLine is logged when it gives up. Nothing once the session closes.
    void SendSecured(const char* Operation, const QString& Text, const QString& FailureLine = {});
    // Waits until the requests asked so far have gone to the peer or were given up; false when
    // Within passed first.
    bool FlushRequests(std::chrono::milliseconds Within);
    // A direct request after which the host goes away for a while (update, restarts).
    void SendHostRestart(const char* Operation, const QString& Text);
    void SendAutoUpdate();
    void SendRebootRemote();
    void SendRebootPC();
    void SendReadClipbrdSignal();
    void SendYouAreFreezed();
    void SendDoPaste();
    void GetClipBoard();
    // Asks the host for its desktop state ("|QGUIS|") and for its display modes ("|RMonRes|").
    void QueryGUIStatus();
    void RequestMonitorResolutions();
    void RequestInfoMonitor();
    void RequestHostInfo();
    void RequestControlRights();
    void ChangeScreenResolution(const TZRTCScreenResolution& SCRSettings);
    void RequestChangetActiveMonitor(int32_t Requested);
    void SendChangeVideoQuality(TZRTCVideoQualty VQuality);
    void SetPrivacyMode(bool Activate, const QString& MsgToShow, const QString& WindowTitle);
    void GetPrivacyModeStatus();
    // Asks the host to connect back to this installation within the hour.
    void SendRevConnection();
    void SendChatMessage(const QString& msg);
    // Through the session component for this host (the second with the active keyboard layout's
    // identifier); false without one.
    bool SendLogonInfoStatusMessage(const QString& Value);
    bool SendSimulateInput(const QString& value);
    // The commands an Android host takes, through the session component; nothing for another.
    void SendToAndroid(void (IDesktopControl::*Send)(const IDesktopControl::TPeerRef&));

    // --- Connection state and its watchdog ------------------------------------------------------
    // The session's part of a status change: the reconnection's bookkeeping, done even when the
    // window's owner then refuses the change.
    void NoteStatus(ViewerStatus Value);
    // Starts the watchdog that ticks this session once a second on the session's executor,
    // unless one runs. Returns at once.
    void StartWatchdog();
    // Ends the watchdog; off the executor, also waits until a tick under way has ended.
    void StopWatchdog();
    // One tick of the watchdog: what the current status calls for; true when the watchdog is to
    // end (the viewer closes, or the host ended the session).
    bool ControlConnectionStatus();
    // The next reconnection attempt: counted, shown, logged, then asked of the window.
    void TryToReconnetHost(int64_t SecondsPassed);
    // A frame arrived: the connection is alive, nothing is frozen or being retried.
    void FrameArrived() {
        CFreezeCheck = 0;
        ReconnectAttempt = 0;
    }

    // Shown or hidden: once a frame came, the connected time counts only while shown and Connected.
    void SetActive(bool Value, bool Connected);
    // A frame arrived for the window: the stream is alive and the connected time counts.
    void FrameReceived();

    // Watchdog ticks spent in Freezed; the session component zeroes it on each frame.
    std::atomic<int32_t> CFreezeCheck{0};
    // Seconds to wait before the next reconnection attempt; 0 means at once.
    std::atomic<int64_t> _SecStartReconnectAttempt{0};
    std::atomic<bool> _reconnecting{false};
    std::atomic<int32_t> ReconnectAttempt{0};
    std::atomic<bool> ConnectedToHost{false};
    std::atomic<bool> ChangingScreen{false};
    // The window shows its host, and takes frames; the owner sets it.
    std::atomic<bool> Active{true};
    // No frame has arrived yet.
    std::atomic<bool> FirstRender{true};
    // The host's remote-desktop window is shown (not minimized), as the host reported.
    std::atomic<bool> RDPGUI{true};
    TStopwatch _TimeStartConnecting;
    TStopwatch _TimerDownReconnect;
    TStopwatch _TimerSecPassedFromReconnectAttempt;
    TStopwatch _TimeOfConnection;
    TStopwatch _TimeStartWithoutFrame;

    // --- Recording ------------------------------------------------------------------------------
    // The folder recordings go under (ending with a separator); the owner sets it.
    void SetRecordingPath(const QString& Value) { FRecordingPath = Value; }
    QString RecordingPath() const { return FRecordingPath; }
    bool IsRecording() const { return FIsRecording; }
    bool AutoStartRecording() const { return FAutoStartRecording; }
    void SetAutoStartRecording(bool Value) { FAutoStartRecording = Value; }
    // The preset whose maximum frame rate and bit rate the next recording uses.
    TZRTCVideoQualty VideoQuality() const { return FVideoQuality; }
    void SetVideoQuality(TZRTCVideoQualty Value);
    int32_t SettedFPS() const { return FSettedFPS; }
    int32_t SettedBitrate() const { return FSettedBitrate; }
    // Starts recording into RecordingPath/<host id>/yyyy-mm/dd-hh_nn_ss.wmv at the host's desktop
    // size; true while recording (also when it already was). Any thread.
    bool StartRecording(int32_t HostWidth, int32_t HostHeight);
    // Finishes the file; its folder, or empty when not recording. Any thread.
    QString StopRecording();
    // Why the last StartRecording could not record, in words for the user; empty after a start.
    QString RecordingProblem() const { return FRecordingProblem; }
    // Seconds recorded; 0 when not recording.
    int64_t RecordingTime();
    // True when recording: the frame then went to the recording.
    bool AppendFrameToRecording(const QImage& Frame);

    // --- Clipboard (the calling thread) ---------------------------------------------------------
    // Text as the main window sends copied text: its encoding and packet form by the peer's
    // version. Blocks up to 3000 ms (per piece).
    void SendClipboardText(const QString& Text);
    // A file list as UTF-16 NUL-separated wire paths; the host may then fetch these files.
    void SendClipboardFiles(const QStringList& FileNames);
    // A copy of local files described as the program's peers get it: `LocalFiles` are offered to
    // the host's fetch first, then the description goes as a file list, UTF-16LE.
    void SendClipboardDescription(const QString& Description, const QStringList& LocalFiles);
    // The text (when not empty), then the file list (when not empty), on the session's executor,
    // behind the requests asked before. Returns at once.
    void QueueClipboard(const QString& Text, const QStringList& FileNames);

private:
    // Ready once the jobs posted to the executor before the call have run (or were dropped).
    std::future<void> Barrier();
    // Returns once the jobs posted to the executor before the call have run; at once on it.
    void Settle();
    // The window is told on its own thread: at once there, queued from elsewhere, in order.
    void TellView(std::function<void(IViewerSessionView& View)> Call);
    void ShowStatus(ViewerStatus Value);
    // The input queue's send, on its executor.
    bool SendQueuedDesktopEvent(const QByteArray& Pack);
    // The watchdog's rules, one per status.
    void WatchDisconnected();
    void WatchConnecting();
    void WatchFrames();
    void WatchFreezed();
    void WatchMinimized();
    void WatchTimedWait(int64_t TimeoutMs, const QString& Line);
    void WatchDisplayChange();
    void WatchReconnection();

    IViewerSessionView* const FView;

    GuardedValue<QString> FHostId;
    GuardedValue<std::weak_ptr<IDesktopControl>> FDesktopControl;
    GuardedValue<std::shared_ptr<TPeer>> FPeer;
    GuardedValue<THostPC> FHostPC;
    GuardedValue<TViewerHostReports> FReports;
    GuardedValue<TViewerStatistics> FStatistics;
    std::atomic<bool> FClosing{false};
    std::atomic<bool> FRunningAutoUpdate{false};

    LazyComponentLog FLog{QStringLiteral("ZRTC_WView")};

    std::atomic<TZRTCVideoQualty> FVideoQuality{VQ_Medium};
    std::atomic<int32_t> FSettedFPS{0};
    std::atomic<int32_t> FSettedBitrate{0};
    GuardedValue<QString> FRecordingPath;
    GuardedValue<QString> FRecordingProblem;
    std::atomic<bool> FIsRecording{false};
    std::atomic<bool> FAutoStartRecording{false};
    std::mutex FRecordingLock;  // guards the two below; never held across a call out
    QString _pathLastRecording;
    std::unique_ptr<TTHRecordVideo> _THRecordVideo;

    std::unique_ptr<TTHControlConnection> FWatchdog;  // the executor's only

    // Made on the window's thread with the session; what is still queued for the window when the
    // session goes is dropped.
    ThreadEventQueue FViewThread;
    // Closed before the members its jobs read go; its sends end once FClosing is set.
    TViewerInputQueue FInput{[this](const QByteArray& Pack) { return SendQueuedDesktopEvent(Pack); },
                             [this](const QString& Line) { WriteLog(Line, true); }};
    // Last: closed, and a job under way waited for, before anything a job reads goes.
    SequencedExecutor FExecutor{QStringLiteral("ViewerSession")};
};
