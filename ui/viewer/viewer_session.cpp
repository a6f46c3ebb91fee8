#include "ui/viewer/viewer_session.h"

#include "desktopcontrol/secure_pack_send.h"
#include "foundation/date_time_utils.h"
#include "foundation/exception_text.h"
#include "foundation/keyboard_layout_name.h"
#include "foundation/pack_conversions.h"
#include "platform/clock.h"
#include "transport/file_transfer_interface.h"
#include "transport/peer.h"
#include "transport/protocol/peer_codec.h"
#include "ui/viewer/clipboard_payloads.h"
#include "ui/viewer/record_video_thread.h"
#include "ui/viewer/viewer_watchdog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringEncoder>

using namespace peer_message;

namespace {

constexpr double kInvitationDays = 1.0 / 24.0;  // an invitation token expires after an hour

const QString kWatch = QStringLiteral("[ControlConnectionStatus] ");

// The user reads why a recording could not start in the viewer's words (its translations).
QString RecordingText(const char* Text) { return QCoreApplication::translate("TZRTCWinViewer", Text); }

QString OperationLine(const char* Operation) {
    return QLatin1Char('[') + QLatin1String(Operation) + QLatin1Char(']');
}

void ResetIfRunning(TStopwatch& Watch) {
    if (Watch.IsRunning())
        Watch.Reset();
}

void StopIfRunning(TStopwatch& Watch) {
    if (Watch.IsRunning())
        Watch.Stop();
}

}  // namespace

ViewerSession::ViewerSession(IViewerSessionView* View) : FView(View) {
    const TZRTCVideoQualityParameter preset = VideoQualitySettings.getVideoParameters(VQ_Medium);
    FSettedFPS = preset.MaxFramerate;
    FSettedBitrate = preset.MaxBitRate;
    FReports.update([](TViewerHostReports& reports) { reports.LastContact = Clock::currentDateTime(); });
}

ViewerSession::~ViewerSession() {
    FClosing = true;
    StopWatchdog();
}

// --- The host and the links to it --------------------------------------------------------------

void ViewerSession::SetPeer(std::shared_ptr<TPeer> Value) {
    FPeer = std::move(Value);
    FRunningAutoUpdate = false;
}

bool ViewerSession::IsPeerConnected() const {
    const std::shared_ptr<TPeer> peer = FPeer;
    if (!peer)
        return false;
    return PeerConnectionUp(peer->GetConnectionStatus());
}

void ViewerSession::Disconnect() {
    FClosing = true;
    Active = false;
    _TimeOfConnection.Reset();
}

void ViewerSession::Close() {
    FClosing = true;
    StopWatchdog();
    SetPeer(nullptr);
    if (IsRecording())
        StopRecording();
}

void ViewerSession::SetActive(bool Value, bool Connected) {
    Active = Value;
    if (FirstRender)
        return;
    if (Value && Connected)
        _TimeOfConnection.Start();
    else if (!Value)
        _TimeOfConnection.Stop();
}

void ViewerSession::FrameReceived() {
    ResetIfRunning(_TimeStartWithoutFrame);
    _TimeOfConnection.Start();
}

void ViewerSession::SetActiveMonitor(int32_t Value) {
    FReports.update([Value](TViewerHostReports& reports) { reports.ActiveMonitor = Value; });
    if (const std::shared_ptr<TPeer> peer = FPeer)
        peer->UpdateInfo([Value](TPeerInfo& info) { info.ActiveMonitor = Value; });
}

// --- Input -------------------------------------------------------------------------------------

void ViewerSession::SendInput(const char* Operation, const PeerInputEvent& Event, bool NeedsConnection) {
    try {
        if (NeedsConnection ? !IsPeerConnected() : !FPeer.get())
            return;
        const QString text = EncodePeerInput(Event);
        if (text.isEmpty())
            return;
        QByteArray pack = text.toUtf8();
        SendDesktopEvent(pack);
    } catch (...) {
        WriteLog(OperationLine(Operation) + QStringLiteral(": EX") + CurrentExceptionText(), false);
    }
}

bool ViewerSession::SendDesktopEvent(QByteArray& pack) {
    bool posted = false;
    try {
        // A copy of its own: the queue's job frees it, with no count shared with the caller's bytes.
        posted = FPeer.get() && FInput.Post(QByteArray(pack.constData(), pack.size()));
    } catch (...) {
        WriteLog(QStringLiteral("[SendDesktopEvent]: EX") + CurrentExceptionText(), false);
    }
    pack.clear();
    return posted;
}

bool ViewerSession::SendQueuedDesktopEvent(const QByteArray& Pack) {
    // The peer is looked up for every attempt: none once the viewer closes, so that a retry ends.
    const TSecureSendLink link{[this](const QString&) -> std::shared_ptr<IPeer> {
                                   return FClosing ? nullptr : std::shared_ptr<IPeer>(FPeer.get());
                               },
                               [this](const QString& Line, bool Error) { WriteLog(Line, Error); }};
    uint64_t channel = 0;
    return SecureSendPack(link, TSecurePack{.SendType = PkT_DesktopEvent, .msg_data = Pack}, channel);
}

// --- Requests ----------------------------------------------------------------------------------

bool ViewerSession::SecureSend(TPackType Kind, const QString& Text, const QByteArray& Bytes) {
    const std::shared_ptr<TPeer> held = FPeer;
    if (!held)
        return false;
    // The peer is looked up for every attempt: none once the session closes, so that a retry ends.
    const TSecureSendLink link{
        [this](const QString& id) -> std::shared_ptr<IPeer> {
            const std::shared_ptr<TPeer> peer = FClosing ? nullptr : FPeer.get();
            return peer && peer->GetIdPeer() == id ? peer : nullptr;
        },
        [this](const QString& Line, bool Error) { WriteLog(Line, Error); }};
    uint64_t channel = 0;
    return SecureSendPack(
        link, TSecurePack{.idPeer = held->GetIdPeer(), .SendType = Kind, .msg_txt = Text, .msg_data = Bytes}, channel);
}

void ViewerSession::SendDirect(const char* Operation, const QString& Text) {
    if (Text.isEmpty())
        return;  // a message the codec could not write (logged there)
    // Behind the requests asked before it, which may still wait for the channel.
    FExecutor.post([this, Operation, Text] {
        try {
            if (const std::shared_ptr<TPeer> peer = FPeer)
                peer->SendDataToPeer(Text);
        } catch (...) {
            WriteLog(OperationLine(Operation) + QStringLiteral(" EX ") + CurrentExceptionText(), false);
        }
    });
}

void ViewerSession::SendSecured(const char* Operation, const QString& Text, const QString& FailureLine) {
    if (Text.isEmpty() || !FPeer.get())
        return;  // empty: a message the codec could not write (logged there)
    // The retry waits on the session's executor, never on the asking thread.
    FExecutor.post([this, Operation, Text, FailureLine] {
        try {
            if (FClosing)
                return;
            if (!SecureSend(PkT_TXT, Text) && !FailureLine.isEmpty())
                WriteLog(FailureLine, true);
        } catch (...) {
            WriteLog(OperationLine(Operation) + QStringLiteral(" EX ") + CurrentExceptionText(), false);
        }
    });
}

void ViewerSession::SendHostRestart(const char* Operation, const QString& Text) {
    if (!FPeer.get())
        return;
    SendDirect(Operation, Text);
    FRunningAutoUpdate = true;
}

void ViewerSession::SendAutoUpdate() {
    SendHostRestart("SendAutoUpdate", EncodePeerMessage(ProgramRequest{.Request = QStringLiteral("CAutoUpdate")}));
}
void ViewerSession::SendRebootRemote() {
    SendHostRestart("SendRebootRemote", EncodePeerMessage(ProgramRequest{.Request = QStringLiteral("CReboot")}));
}
void ViewerSession::SendRebootPC() {
    SendHostRestart("SendRebootPC", EncodePeerMessage(ProgramRequest{.Request = QStringLiteral("CRebPC")}));
}

void ViewerSession::SendReadClipbrdSignal() {
    if (!FPeer.get())
        return;
    SendSecured("SendReadClipbrdSignal", EncodePeerMessage(ClipboardReadRequest{}));
    FRunningAutoUpdate = true;
}

void ViewerSession::SendYouAreFreezed() { SendDirect("SendYouAreFreezed", EncodePeerMessage(StreamRestartRequest{})); }

void ViewerSession::QueryGUIStatus() { SendDirect("QueryGUIStatus", EncodePeerMessage(DesktopStateRequest{})); }

void ViewerSession::SendDoPaste() {
    try {
        if (const std::shared_ptr<TPeer> peer = FPeer)
            peer->SendDataToPeerC(EncodePeerMessage(SpecialPasteRequest{.FromViewer = true}));
    } catch (...) {
        WriteLog(QStringLiteral("[SendDoPaste] EX ") + CurrentExceptionText(), false);
    }
}

void ViewerSession::GetClipBoard() { SendSecured("GetClipBoard", EncodePeerMessage(ClipboardRequest{})); }

void ViewerSession::RequestMonitorResolutions() {
    SendSecured("RequestMonitorResolutions", EncodePeerMessage(MonitorModesRequest{}),
                QStringLiteral("[TZRTCWinViewer.RequestMonitorResolutions] fails "));
}

void ViewerSession::RequestInfoMonitor() {
    SendSecured("RequestInfoMonitor", EncodePeerMessage(ScreenRequest{QStringLiteral("Screen")}),
                QStringLiteral("[TZRTCWinViewer.RequestInfoMonitor] fails "));
}

void ViewerSession::RequestHostInfo() {
    SendSecured("RequestHostInfo", EncodePeerMessage(HostInfoRequest{}),
                QStringLiteral("[TZRTCWinViewer.RequestHostInfo] fails "));
}

void ViewerSession::RequestControlRights() { SendSecured("RequestControlRights", EncodePeerMessage(RightsRequest{})); }

void ViewerSession::ChangeScreenResolution(const TZRTCScreenResolution& SCRSettings) {
    const QString text = EncodePeerMessage(
        DisplayModeChoice{.ModeId = SCRSettings.id, .Name = SCRSettings.Name, .Monitor = Reports().ActiveMonitor});
    WriteLog(QStringLiteral("[ChangeScreenResolution] send ") + text, false);
    SendDirect("ChangeScreenResolution", text);
}

void ViewerSession::RequestChangetActiveMonitor(int32_t Requested) {
    const int32_t current = Reports().ActiveMonitor;
    WriteLog(QStringLiteral("[RequestChangetActiveMonitor] : from ") + QString::number(Requested) +
                 QStringLiteral(" to ") + QString::number(current),
             false);
    if (Requested == current)
        return;
    SendSecured("RequestChangetActiveMonitor", EncodePeerMessage(ActiveMonitorChoice{Requested}));
}

void ViewerSession::SendChangeVideoQuality(TZRTCVideoQualty VQuality) {
    if (!FPeer.get()) {
        WriteLog(QStringLiteral("[SendChangeVideoQuality] Peer not found"), true);
        return;
    }
    if (VQuality == VQ_NONE || VideoQualityName(VQuality) == QLatin1String("VQ_NONE"))
        return;
    SendSecured("SendChangeVideoQuality", EncodePeerMessage(VideoQualityChoice{VideoQualityName(VQuality)}));
}

void ViewerSession::SetPrivacyMode(bool Activate, const QString& MsgToShow, const QString& WindowTitle) {
    const std::shared_ptr<TPeer> peer = FPeer;
    if (!peer)
        return;
    const QString text = EncodePeerMessage(Activate ? PrivacyScreenRequest{QStringLiteral("1"), MsgToShow, WindowTitle}
                                                    : PrivacyScreenRequest{QStringLiteral("0")});
    WriteLog(QStringLiteral("[RequestBlackScreen] ") + text + QStringLiteral(" to ") + peer->GetIdPeer(), false);
    SendSecured("SetPrivacyMode", text);
}

void ViewerSession::GetPrivacyModeStatus() {
    SendSecured("GetPrivacyModeStatus", EncodePeerMessage(PrivacyScreenRequest{QStringLiteral("2")}));
}

void ViewerSession::SendRevConnection() {
    try {
        const std::shared_ptr<IDesktopControl> control = DesktopControl();
        if (!control || !FPeer.get())
            return;
        const QString expiry = DateTimeToStamp14(UTCNow() + kInvitationDays);
        const QString token = ScrambleTokenHex(expiry + control->GetID() + control->GetPassword());
        SendDirect("SendRevConnection",
                   EncodePeerMessage(ProgramRequest{.Request = QStringLiteral("CInvCon"), .Argument = token}));
    } catch (...) {
        WriteLog(QStringLiteral("[SendRevConnection] EX ") + CurrentExceptionText(), false);
    }
}

void ViewerSession::SendChatMessage(const QString& msg) {
    try {
        const std::shared_ptr<TPeer> peer = FPeer;
        if (!peer) {
            WriteLog(QStringLiteral("[SendChatMessage] Peer not found"), true);
            return;
        }
        peer->SendChatMessage(msg.toUtf8());
    } catch (...) {
        WriteLog(QStringLiteral("[SendChatMessage] EX ") + CurrentExceptionText(), true);
    }
}

bool ViewerSession::SendLogonInfoStatusMessage(const QString& Value) {
    const std::shared_ptr<IDesktopControl> control = DesktopControl();
    return control && control->SendLogonInfoStatusMessage(HostId(), Value);
}

bool ViewerSession::SendSimulateInput(const QString& value) {
    const std::shared_ptr<IDesktopControl> control = DesktopControl();
    if (!control)
        return false;
    QString layout;
    GetKeyboardLayoutDisplayName(layout);
    return control->SendSimulateInput(HostId(), value, layout);
}

void ViewerSession::SendToAndroid(void (IDesktopControl::*Send)(const IDesktopControl::TPeerRef&)) {
    const std::shared_ptr<IDesktopControl> control = DesktopControl();
    const std::shared_ptr<TPeer> peer = FPeer;
    if (control && peer && HostPC()._device == QLatin1String("ADR"))
        ((*control).*Send)(peer);
}

// --- Clipboard ---------------------------------------------------------------------------------

void ViewerSession::SendClipboardText(const QString& Text) {
    const std::shared_ptr<TPeer> peer = FPeer;
    if (!peer || Text.isEmpty())
        return;
    const int32_t version = peer->Info().FullversionRemote;
    const QByteArray bytes = ClipboardTextBytes(Text, version);
    if (ClipboardTextInPieces(version)) {
        const TSecureSendLink link{[peer](const QString&) -> std::shared_ptr<IPeer> { return peer; },
                                   [this](const QString& Line, bool Error) { WriteLog(Line, Error); }};
        SecureSendClipboard(link, peer->GetIdPeer(), bytes, kSecureSendTimeoutMs);
    } else {
        SecureSend(PkT_CLipTXT, {}, bytes);
    }
    WriteLog(QStringLiteral("[TZRTCWinViewer.SendClipBoard] send clipboard to ") + peer->GetIdPeer(), false);
}

void ViewerSession::SendClipboardFiles(const QStringList& FileNames) {
    const std::shared_ptr<TPeer> peer = FPeer;
    if (FileNames.isEmpty() || !peer)
        return;
    // The user gives the host these files: the host may fetch them ("RCPFILE"), and no others.
    const std::shared_ptr<IDesktopControl> control = DesktopControl();
    if (const std::shared_ptr<IFileTransfer> transfer = control ? control->getFileTransfer() : nullptr)
        transfer->OfferFiles(peer->GetIdPeer(), FileNames);
    SecureSend(PkT_ClipFile, {}, ClipboardFileListBytes(FileNames));
}

void ViewerSession::QueueClipboard(const QString& Text, const QStringList& FileNames) {
    FExecutor.post([this, Text, FileNames] {
        try {
            SendClipboardText(Text);
            SendClipboardFiles(FileNames);
        } catch (...) {
            WriteLog(QStringLiteral("[QueueClipboard] EX ") + CurrentExceptionText(), false);
        }
    });
}

void ViewerSession::SendClipboardDescription(const QString& Description, const QStringList& LocalFiles) {
    const std::shared_ptr<TPeer> peer = FPeer;
    if (Description.isEmpty() || !peer)
        return;
    const std::shared_ptr<IDesktopControl> control = DesktopControl();
    if (const std::shared_ptr<IFileTransfer> transfer = control ? control->getFileTransfer() : nullptr;
        transfer && !LocalFiles.isEmpty())
        transfer->OfferFiles(peer->GetIdPeer(), LocalFiles);
    QStringEncoder encode(QStringEncoder::Utf16LE);
    const QByteArray bytes = encode(Description);
    SecureSend(PkT_ClipFile, {}, bytes);
    WriteLog(QStringLiteral("[TZRTCWinViewer.SendClipBoard] files sent to ") + peer->GetIdPeer(), false);
}

// --- Connection state and its watchdog ---------------------------------------------------------

void ViewerSession::NoteStatus(ViewerStatus Value) {
    switch (Value) {
    case ViewerStatus::Connected:
        ReconnectAttempt = 0;
        _TimerSecPassedFromReconnectAttempt.Reset();
        if (_reconnecting.exchange(false)) {
            try {
                RequestMonitorResolutions();
                WriteLog(QStringLiteral("[SetStatus]: Connected - Reconnectiong sending info"), false);
                TellView([](IViewerSessionView& View) { View.Reconnected(); });
            } catch (...) {
                WriteLog(QStringLiteral("[SetStatus]: Connected - EX ") + CurrentExceptionText(), true);
            }
        }
        break;
    case ViewerStatus::TryToReconnect:
        _reconnecting = true;
        _TimerSecPassedFromReconnectAttempt.Reset();
        break;
    case ViewerStatus::DisconnectedToUpdate:
    case ViewerStatus::DisconnectedToRestart:
    case ViewerStatus::AutoConnectionFailed:
    case ViewerStatus::DisconnectedToInstallService:
    case ViewerStatus::DisconnectedToChangeDisplaySettings:
    case ViewerStatus::DisconnectedToRestartSystem: _TimerSecPassedFromReconnectAttempt.Reset(); break;
    default: break;
    }
}

void ViewerSession::StartWatchdog() {
    FExecutor.post([this] {
        if (FWatchdog && !FWatchdog->Finished())
            return;
        FWatchdog.reset();
        FClosing = false;
        FWatchdog = std::make_unique<TTHControlConnection>(*this, FExecutor);
    });
}

void ViewerSession::StopWatchdog() {
    if (FExecutor.onThisThread()) {
        FWatchdog.reset();
        return;
    }
    FExecutor.post([this] { FWatchdog.reset(); });
    Settle();
}

std::future<void> ViewerSession::Barrier() {
    // Set when the job goes: after it ran, or unrun when the executor closed first.
    struct TSignal {
        ~TSignal() { Done.set_value(); }
        std::promise<void> Done;
    };
    auto signal = std::make_shared<TSignal>();
    std::future<void> passed = signal->Done.get_future();
    FExecutor.post([signal = std::move(signal)] {});
    return passed;
}

void ViewerSession::Settle() {
    if (!FExecutor.onThisThread())
        Barrier().wait();
}

bool ViewerSession::FlushRequests(std::chrono::milliseconds Within) {
    return FExecutor.onThisThread() || Barrier().wait_for(Within) == std::future_status::ready;
}

void ViewerSession::TellView(std::function<void(IViewerSessionView& View)> Call) {
    if (!FView)
        return;
    FViewThread.Post([View = FView, Call = std::move(Call)] { Call(*View); });
}

void ViewerSession::ShowStatus(ViewerStatus Value) {
    TellView([Value](IViewerSessionView& View) { View.SetStatus(Value); });
}

bool ViewerSession::ControlConnectionStatus() {
    if (FClosing || !FView)
        return true;
    try {
        switch (FView->Status()) {
        case ViewerStatus::Disconnected: WatchDisconnected(); break;
        case ViewerStatus::Connecting: WatchConnecting(); break;
        case ViewerStatus::Connected:
            ResetIfRunning(_TimeStartConnecting);
            ResetIfRunning(_TimerSecPassedFromReconnectAttempt);
            WatchFrames();
            break;
        case ViewerStatus::Disconnecting: WriteLog(kWatch + QStringLiteral("Disconnecting "), false); return true;
        case ViewerStatus::Freezed: WatchFreezed(); break;
        case ViewerStatus::Unknow:
            WriteLog(kWatch + QStringLiteral("Unknow "), false);
            TellView([](IViewerSessionView& View) { View.CalculateAndRepaintPanel(); });
            break;
        case ViewerStatus::DisconnectedByHost:
            WriteLog(kWatch + QStringLiteral("DisconnectedByHost "), false);
            _TimeOfConnection.Stop();
            return true;
        case ViewerStatus::RDPMinimized: WatchMinimized(); break;
        case ViewerStatus::DisconnectedToUpdate:
            WatchTimedWait(HostPC()._service_installed ? 60000 : 30000,
                           kWatch + QStringLiteral("DisconnectedToUpdate: Tentativo di ri-connessione per update "));
            break;
        case ViewerStatus::TryToReconnect: WatchReconnection(); break;
        case ViewerStatus::DisconnectedToRestart:
            WatchTimedWait(15000, kWatch + QStringLiteral("DisconnectedToRestart: Tentativo di ri-connessione per riavvio "));
            break;
        case ViewerStatus::AutoConnectionFailed:
            WriteLog(kWatch + QStringLiteral("AutoConnectionFailed "), false);
            _TimeOfConnection.Stop();
            return true;
        case ViewerStatus::DisconnectedToInstallService:
            WatchTimedWait(30000, kWatch + QStringLiteral("DisconnectedToInstallService: Tentativo di ri-connessione per "
                                                          "disinstallazione servizio "));
            break;
        case ViewerStatus::DisconnectedToChangeDisplaySettings: WatchDisplayChange(); break;
        case ViewerStatus::DisconnectedToRestartSystem:
            WatchTimedWait(60000, kWatch + QStringLiteral("DisconnectedToRestartSystem: Tentativo di ri-connessione per "
                                                          "disinstallazione servizio "));
            break;
        default: break;  // WinLocked, ChangingScreen, DisconnectedToChangeIDUser, ConnectionFailed
        }
        return FClosing;
    } catch (...) {
        WriteLog(kWatch + QStringLiteral("EX: ") + CurrentExceptionText(), true);
        return true;
    }
}

void ViewerSession::WatchDisconnected() {
    const std::shared_ptr<IDesktopControl> control = DesktopControl();
    if (!control)
        return;
    StopIfRunning(_TimeOfConnection);
    if (!_TimerDownReconnect.IsRunning()) {
        control->ResetCalltoReconnect(HostId(), false);
        _TimerDownReconnect.Start();
    }
    if (ReconnectAttempt <= 3 && _TimerDownReconnect.ElapsedMilliseconds() > 4000) {
        _TimerDownReconnect.Reset();
        WriteLog(kWatch + QStringLiteral("Disconnected : ResetCalltoReconnect "), false);
        _SecStartReconnectAttempt = 0;
        ShowStatus(ViewerStatus::TryToReconnect);
    }
}

void ViewerSession::WatchConnecting() {
    if (!_TimeStartConnecting.IsRunning())
        _TimeStartConnecting.Start();
    const int64_t elapsed = _TimeStartConnecting.ElapsedMilliseconds();
    if (elapsed > 120000) {
        _TimeStartConnecting.Reset();
        ShowStatus(ViewerStatus::Disconnected);
    } else if (elapsed > 3000) {
        QueryGUIStatus();
    }
}

void ViewerSession::WatchFrames() {
    if (!RDPGUI) {
        ShowStatus(ViewerStatus::RDPMinimized);
        WriteLog(kWatch + QStringLiteral("RDPMinimized "), false);
        TellView([](IViewerSessionView& View) { View.CalculateAndRepaintPanel(); });
        ResetIfRunning(_TimeStartWithoutFrame);
        return;
    }
    if (FView->FPS() > 0 || !Active) {
        ResetIfRunning(_TimeStartWithoutFrame);
        return;
    }
    if (!_TimeStartWithoutFrame.IsRunning()) {
        _TimeStartWithoutFrame.Start();
        WriteLog(kWatch + QStringLiteral("start without frame "), false);
    }
    const std::shared_ptr<TPeer> peer = FPeer.get();
    const bool session0 = peer && peer->Info().IsSession0;
    const bool pc = HostPC()._device == QLatin1String("PC");
    const int64_t elapsed = _TimeStartWithoutFrame.ElapsedMilliseconds();
    WriteLog(QStringLiteral("[ControlConnectionStatus]: ") + HostId() + QStringLiteral("  Sec passed without frame :") +
                 QString::number(elapsed / 1000),
             false, false);
    if (!pc && !session0)
        return;
    // A still host repeats its last frame more than once a second: six seconds without any
    // frame is a stream that stopped, not a screen nobody touches.
    if (elapsed > 6000) {
        _TimeStartWithoutFrame.Reset();
        ShowStatus(ViewerStatus::Freezed);
    } else if (elapsed > 1000 && pc) {
        WriteLog(kWatch + QStringLiteral("QueryGUIStatus "), false);
        QueryGUIStatus();
    }
}

void ViewerSession::WatchFreezed() {
    const int32_t checks = ++CFreezeCheck;
    WriteLog(kWatch + QStringLiteral("Feeze check ") + QString::number(checks), false);
    const std::shared_ptr<IDesktopControl> control = DesktopControl();
    if (!control || checks < 1)
        return;
    WriteLog(kWatch + QStringLiteral("Freezed: ResetCalltoReconnect "), false);
    control->ResetCalltoReconnect(HostId(), false);
    _SecStartReconnectAttempt = 0;
    ShowStatus(ViewerStatus::TryToReconnect);
}

void ViewerSession::WatchMinimized() {
    if (RDPGUI) {
        ShowStatus(ViewerStatus::Connected);
        WriteLog(kWatch + QStringLiteral("RDPMinimized -> Connected "), false);
        TellView([](IViewerSessionView& View) { View.CalculateAndRepaintPanel(); });
        ResetIfRunning(_TimeStartWithoutFrame);
        return;
    }
    const std::shared_ptr<TPeer> peer = FPeer.get();
    if (!peer)
        return;
    const TPeerConnectionStatus state = peer->GetConnectionStatus();
    if (state != pcCLOSED && state != pcDISCONNECTED && state != pcFAILED)
        return;
    WriteLog(kWatch + QStringLiteral("ResetCalltoReconnect "), false);
    if (const std::shared_ptr<IDesktopControl> control = DesktopControl())
        control->ResetCalltoReconnect(HostId(), false);
    _SecStartReconnectAttempt = 0;
    ShowStatus(ViewerStatus::TryToReconnect);
}

void ViewerSession::WatchTimedWait(int64_t TimeoutMs, const QString& Line) {
    StopIfRunning(_TimeOfConnection);
    if (!_TimerDownReconnect.IsRunning()) {
        if (const std::shared_ptr<IDesktopControl> control = DesktopControl())
            control->ResetCalltoReconnect(HostId(), false);
        _TimerDownReconnect.Start();
    }
    const int64_t elapsed = _TimerDownReconnect.ElapsedMilliseconds();
    if (elapsed > TimeoutMs) {
        _TimerDownReconnect.Reset();
        _SecStartReconnectAttempt = 0;
        WriteLog(Line + QString::number(elapsed), false);
        ShowStatus(ViewerStatus::TryToReconnect);
        return;
    }
    TellView([text = QString::number((TimeoutMs - elapsed) / 1000)](IViewerSessionView& View) { View.setCountDown(text); });
}

void ViewerSession::WatchDisplayChange() {
    const std::shared_ptr<IDesktopControl> control = DesktopControl();
    if (!control)
        return;
    StopIfRunning(_TimeOfConnection);
    control->ResetCalltoReconnect(HostId(), false);
    _SecStartReconnectAttempt = 0;
    WriteLog(kWatch + QStringLiteral("DisconnectedToChangeDisplaySettings: Tentativo di ri-connessione per cambio display "),
             false, false);
    ShowStatus(ViewerStatus::TryToReconnect);
}

void ViewerSession::WatchReconnection() {
    _TimerDownReconnect.Reset();
    StopIfRunning(_TimeOfConnection);
    ResetIfRunning(_TimeStartConnecting);
    bool due = false;
    int64_t passed = 0;
    if (_SecStartReconnectAttempt == 0) {
        WriteLog(kWatch + QStringLiteral("SecStartReconnectAttempt:0"), false);
        due = true;
    } else if (_TimerSecPassedFromReconnectAttempt.IsRunning() &&
               _TimerSecPassedFromReconnectAttempt.ElapsedMilliseconds() > _SecStartReconnectAttempt * 1000) {
        passed = _TimerSecPassedFromReconnectAttempt.ElapsedMilliseconds();
        WriteLog(kWatch + QStringLiteral("passed ") + QString::number(passed) +
                     QStringLiteral(" ms  and restart connection  "),
                 false, false);
        _TimerSecPassedFromReconnectAttempt.Reset();
        due = true;
    } else if (!_TimerSecPassedFromReconnectAttempt.IsRunning()) {
        _TimerSecPassedFromReconnectAttempt.Start();
        WriteLog(kWatch + QStringLiteral("start timer "), false);
    }
    if (!due)
        return;
    _SecStartReconnectAttempt = HostPC()._device == QLatin1String("MAC") ? 30 : 20;
    _TimerSecPassedFromReconnectAttempt.Start();
    WriteLog(kWatch + QStringLiteral("SecStartReconnectAttempt:") + QString::number(_SecStartReconnectAttempt), false,
             false);
    if (!FPeer.get()) {
        FReports.update([](TViewerHostReports& reports) { reports.LastContact = Clock::currentDateTime(); });
        if (const std::shared_ptr<IDesktopControl> control = DesktopControl())
            control->ResetCalltoReconnect(HostId(), false);
    }
    TryToReconnetHost(passed);
}

void ViewerSession::TryToReconnetHost(int64_t SecondsPassed) {
    if (!FView)
        return;
    const int32_t attempt = ++ReconnectAttempt;
    WriteLog(QStringLiteral("[TryToReconnetHost] Tentativo ") + QString::number(attempt) +
                 QStringLiteral(" di riconnessione con ") + HostId() + QStringLiteral(" Sec.") +
                 QString::number(SecondsPassed) + QStringLiteral(" <") +
                 Reports().LastContact.toLocalTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) + QLatin1Char('>'),
             false, false);
    TellView([attempt](IViewerSessionView& View) {
        View.setAttemptMSG(attempt);
        View.Reconnect(attempt);
    });
}

// --- Recording ---------------------------------------------------------------------------------

void ViewerSession::SetVideoQuality(TZRTCVideoQualty Value) {
    FVideoQuality = Value;
    const TZRTCVideoQualityParameter preset = VideoQualitySettings.getVideoParameters(Value);
    FSettedFPS = preset.MaxFramerate;
    FSettedBitrate = preset.MaxBitRate;
}

bool ViewerSession::StartRecording(int32_t HostWidth, int32_t HostHeight) {
    const QString recordingPath = FRecordingPath;
    if (recordingPath.isEmpty()) {
        WriteLog(QStringLiteral("[StartRecording] :recordin path not setted"), true);
        FRecordingProblem = RecordingText("no folder is set for recordings");
        return false;
    }
    const std::shared_ptr<IDesktopControl> control = DesktopControl();
    if (!control || !control->VideRecorderDLL_Loaded()) {
        WriteLog(QStringLiteral("[StartRecording] :VideRecorderDLL_Loaded not loaded "), true);
        FRecordingProblem = RecordingText("the recorder library is not loaded");
        return false;
    }
    if (HostWidth <= 0 || HostHeight <= 0) {
        WriteLog(QStringLiteral("[StartRecording] :no picture of the host yet"), true);
        FRecordingProblem = RecordingText("no picture of the host has arrived yet");
        return false;
    }
    const QString folder = RecordingFolder(recordingPath, HostId(), Clock::currentDateTime());
    QDir().mkpath(folder);
    if (!QFileInfo(folder).isDir()) {
        WriteLog(QStringLiteral("[StartRecording] :setted recording path error ") + folder, true);
        FRecordingProblem = RecordingText("the folder %1 cannot be made").arg(folder);
        return false;
    }
    std::lock_guard guard(FRecordingLock);
    // A recording already running goes on: the caller is told it records.
    if (_THRecordVideo)
        return FIsRecording = true;
    _pathLastRecording = folder;
    auto thread = std::make_unique<TTHRecordVideo>([this](const QString& Text) { WriteLog(Text, false); });
    thread->SetLogPath(FLog.Folder());
    thread->SetLogActive(FLog.Active());
    thread->SetIdRemoteHost(HostId());
    thread->SetRecordingPath(recordingPath);
    if (!thread->StartRecording(HostWidth, HostHeight, FSettedFPS, FSettedBitrate)) {
        thread->StopRecording();
        FRecordingProblem = RecordingText("the recorder refused to start in %1").arg(folder);
        return FIsRecording = false;
    }
    thread->Start();
    _THRecordVideo = std::move(thread);
    FRecordingProblem = QString();
    return FIsRecording = true;
}

QString ViewerSession::StopRecording() {
    if (!FIsRecording) {
        WriteLog(QStringLiteral("[StopRecording] WinViewer not in recording mode"), false);
        return {};
    }
    std::unique_ptr<TTHRecordVideo> thread;
    {
        std::lock_guard guard(FRecordingLock);
        WriteLog(QStringLiteral("[StopRecording] ") + _pathLastRecording, false);
        FAutoStartRecording = false;
        FIsRecording = false;
        thread = std::move(_THRecordVideo);
    }
    QString result;
    if (thread) {
        result = thread->StopRecording();
        thread.reset();
    }
    return result;
}

int64_t ViewerSession::RecordingTime() {
    std::lock_guard guard(FRecordingLock);
    return _THRecordVideo ? _THRecordVideo->RecordingTime() / 1000 : 0;
}

bool ViewerSession::AppendFrameToRecording(const QImage& Frame) {
    if (!FIsRecording)
        return false;
    std::lock_guard guard(FRecordingLock);
    if (_THRecordVideo)
        _THRecordVideo->AppendFrame(Frame);
    return true;
}
