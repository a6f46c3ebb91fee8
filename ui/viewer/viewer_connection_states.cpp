// The viewer's connection status and the watchdog's rules: what each status calls for once a
// second (time-outs, frozen pictures, waits for a restarting host, reconnection attempts). The
// watchdog thread, the session component's threads and the main thread all move the status; the
// counters are atomics and the stopwatches lock themselves.
#include "desktopcontrol/desktop_control_interface.h"
#include "desktopcontrol/viewer_watchdog.h"
#include "foundation/exception_text.h"
#include "platform/clock.h"
#include "transport/peer.h"
#include "ui/viewer/paint_panel.h"
#include "ui/viewer/zrtc_win_viewer.h"

namespace {

const QString kWatch = QStringLiteral("[ControlConnectionStatus] ");

QString StatusLogName(ViewerStatus Value) {
    static const char* const kNames[] = {"Disconnected",
                                         "Connecting",
                                         "Connected",
                                         "Disconnecting",
                                         "Freezed",
                                         "Unknow",
                                         "DisconnectedByHost",
                                         "WinLocked",
                                         "RDPMinimized",
                                         "DisconnectedToUpdate",
                                         "TryToReconnect",
                                         "DisconnectedToRestart",
                                         "AutoConnectionFailed",
                                         "DisconnectedToInstallService"};
    switch (Value) {
    case ViewerStatus::ChangingScreen: return QStringLiteral("[SetStatus] :ChangingScreen ");
    case ViewerStatus::DisconnectedToChangeDisplaySettings: return QStringLiteral("[SetStatus] :ChangeDisplaySettings ");
    case ViewerStatus::DisconnectedToRestartSystem: return QStringLiteral("[SetStatus] : DisconnectedToRestartSystem");
    case ViewerStatus::DisconnectedToChangeIDUser:
    case ViewerStatus::ConnectionFailed: return QStringLiteral("[SetStatus] : not setted ");
    default: return QStringLiteral("[SetStatus] : ") + QLatin1String(kNames[int(Value)]);
    }
}

ViewerStatus StatusOfReason(TReasonsToDisconnect Reason) {
    switch (Reason) {
    case TReasonsToDisconnect::toUpdate: return ViewerStatus::DisconnectedToUpdate;
    case TReasonsToDisconnect::toRestart: return ViewerStatus::DisconnectedToRestart;
    case TReasonsToDisconnect::toIstallService: return ViewerStatus::DisconnectedToInstallService;
    case TReasonsToDisconnect::toChangeDisplaySettings: return ViewerStatus::DisconnectedToChangeDisplaySettings;
    case TReasonsToDisconnect::toRestartSystem: return ViewerStatus::DisconnectedToRestartSystem;
    case TReasonsToDisconnect::toDisconnect:
    default: return ViewerStatus::DisconnectedByHost;
    }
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

// --- Status ------------------------------------------------------------------------------------

void TZRTCWinViewer::SetStatus(ViewerStatus Value) {
    if (!_D2DPanel) {
        WriteLog(QStringLiteral("[SetStatus] :_D2DPanel nil "), false, false);
        return;
    }
    WriteLog(StatusLogName(Value), false, false);
    switch (Value) {
    case ViewerStatus::Connected:
        ReconnectAttempt = 0;
        _TimerSecPassedFromReconnectAttempt.Reset();
        if (_reconnecting.exchange(false)) {
            try {
                RequestMonitorResolutions();
                WriteLog(QStringLiteral("[SetStatus]: Connected - Reconnectiong sending info"), false, false);
                if (const auto handler = Events().OnReconnectedToHost)
                    handler(this);
            } catch (...) {
                WriteLog(QStringLiteral("[SetStatus]: Connected - EX ") + CurrentExceptionText(), true, false);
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
    bool canChange = true;
    if (const auto handler = Events().OnStatusChanging)
        handler(this, Status(), Value, canChange);
    if (!canChange)
        return;  // the bookkeeping above stays done
    _D2DPanel->SetStatus(Value);
    CalculateAndRepaintPanel();
}

void TZRTCWinViewer::DisconnectedByTheHost(TReasonsToDisconnect Reason) {
    WriteLog(QStringLiteral("[DisconnectedByTheHost] Received"), false, false);
    if (_D2DPanel)
        SetStatus(StatusOfReason(Reason));
}

void TZRTCWinViewer::ConnectionFailed() {
    SetStatus(ViewerStatus::ConnectionFailed);
    WriteLog(QStringLiteral("[ConnectionFailed] "), false, false);
    CalculateAndRepaintPanel();
}

// --- Watchdog ----------------------------------------------------------------------------------

void TZRTCWinViewer::StartWatchdog() {
    std::lock_guard lock(FWatchdogLock);
    if (FWatchdog && !FWatchdog->Finished())
        return;
    if (FWatchdog && FWatchdog->IsOwnThread())
        return;  // its loop is ending; the next Connect starts a new one
    FWatchdog.reset();
    FSession.SetClosing(false);
    FWatchdog = std::make_unique<TTHControlConnection>(this);
}

void TZRTCWinViewer::StopWatchdog() {
    std::unique_ptr<TTHControlConnection> watchdog;
    {
        std::lock_guard lock(FWatchdogLock);
        watchdog = std::move(FWatchdog);
    }
    if (watchdog)
        watchdog->StopExecution();
    watchdog.reset();  // waits until its tick is left
}

bool TZRTCWinViewer::ControlConnectionStatus() {
    if (FSession.Closing() || !_D2DPanel)
        return true;
    try {
        switch (Status()) {
        case ViewerStatus::Disconnected: WatchDisconnected(); break;
        case ViewerStatus::Connecting: WatchConnecting(); break;
        case ViewerStatus::Connected:
            ResetIfRunning(_TimeStartConnecting);
            ResetIfRunning(_TimerSecPassedFromReconnectAttempt);
            WatchFrames();
            break;
        case ViewerStatus::Disconnecting: WriteLog(kWatch + QStringLiteral("Disconnecting "), false, false); return true;
        case ViewerStatus::Freezed: WatchFreezed(); break;
        case ViewerStatus::Unknow:
            WriteLog(kWatch + QStringLiteral("Unknow "), false, false);
            CalculateAndRepaintPanel();
            break;
        case ViewerStatus::DisconnectedByHost:
            WriteLog(kWatch + QStringLiteral("DisconnectedByHost "), false, false);
            _TimeOfConnection.Stop();
            return true;
        case ViewerStatus::RDPMinimized: WatchMinimized(); break;
        case ViewerStatus::DisconnectedToUpdate:
            WatchTimedWait(GetHostPC()._service_installed ? 60000 : 30000,
                           kWatch + QStringLiteral("DisconnectedToUpdate: Tentativo di ri-connessione per update "));
            break;
        case ViewerStatus::TryToReconnect: WatchReconnection(); break;
        case ViewerStatus::DisconnectedToRestart:
            WatchTimedWait(15000, kWatch + QStringLiteral("DisconnectedToRestart: Tentativo di ri-connessione per riavvio "));
            break;
        case ViewerStatus::AutoConnectionFailed:
            WriteLog(kWatch + QStringLiteral("AutoConnectionFailed "), false, false);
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
        return FSession.Closing();
    } catch (...) {
        WriteLog(kWatch + QStringLiteral("EX: ") + CurrentExceptionText(), true, false);
        return true;
    }
}

void TZRTCWinViewer::WatchDisconnected() {
    const std::shared_ptr<IDesktopControl> control = DesktopControl();
    if (!control)
        return;
    StopIfRunning(_TimeOfConnection);
    if (!_TimerDownReconnect.IsRunning()) {
        control->ResetCalltoReconnect(GetID(), false);
        _TimerDownReconnect.Start();
    }
    if (ReconnectAttempt <= 3 && _TimerDownReconnect.ElapsedMilliseconds() > 4000) {
        _TimerDownReconnect.Reset();
        WriteLog(kWatch + QStringLiteral("Disconnected : ResetCalltoReconnect "), false, false);
        _SecStartReconnectAttempt = 0;
        SetStatus(ViewerStatus::TryToReconnect);
    }
}

void TZRTCWinViewer::WatchConnecting() {
    if (!_TimeStartConnecting.IsRunning())
        _TimeStartConnecting.Start();
    const int64_t elapsed = _TimeStartConnecting.ElapsedMilliseconds();
    if (elapsed > 120000) {
        _TimeStartConnecting.Reset();
        SetStatus(ViewerStatus::Disconnected);
    } else if (elapsed > 3000) {
        QueryGUIStatus();
    }
}

void TZRTCWinViewer::WatchFrames() {
    if (!isRDPGUI()) {
        SetStatus(ViewerStatus::RDPMinimized);
        WriteLog(kWatch + QStringLiteral("RDPMinimized "), false, false);
        CalculateAndRepaintPanel();
        ResetIfRunning(_TimeStartWithoutFrame);
        return;
    }
    if (FPS() > 0 || !Active()) {
        ResetIfRunning(_TimeStartWithoutFrame);
        return;
    }
    if (!_TimeStartWithoutFrame.IsRunning()) {
        _TimeStartWithoutFrame.Start();
        WriteLog(kWatch + QStringLiteral("start without frame "), false, false);
    }
    const std::shared_ptr<TPeer> peer = FSession.Peer();
    const bool session0 = peer && peer->Info().IsSession0;
    const bool pc = GetHostPC()._device == QLatin1String("PC");
    const int64_t elapsed = _TimeStartWithoutFrame.ElapsedMilliseconds();
    WriteLog(QStringLiteral("[ControlConnectionStatus]: ") + GetID() + QStringLiteral("  Sec passed without frame :") +
                 QString::number(elapsed / 1000),
             false, false);
    if (!pc && !session0)
        return;
    // A still host repeats its last frame more than once a second: six seconds without any
    // frame is a stream that stopped, not a screen nobody touches.
    if (elapsed > 6000) {
        _TimeStartWithoutFrame.Reset();
        SetStatus(ViewerStatus::Freezed);
    } else if (elapsed > 1000 && pc) {
        WriteLog(kWatch + QStringLiteral("QueryGUIStatus "), false, false);
        QueryGUIStatus();
    }
}

void TZRTCWinViewer::WatchFreezed() {
    const int32_t checks = ++CFreezeCheck;
    WriteLog(kWatch + QStringLiteral("Feeze check ") + QString::number(checks), false, false);
    const std::shared_ptr<IDesktopControl> control = DesktopControl();
    if (!control || checks < 1)
        return;
    WriteLog(kWatch + QStringLiteral("Freezed: ResetCalltoReconnect "), false, false);
    control->ResetCalltoReconnect(GetID(), false);
    _SecStartReconnectAttempt = 0;
    SetStatus(ViewerStatus::TryToReconnect);
}

void TZRTCWinViewer::WatchMinimized() {
    if (isRDPGUI()) {
        SetStatus(ViewerStatus::Connected);
        WriteLog(kWatch + QStringLiteral("RDPMinimized -> Connected "), false, false);
        CalculateAndRepaintPanel();
        ResetIfRunning(_TimeStartWithoutFrame);
        return;
    }
    const std::shared_ptr<TPeer> peer = FSession.Peer();
    if (!peer)
        return;
    const TPeerConnectionStatus state = peer->GetConnectionStatus();
    if (state != pcCLOSED && state != pcDISCONNECTED && state != pcFAILED)
        return;
    WriteLog(kWatch + QStringLiteral("ResetCalltoReconnect "), false, false);
    if (const std::shared_ptr<IDesktopControl> control = DesktopControl())
        control->ResetCalltoReconnect(GetID(), false);
    _SecStartReconnectAttempt = 0;
    SetStatus(ViewerStatus::TryToReconnect);
}

void TZRTCWinViewer::WatchTimedWait(int64_t TimeoutMs, const QString& Line) {
    StopIfRunning(_TimeOfConnection);
    if (!_TimerDownReconnect.IsRunning()) {
        if (const std::shared_ptr<IDesktopControl> control = DesktopControl())
            control->ResetCalltoReconnect(GetID(), false);
        _TimerDownReconnect.Start();
    }
    const int64_t elapsed = _TimerDownReconnect.ElapsedMilliseconds();
    if (elapsed > TimeoutMs) {
        _TimerDownReconnect.Reset();
        _SecStartReconnectAttempt = 0;
        WriteLog(Line + QString::number(elapsed), false, false);
        SetStatus(ViewerStatus::TryToReconnect);
        return;
    }
    setCountDown(QString::number((TimeoutMs - elapsed) / 1000));
}

void TZRTCWinViewer::WatchDisplayChange() {
    const std::shared_ptr<IDesktopControl> control = DesktopControl();
    if (!control)
        return;
    StopIfRunning(_TimeOfConnection);
    control->ResetCalltoReconnect(GetID(), false);
    _SecStartReconnectAttempt = 0;
    WriteLog(kWatch + QStringLiteral("DisconnectedToChangeDisplaySettings: Tentativo di ri-connessione per cambio display "),
             false, false);
    SetStatus(ViewerStatus::TryToReconnect);
}

void TZRTCWinViewer::WatchReconnection() {
    _TimerDownReconnect.Reset();
    StopIfRunning(_TimeOfConnection);
    ResetIfRunning(_TimeStartConnecting);
    bool due = false;
    int64_t passed = 0;
    if (_SecStartReconnectAttempt == 0) {
        WriteLog(kWatch + QStringLiteral("SecStartReconnectAttempt:0"), false, false);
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
        WriteLog(kWatch + QStringLiteral("start timer "), false, false);
    }
    if (!due)
        return;
    _SecStartReconnectAttempt = GetHostPC()._device == QLatin1String("MAC") ? 30 : 20;
    _TimerSecPassedFromReconnectAttempt.Start();
    WriteLog(kWatch + QStringLiteral("SecStartReconnectAttempt:") + QString::number(_SecStartReconnectAttempt), false,
             false);
    if (!GetPeer()) {
        SetLastContact(Clock::currentDateTime());
        if (const std::shared_ptr<IDesktopControl> control = DesktopControl())
            control->ResetCalltoReconnect(GetID(), false);
    }
    TryToReconnetHost(passed);
}

void TZRTCWinViewer::TryToReconnetHost(int64_t SecondsPassed) {
    const int32_t attempt = ++ReconnectAttempt;
    setAttemptMSG(attempt);
    WriteLog(QStringLiteral("[TryToReconnetHost] Tentativo ") + QString::number(attempt) +
                 QStringLiteral(" di riconnessione con ") + GetID() + QStringLiteral(" Sec.") +
                 QString::number(SecondsPassed) + QStringLiteral(" <") +
                 LastContact().toLocalTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) + QLatin1Char('>'),
             false, false);
    Connect(GetID(), ViewerStatus::TryToReconnect);
    if (const auto handler = Events().OnReconnection)
        handler(this, attempt);
}
