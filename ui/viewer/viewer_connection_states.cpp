// The viewer's connection status: the session notes each change (its reconnection bookkeeping and
// the watchdog's rules are the session's, viewer_session.cpp), the owner may refuse it, and the
// panel shows it. The session component's threads and the session's executor ask for changes; each
// is made on the main thread, in the order asked.
#include "desktopcontrol/desktop_control_interface.h"
#include "foundation/exception_text.h"
#include "ui/viewer/paint_panel.h"
#include "ui/viewer/zrtc_win_viewer.h"

#include <QThread>

namespace {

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

}  // namespace

// --- Status ------------------------------------------------------------------------------------

void TZRTCWinViewer::SetStatus(ViewerStatus Value) {
    if (QThread::currentThread() != thread()) {
        FMainThread.Post([this, Value] { SetStatus(Value); });
        return;
    }
    if (!_D2DPanel) {
        WriteLog(QStringLiteral("[SetStatus] :_D2DPanel nil "), false, false);
        return;
    }
    WriteLog(StatusLogName(Value), false, false);
    FSession.NoteStatus(Value);  // done even when the owner refuses the change
    bool canChange = true;
    if (const auto handler = Events().OnStatusChanging)
        handler(this, Status(), Value, canChange);
    if (!canChange)
        return;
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

// --- What the session asks of the viewer --------------------------------------------------------

void TZRTCWinViewer::Reconnect(int32_t Attempt) {
    Connect(GetID(), ViewerStatus::TryToReconnect);
    if (const auto handler = Events().OnReconnection)
        handler(this, Attempt);
}

void TZRTCWinViewer::Reconnected() {
    if (const auto handler = Events().OnReconnectedToHost)
        handler(this);
}
