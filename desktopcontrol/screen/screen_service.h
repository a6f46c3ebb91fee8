#pragma once
// The host's screen as its controllers get it: the stream and its cursor feed, the local monitors
// with their modes and the one streamed, the video quality a controller chooses, and the privacy
// screen with the local input lock that goes with it. The monitor table, the streamed monitor and
// the local input lock are this service's own (one session component per program); the input
// service reads the streamed monitor through the function its owner hands it (StreamedMonitor).
//
// Executor: none of its own, on purpose, as the controller service. Each call runs on its
// caller's thread: a controller's message on that peer's dispatch thread (the router's), a frame
// on the client's frame thread, the program's calls on theirs. What it raises (OnStartStreaming,
// OnActiveMonitorChange, ...) the program may handle by waiting for the main thread, and the
// program expects it raised before the call returns; a queue would reorder both. The one periodic
// job, the cursor feed (cursor_feed.h), runs on a task group of the service's own, which Close()
// stops and waits for. State: atomics, the table as a snapshot, and one lock that serialises
// starting and stopping the stream and guards the feed.

#include "desktopcontrol/controls.h"
#include "desktopcontrol/cursor_feed.h"
#include "desktopcontrol/desktop_control_types.h"
#include "desktopcontrol/local_input_blocker.h"
#include "desktopcontrol/session/session_parts.h"
#include "foundation/guarded_value.h"
#include "foundation/video_quality.h"
#include "platform/task_group.h"
#include "platform/x_monitor_list.h"
#include "transport/protocol/peer_messages.h"

#include <QPoint>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class IDisplayConfiguration;
class IPeer;
class TWebRtcClientVcl;

class ScreenService {
public:
    using TPeerRef = std::shared_ptr<IPeer>;

    // What the service needs of the rest of the session, given by its owner.
    struct TWiring {
        // The registered controllers, a snapshot in registration order (the controller service's).
        std::function<std::vector<IControlPCPtr>()> Controllers;
        // A new cursor feed for the session, already running on the group given (cursor_feed.h).
        std::function<TCursorFeedPtr(TaskGroup& Owner)> StartCursorFeed;
    };

    ScreenService(SessionParts Parts, std::shared_ptr<IDisplayConfiguration> Displays, TWiring Wiring);
    // Close().
    ~ScreenService();
    ScreenService(const ScreenService&) = delete;
    ScreenService& operator=(const ScreenService&) = delete;

    // --- The stream (host side) -----------------------------------------------------------------
    // Monitor ActiveMonitor streamed: the client's stream, a new cursor feed (the previous one
    // asked to end), OnStartStreaming. The stop flag is cleared.
    void StartStreaming(int32_t ActiveMonitor);
    // The stop flag set, the local input lock released, the client's stream stopped when it
    // streams, OnStopStreaming when handled.
    void StopStreaming();
    // Stopped, a pause of 50 ms, started again on the streamed monitor.
    void RestartStreaming();
    // The client's InStreaming; false without a client.
    bool InStreaming() const;
    // Set by a stop and by Close, cleared by a start: workers that should end read it.
    bool StopRequested() const { return FStopRequested.load(); }
    // The running cursor feed, null when none.
    TCursorFeedPtr CursorFeed() const;
    // The session's end: the stop flag set, the local input let go, every cursor feed asked to end
    // and waited for (but the calling one, from a feed of its own); none starts afterwards. Any
    // thread.
    void Close();

    // --- Monitors and display modes (host side) -------------------------------------------------
    // Re-reads the monitors and replaces the table as a whole; logs their number.
    void LoadMonitors();
    // The table, re-read first.
    std::vector<ZRTCMonitor> Monitors();
    // The display's monitors as they are now, in the program's numbering, without their modes.
    std::vector<MonitorArea> MonitorAreas() const;
    int32_t StreamedMonitor() const { return FStreamedMonitor.load(); }
    // The program switches the stream to NumMonitor when it differs from the streamed one, or when
    // Force is set: the client switches, every controller gets "|CHMon|" (and the modes when
    // allowed), then OnActiveMonitorChange. Nothing changes when the client refuses.
    void ChangeStreamedMonitor(int32_t NumMonitor, bool Force);
    // A controller's choice of monitor ("|ChangeActiveMonitor|"): as above, never forced, and
    // nothing for a negative number.
    void MonitorChosen(const peer_message::ActiveMonitorChoice& Message);
    // The streamed monitor's modes to idPeer when AllowChangeResolution.
    void SendModesIfAllowed(const QString& idPeer);
    // The streamed monitor's modes to the peer, without the AllowChangeResolution test.
    void SendModes(const TPeerRef& Peer);
    // The mode idSetting of monitor numon applied (by its size, among the monitor's modes as they
    // are now); OnScreenResolutionChange in every case; false when not applied.
    bool ChangeDisplayMode(int32_t numon, int32_t idSetting, const TZRTCScreenResolution& ScreenResolution);
    // A controller's "|CHSRes|": the mode applied to the streamed monitor. Throws for a mode id
    // that is no number (the router logs it).
    void DisplayModeChosen(const peer_message::DisplayModeChoice& Message);
    // "|ICHMonRes|" to every controller the client still holds.
    void SendChangeResolution(int32_t Width, int32_t Height);
    // "|MonCHA|" to every controller, then the stream forced onto ActiveMonitor.
    void SendMonitorsUpdate(int32_t ActiveMonitor);
    // A controller's "|Req|Screen|": the streamed monitor's size and place among the monitors.
    // Throws when the streamed monitor is not among the display's.
    void SendScreenInfo(const QString& idPeer, const peer_message::ScreenRequest& Message, bool RemoteSession);
    // A point of the streamed picture on this desktop.
    QPoint ToDesktop(int32_t X, int32_t Y) const;
    // The local monitors off or on (DPMS, else the screen saver).
    void SetLocalMonitorPower(bool Off);
    bool AllowChangeResolution() const { return FAllowChangeResolution.load(); }
    void SetAllowChangeResolution(bool Value) { FAllowChangeResolution.store(Value); }

    // --- Video quality (host side) --------------------------------------------------------------
    // A controller's "|CVQuality|": the level's preset applied to the client's constraints and to
    // the sender's stream; on success the other controllers the client holds are told.
    void QualityChosen(const QString& idPeer, const peer_message::VideoQualityChoice& Message);

    // --- The privacy screen and the local input lock (host side) -----------------------------
    // A controller's "|CRBlScr|": "0" off (no right needed) and the local input free, "1" on for a
    // controller with the privacy right and the local input locked, "2" the state asked for.
    void PrivacyRequested(const TPeerRef& Sender, const QString& idPeer,
                          const peer_message::PrivacyScreenRequest& Message);
    // A frame of this host's own screen: the privacy state told to every controller when it changed.
    void LocalFrame();
    // The privacy state the last local frame showed.
    bool PrivacyMode() const { return FPrivacyMode.load(); }
    void SendPrivacyStatus(const QString& idPeer, const QString& Status);
    void SendPrivacyStatusToControllers(const QString& Status);
    // The local input lock asked for, in force or not.
    bool LockLocalInput() const { return FLockLocalInput.load(); }
    // Locks or frees this desktop's keyboard and pointer; the lock takes hold only while streaming,
    // an unlock always goes through.
    void SetLockLocalInput(bool Value);
    // Whether this desktop's keyboard and pointer are held off now. Any thread.
    bool LocalInputLocked() const { return FLocalInput.Locked(); }

private:
    void Log(const QString& Line, bool Error = false) const;
    bool SendText(const char* Operation, const QString& idPeer, const QString& Text) const;
    // A text to each registered controller (last to first) that Accept takes.
    void SendToEveryController(const char* Operation, const QString& Text,
                               const std::function<bool(const QString&)>& Accept = {});
    // The client streams Monitor; false (nothing changed) without a client or when it refuses.
    bool SwitchStream(int32_t Monitor);
    // "|CHMon|" to every controller, each followed by the modes when allowed; OnFailure for one
    // the text did not reach.
    void TellMonitorChanged(const std::function<void(const QString& Id)>& OnFailure);
    // The modes of the streamed monitor to idPeer; VoidLine is logged when there is no monitor.
    void SendStreamedModes(const QString& idPeer, const QString& VoidLine);
    bool ApplyDisplayMode(int32_t numon, int32_t idSetting);
    // The level's preset on the client's constraints, its frame rate and the peer's stream; false
    // when the stream did not take it.
    bool ApplyQuality(TWebRtcClientVcl& Client, const TPeerRef& Peer, TZRTCVideoQualty Quality);
    // "|CHQUALITY|" to the controllers the client holds but the chooser, when there are others.
    void TellQualityChanged(TWebRtcClientVcl& Client, const QString& idChooser, const QString& Word);
    QString PrivacyStatus() const;

    SessionParts FParts;
    const std::shared_ptr<IDisplayConfiguration> FDisplays;
    const TWiring FWiring;
    GuardedValue<std::vector<ZRTCMonitor>> FMonitors;
    std::atomic<int32_t> FStreamedMonitor{0};  // index into FMonitors
    std::atomic<bool> FAllowChangeResolution{true};
    std::atomic<bool> FPrivacyMode{false};
    std::atomic<bool> FLockLocalInput{false};
    LocalInputBlocker FLocalInput;
    std::atomic<bool> FStopRequested{false};
    mutable std::mutex FStreamingLock;  // serialises StartStreaming and StopStreaming; guards FCursorFeed
    TCursorFeedPtr FCursorFeed;
    TaskGroup FCursorFeeds;  // last: the feeds' threads, the one running and those asked to end
};
