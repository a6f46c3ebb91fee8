#include "desktopcontrol/screen/screen_service.h"

#include "desktopcontrol/host_status_messages.h"
#include "desktopcontrol/local_input_blocker.h"
#include "desktopcontrol/monitor_table.h"
#include "desktopcontrol/session/session_binding.h"
#include "desktopcontrol/session/session_event_table.h"
#include "desktopcontrol/session/session_log.h"
#include "desktopcontrol/zrtc_win_logon.h"
#include "foundation/exception_text.h"
#include "foundation/video_quality.h"
#include "platform/clock.h"
#include "platform/display_configuration.h"
#include "transport/peer_interface.h"
#include "transport/protocol/peer_codec.h"
#include "transport/protocol/peer_text_command.h"
#include "transport/webrtc_client_vcl.h"

#include <stdexcept>
#include <string>

namespace {

constexpr std::chrono::milliseconds kRestartPause{50};

template <class Table>
bool InRange(const Table& table, int32_t index) {
    return index >= 0 && std::size_t(index) < table.size();
}

}  // namespace

ScreenService::ScreenService(SessionParts Parts, std::shared_ptr<IDisplayConfiguration> Displays, TWiring Wiring)
    : FParts(Parts), FDisplays(std::move(Displays)), FWiring(std::move(Wiring)) {}

ScreenService::~ScreenService() { Close(); }

void ScreenService::Log(const QString& Line, bool Error) const { FParts.Log.Write(Line, Error); }

bool ScreenService::SendText(const char* Operation, const QString& idPeer, const QString& Text) const {
    return FParts.Binding.SendText(Operation, idPeer, Text, true);
}

void ScreenService::SendToEveryController(const char* Operation, const QString& Text,
                                          const std::function<bool(const QString&)>& Accept) {
    const std::vector<IControlPCPtr> controls = FWiring.Controllers();
    for (auto control = controls.rbegin(); control != controls.rend(); ++control) {
        const QString id = (*control)->GetIdRemote();
        if (!Accept || Accept(id))
            SendText(Operation, id, Text);
    }
}

// --- The stream ------------------------------------------------------------------------------

void ScreenService::StartStreaming(int32_t ActiveMonitor) {
    FParts.Log.Guarded("StartStreaming", [&] {
        std::lock_guard lock(FStreamingLock);
        FStopRequested.store(false);
        FStreamedMonitor.store(ActiveMonitor);
        if (const auto client = FParts.Binding.Client())
            client->StartStreaming();
        if (FCursorFeed) {
            if (!FCursorFeed->IsTerminated())
                FCursorFeed->killthread();
            Log(QStringLiteral("[StartStreaming] nil thread send mouse cursor "));
            FCursorFeed.reset();
        }
        FCursorFeed = FWiring.StartCursorFeed(FCursorFeeds);
        // The input hooks come with the local input lock; nothing to install before it.
        FParts.Events.Current()->Raise(control_event::OnStartStreaming{ActiveMonitor});
    });
}

void ScreenService::StopStreaming() {
    FParts.Log.Guarded("StopStreaming", [&] {
        std::lock_guard lock(FStreamingLock);
        Log(QStringLiteral("[StopStreaming] start"));
        FStopRequested.store(true);
        SetLockLocalInput(false);
        Log(QStringLiteral("[StopStreaming] _ClientWebRTC StopStreaming"));
        if (const auto client = FParts.Binding.Client(); client && client->InStreaming())
            client->StopStreaming();
        Log(QStringLiteral("[StopStreaming] _ClientWebRTC StopStreaming done"));
        if (const auto events = FParts.Events.Current(); events->Handles<control_event::OnStopStreaming>()) {
            Log(QStringLiteral("[StopStreaming]  OnStopStreaming"));
            events->Raise(control_event::OnStopStreaming{StreamedMonitor()});
        }
    });
}

void ScreenService::RestartStreaming() {
    try {
        StopStreaming();
        Clock::sleepFor(kRestartPause);
        StartStreaming(StreamedMonitor());
    } catch (...) {
        Log(QStringLiteral("[RestartStreaming] EX ") + CurrentExceptionText(), true);
    }
}

bool ScreenService::InStreaming() const {
    const auto client = FParts.Binding.Client();
    return client && client->InStreaming();
}

TCursorFeedPtr ScreenService::CursorFeed() const {
    std::lock_guard lock(FStreamingLock);
    return FCursorFeed;
}

void ScreenService::Close() {
    FStopRequested.store(true);
    // The lock goes with the session: local input passes again.
    if (FLocalInput.Locked())
        FLocalInput.Unlock();
    // No pass is under way when the session ends (each holds the component), so the wait is for
    // the feed's next look at its stop, and for nothing that waits on the caller.
    FCursorFeeds.StopAndWait();
}

// --- Monitors and display modes ----------------------------------------------------------------

void ScreenService::LoadMonitors() {
    std::vector<ZRTCMonitor> table = BuildMonitorTable(FDisplays->monitors());
    const std::size_t count = table.size();
    // Replaced whole: a reader on another thread has the old table or the new one.
    FMonitors = std::move(table);
    Log(QStringLiteral("[TZRTCDesktopControl.LoadMonitorsInfo] num monitors : %1").arg(count));
}

std::vector<ZRTCMonitor> ScreenService::Monitors() {
    LoadMonitors();
    return FMonitors.get();
}

std::vector<MonitorArea> ScreenService::MonitorAreas() const { return FDisplays->areas(); }

QPoint ScreenService::ToDesktop(int32_t X, int32_t Y) const {
    return PointOnStreamedMonitor(*FDisplays, StreamedMonitor(), X, Y);
}

bool ScreenService::SwitchStream(int32_t Monitor) {
    const std::shared_ptr<TWebRtcClientVcl> client = FParts.Binding.Client();
    if (!client || !client->ChangeMonitor(Monitor))
        return false;
    FStreamedMonitor.store(Monitor);
    return true;
}

void ScreenService::TellMonitorChanged(const std::function<void(const QString& Id)>& OnFailure) {
    const std::vector<IControlPCPtr> controls = FWiring.Controllers();
    for (auto control = controls.rbegin(); control != controls.rend(); ++control) {
        const QString id = (*control)->GetIdRemote();
        if (!SendText("ChangeActiveMonitor", id, kActiveMonitorChangedMessage)) {
            OnFailure(id);
            continue;
        }
        if (AllowChangeResolution())
            SendModesIfAllowed(id);
    }
}

void ScreenService::ChangeStreamedMonitor(int32_t NumMonitor, bool Force) {
    try {
        if (!Force && NumMonitor == StreamedMonitor())
            return;
        if (!SwitchStream(NumMonitor))
            return;
        TellMonitorChanged([](const QString&) {});
        FParts.Events.Current()->Raise(control_event::OnActiveMonitorChange{NumMonitor});
    } catch (...) {
        Log(QStringLiteral("[ChangeActiveMonitor] EX ") + CurrentExceptionText(), true);
    }
}

void ScreenService::MonitorChosen(const peer_message::ActiveMonitorChoice& Message) {
    // Not compared with the number of monitors: the capture refuses one it does not have.
    const int32_t monitor = Message.Monitor;
    if (monitor < 0 || monitor == StreamedMonitor())
        return;
    if (!SwitchStream(monitor)) {
        Log(QStringLiteral("[ClientWebRTCReceiveData ] change active monitor failed "), true);
        return;
    }
    Log(QStringLiteral("[ClientWebRTCReceiveData ] Set active monitor to %1").arg(monitor));
    TellMonitorChanged([this](const QString& id) {
        Log(QStringLiteral("[ClientWebRTCReceiveData ] ChangingMonitor to ") + id + QStringLiteral(" Failed"));
    });
    FParts.Events.Current()->Raise(control_event::OnActiveMonitorChange{monitor});
}

void ScreenService::SendModesIfAllowed(const QString& idPeer) {
    if (!AllowChangeResolution()) {
        Log(QStringLiteral("[SendMonitorResolutions] : not allow"));
        return;
    }
    SendStreamedModes(idPeer, QStringLiteral("[SendMonitorResolutions] : _MonitorsInfo void"));
}

void ScreenService::SendModes(const TPeerRef& Peer) {
    if (!Peer) {
        Log(QStringLiteral("[SendMonitorResolutions] : Peer NIL"));
        return;
    }
    SendStreamedModes(Peer->GetIdPeer(), QStringLiteral("[SendMonitorResolutions] : void"));
}

void ScreenService::SendStreamedModes(const QString& idPeer, const QString& VoidLine) {
    try {
        const int32_t active = StreamedMonitor();
        std::vector<ZRTCMonitor> table = FMonitors.get();
        // A monitor removed since the table was read, or a streamed one outside it, reads afresh.
        if (!InRange(table, active) || table[std::size_t(active)].DisplayModes.empty()) {
            LoadMonitors();
            table = FMonitors.get();
        }
        if (table.empty()) {
            Log(VoidLine);
            return;
        }
        if (!InRange(table, active)) {
            Log(QStringLiteral("[SendMonitorResolutions] : monitor %1 of %2 streamed, no modes sent")
                    .arg(active)
                    .arg(table.size()));
            return;
        }
        SendText("SendMonitorResolutions", idPeer,
                 MonitorResolutionsMessage(ScreenResolutionsOf(table[std::size_t(active)])));
    } catch (...) {
        Log(QStringLiteral("[SendMonitorResolutions] EX ") + CurrentExceptionText(), true);
    }
}

bool ScreenService::ChangeDisplayMode(int32_t numon, int32_t idSetting, const TZRTCScreenResolution& ScreenResolution) {
    bool applied = false;
    try {
        applied = ApplyDisplayMode(numon, idSetting);
    } catch (...) {
        Log(QStringLiteral("[GF_ChangeDisplayMode] : EX") + CurrentExceptionText());
        applied = false;
    }
    try {
        FParts.Events.Current()->Raise(control_event::OnScreenResolutionChange{StreamedMonitor(), ScreenResolution});
    } catch (...) {
        Log(QStringLiteral("[GF_ChangeDisplayMode] : EX") + CurrentExceptionText());
    }
    return applied;
}

bool ScreenService::ApplyDisplayMode(int32_t numon, int32_t idSetting) {
    const std::vector<ZRTCMonitor> table = FMonitors.get();
    if (!InRange(table, numon))
        throw std::out_of_range("monitor " + std::to_string(numon) + " is not in the table");
    const ZRTCMonitor& monitor = table[std::size_t(numon)];
    Log(QStringLiteral("[ChangeDisplayMode] : ") + monitor.name + QStringLiteral(" %1").arg(idSetting));
    if (!InRange(monitor.DisplayModes, idSetting))
        throw std::out_of_range("mode " + std::to_string(idSetting) + " is not a mode of monitor " +
                                std::to_string(numon));
    const ZRTCTDisplayMode& chosen = monitor.DisplayModes[std::size_t(idSetting)];
    // The chosen monitor's own modes, read now: the size is looked up where it is applied.
    const std::vector<MonitorModes> monitors = FDisplays->monitors();
    if (!InRange(monitors, numon))
        return false;
    for (const DisplayMode& mode : monitors[std::size_t(numon)].modes) {
        if (mode.width != chosen.Width || mode.height != chosen.Height)
            continue;
        const QString size = QStringLiteral("%1x%2").arg(mode.width).arg(mode.height);
        Log(QStringLiteral("[ChangeDisplayMode] : ChangeDisplaySettingsEx TEST ") + size);
        // RandR has no test of a mode: one the output lists is accepted.
        Log(QStringLiteral("[ChangeDisplayMode] : ChangeDisplaySettingsEx TEST DONE") + size);
        return FDisplays->applyMode(numon, mode);
    }
    return false;
}

void ScreenService::DisplayModeChosen(const peer_message::DisplayModeChoice& Message) {
    const QString& modeId = Message.ModeId;
    // The monitor number only has to be there: the mode is always applied to the streamed
    // monitor, whether or not modes are offered.
    if (modeId.isEmpty() || Message.Monitor == -1)
        return;
    const int32_t mode = PeerTextNumberOrThrow(modeId);
    ChangeDisplayMode(StreamedMonitor(), mode, TZRTCScreenResolution{.id = modeId, .Name = Message.Name});
}

void ScreenService::SendChangeResolution(int32_t Width, int32_t Height) {
    const std::shared_ptr<TWebRtcClientVcl> client = FParts.Binding.Client();
    if (!client)
        return;
    SendToEveryController("SendChangeResolution", ChangeResolutionMessage(Width, Height),
                          [&client](const QString& id) { return client->ContainPeer(id); });
}

void ScreenService::SendMonitorsUpdate(int32_t ActiveMonitor) {
    const std::vector<ZRTCMonitor> table = FMonitors.get();
    if (table.empty()) {
        Log(QStringLiteral("[SendMonitorsUpdate] SendMonitorResolutions: void"));
        return;
    }
    SendToEveryController("SendMonitorsUpdate", MonitorsChangedMessage(int32_t(table.size()), ActiveMonitor));
    ChangeStreamedMonitor(ActiveMonitor, true);
}

void ScreenService::SendScreenInfo(const QString& idPeer, const peer_message::ScreenRequest& Message,
                                   bool RemoteSession) {
    if (Message.What != QLatin1String("Screen"))
        return;
    const std::vector<MonitorArea> monitors = MonitorAreas();
    const int32_t active = StreamedMonitor();
    if (!InRange(monitors, active))
        throw std::out_of_range("the streamed monitor " + std::to_string(active) + " is not among the " +
                                std::to_string(monitors.size()) + " monitors of the display");
    const MonitorArea& streamed = monitors[std::size_t(active)];
    SendText("SendScreenInfo", idPeer,
             EncodePeerMessage(peer_message::ScreenInfo{.What = Message.What,
                                                        .Width = streamed.width,
                                                        .Height = streamed.height,
                                                        .RemoteSession = RemoteSession,
                                                        .Active = active,
                                                        .Count = int32_t(monitors.size())}));
}

void ScreenService::SetLocalMonitorPower(bool Off) {
    if (!FDisplays->setMonitorPower(Off))
        Log(QStringLiteral("[SetLocalMonitorPower] the display did not take the monitors %1")
                .arg(Off ? QStringLiteral("off") : QStringLiteral("on")),
            true);
}

// --- Video quality -----------------------------------------------------------------------------

void ScreenService::QualityChosen(const QString& idPeer, const peer_message::VideoQualityChoice& Message) {
    const QString& word = Message.Quality;
    // A word outside the five levels has no preset: the constraints stay as they are.
    const std::optional<TZRTCVideoQualty> quality = VideoQualityFromName(word);
    if (!quality || *quality == VQ_NONE) {
        Log(QStringLiteral("[ClientWebRTCReceiveData]: CVQuality no such quality ") + word.left(100));
        return;
    }
    const std::shared_ptr<TWebRtcClientVcl> client = FParts.Binding.Client();
    const TPeerRef peer = FParts.Binding.Peer(idPeer);
    if (!client || !peer)
        return;
    if (!ApplyQuality(*client, peer, *quality)) {
        Log(QStringLiteral("[ChangeVideoQuality] Error"), true);
        return;
    }
    TellQualityChanged(*client, idPeer, word);
}

bool ScreenService::ApplyQuality(TWebRtcClientVcl& Client, const TPeerRef& Peer, TZRTCVideoQualty Quality) {
    const TZRTCVideoQualityParameter preset = VideoQualitySettings.getVideoParameters(Quality);
    TVideoConstraints constraints = Client.VideoConstraints();
    constraints.TakeRates(preset);
    Client.SetVideoConstraints(constraints);
    Client.ChangeFPS(constraints.MaxFramerate);
    return Client.ChangeVideoQuality(Peer, constraints);
}

void ScreenService::TellQualityChanged(TWebRtcClientVcl& Client, const QString& idChooser, const QString& Word) {
    const std::vector<IControlPCPtr> controls = FWiring.Controllers();
    if (controls.size() <= 1)
        return;
    const QString text = EncodePeerMessage(peer_message::VideoQualityChanged{Word});
    for (auto each = controls.rbegin(); each != controls.rend(); ++each) {
        const QString id = (*each)->GetIdRemote();
        if (id == idChooser || !Client.ContainPeer(id))
            continue;
        SendText("SendChangeVideoQuality", id, text);
        Log(QStringLiteral("[SendChangeVideoQuality] : ") + text + QStringLiteral(" TO ") + id);
    }
}

// --- The privacy screen and the local input lock ----------------------------------------------

QString ScreenService::PrivacyStatus() const { return PrivacyMode() ? QStringLiteral("1") : QStringLiteral("0"); }

void ScreenService::PrivacyRequested(const TPeerRef& Sender, const QString& idPeer,
                                     const peer_message::PrivacyScreenRequest& Message) {
    const QString& choice = Message.Choice;
    const std::shared_ptr<TWebRtcClientVcl> client = FParts.Binding.Client();
    if (choice == QLatin1String("0")) {
        // Switching privacy off needs no right.
        Log(QStringLiteral("[ClientWebRTCReceiveData] DeActivateBlackScreen "));
        if (client)
            client->DeActivateBlackScreen();
        Log(QStringLiteral("[ClientWebRTCReceiveData] UnSetLockLocalInput "));
        SetLockLocalInput(false);
    } else if (choice == QLatin1String("1")) {
        if (!Sender || !Sender->Info().PrivateMode) {
            Log(QStringLiteral("[ClientWebRTCReceiveData] ActivateBlackScreen refused: ") + idPeer +
                QStringLiteral(" has no privacy right"));
            // The controller is told the state that stays, so that it shows no privacy it lacks.
            SendPrivacyStatus(idPeer, PrivacyStatus());
            return;
        }
        Log(QStringLiteral("[ClientWebRTCReceiveData] ActivateBlackScreen "));
        if (client)
            client->ActivateBlackScreen(Message.Message, Message.Title);
        Log(QStringLiteral("[ClientWebRTCReceiveData] SetLockLocalInput "));
        SetLockLocalInput(true);
    } else if (choice == QLatin1String("2")) {
        Log(QStringLiteral("[ClientWebRTCReceiveData] SendPrivateModeStatus "));
        SendPrivacyStatus(idPeer, PrivacyStatus());
    }
}

void ScreenService::LocalFrame() {
    ZRTCWinLogon::AttachToInputDesktop();
    const std::shared_ptr<TWebRtcClientVcl> client = FParts.Binding.Client();
    if (!client)
        return;
    const bool black = client->GetBlackScreenStatus();
    // Frames arrive on several threads: the one that flips the state sends, the others see it.
    if (FPrivacyMode.exchange(black) == black)
        return;
    const QString status = black ? QStringLiteral("1") : QStringLiteral("0");
    Log(QStringLiteral("[ClientWebRTCRenderFrame] _PrivactMode Status changed to ") + status);
    SendPrivacyStatusToControllers(status);
}

void ScreenService::SendPrivacyStatus(const QString& idPeer, const QString& Status) {
    SendText("SendPrivateModeStatus", idPeer, PrivacyModeMessage(Status));
}

void ScreenService::SendPrivacyStatusToControllers(const QString& Status) {
    if (FWiring.Controllers().empty()) {
        Log(QStringLiteral("[SendPrivateModeStatusToControls] no control to send "));
        return;
    }
    SendToEveryController("SendPrivateModeStatusToControls", PrivacyModeMessage(Status));
}

void ScreenService::SetLockLocalInput(bool Value) {
    FParts.Log.Guarded("SetLockLocalInput", [&] {
        FLockLocalInput.store(Value);
        if (!InStreaming()) {
            Log(QStringLiteral("[TZRTCDesktopControl] SetLockLocalInput not inStreaming "));
            // A lock left in force by a stream that ended some other way would keep the local
            // devices off for good: an unlock always goes through.
            if (!Value && FLocalInput.Locked())
                FLocalInput.Unlock();
            return;
        }
        if (Value) {
            Log(QStringLiteral("[TZRTCDesktopControl] SetLockLocalInput HookInputControl "));
            FLocalInput.Lock();
        } else {
            Log(QStringLiteral("[TZRTCDesktopControl] SetLockLocalInput UnHookInputControl "));
            FLocalInput.Unlock();
        }
    });
}
