// The client's events that are not commands: chat texts, connection states and frames (a host's
// frames go on to the viewer screen service). Each runs on the thread that raised it, except the
// frame handler, which never works on the main thread.
#include "desktopcontrol/zrtc_desktop_control.h"

#include "desktopcontrol/main_thread_check.h"
#include "desktopcontrol/one_shot_threads.h"
#include "desktopcontrol/peer_connection_status.h"
#include "desktopcontrol/win_viewer_interface.h"
#include "desktopcontrol/zrtc_win_logon.h"
#include "transport/peer.h"
#include "transport/webrtc_client_vcl.h"

namespace {

using TPeerRef = std::shared_ptr<IPeer>;

// Runs Body; an exception is logged as Prefix + its message (an error when Error is set).
template <class Body>
void Logged(TZRTCDesktopControl& Control, const QString& Prefix, bool Error, Body&& body) {
    try {
        std::forward<Body>(body)();
    } catch (...) {
        Control.WriteLog(Prefix + CurrentExceptionText(), Error, false);
    }
}

}  // namespace

// --- Input, clipboard and chat -----------------------------------------------------------------

void TZRTCDesktopControl::ClientWebRTCReceiveChatMessage(const TPeerRef& Sender, const QByteArray& Data) {
    FChat.Received(Sender, Data);
}

// --- Connection states ---------------------------------------------------------------------------

void TZRTCDesktopControl::ClientWebRTCStatusChanged(const TPeerRef& Sender, TWebrtcState State) {
    if (!Sender)
        return;
    Logged(*this, QStringLiteral("[ClientWebRTCOnStatusChanged] EX: "), true, [&] {
        const QString id = Sender->GetIdPeer();
        if (const auto viewer = IViewer(id); viewer && !viewer->GetPeer())
            viewer->SetPeer(std::dynamic_pointer_cast<TPeer>(Sender));
        const TPeerStatusStep step = PeerStatusStepOf(State);
        if (!step.Changes)
            return;
        Sender->UpdateInfo([&](TPeerInfo& info) { info.ConnectionStatus = step.Status; });
        QString line = QStringLiteral("[ClientWebRTCOnStatusChanged] ") + QLatin1String(step.Word) + QLatin1Char(' ') + id;
        if (State == TWebrtcState::DISCONNECTED)
            line += QStringLiteral(" : ") + Sender->GetDevice();
        WriteLog(line, false, false);
        Events()->Raise(control_event::OnPeerConnectionStatusChange{id, step.Status});
        ApplyStatusToViewer(Sender, State, step.Closing);
    });
}

void TZRTCDesktopControl::ApplyStatusToViewer(const TPeerRef& Sender, TWebrtcState State, bool Closing) {
    const QString id = Sender->GetIdPeer();
    const std::shared_ptr<IWinViewer> viewer = IViewer(id);
    if (State == TWebrtcState::FAILED) {
        // A host in session 0 (the service's logon screen) that fails does not come back by itself.
        const std::shared_ptr<TPeer> viewerPeer = viewer ? viewer->GetPeer() : nullptr;
        if (viewerPeer && viewerPeer->Info().IsSession0) {
            WriteLog(QStringLiteral("[ClientWebRTCOnStatusChanged] IsSession0 ") + id, false, false);
            Closing = true;
        } else {
            WriteLog(QStringLiteral("[ClientWebRTCOnStatusChanged] Peer is null"), false, false);
        }
    }
    const QString device = Sender->GetDevice();
    if (Closing && (device == QLatin1String("IOS") || device == QLatin1String("AND"))) {
        if (!viewer) {
            WriteLog(QStringLiteral("[ClientWebRTCOnStatusChanged]: DView not found ") + id, false, false);
        } else {
            viewer->DisconnectedByTheHost(TReasonsToDisconnect::toDisconnect);
            if (viewer->Status() == ViewerStatus::Disconnected)
                WriteLog(QStringLiteral("[ClientWebRTCOnStatusChanged]: DView set Disconnected"), false, false);
        }
    }
    if (State == TWebrtcState::FAILED && viewer)
        viewer->ConnectionFailed();
}

// --- Frames ------------------------------------------------------------------------------------------

void TZRTCDesktopControl::ClientWebRTCRenderFrame(TWebRtcClientVcl* Sender, bool Local, bool YuvFrame,
                                                  int32_t Rotation, const QString& id, int32_t width, int32_t height) {
    if (IsMainThread()) {
        // One thread per frame: frames handed on this way may overtake each other.
        StartOneShot(FOneShotTasks,
                     TZRTCRenderFrameThread(weak_from_this(), {Sender, Local, YuvFrame, Rotation, id, width, height}));
        return;
    }
    if (DebugOn())
        WriteLog(QStringLiteral("[ClientWebRTCRenderFrame] %1 %2 %3x%4").arg(id).arg(Local).arg(width).arg(height),
                 false, false);
    Logged(*this, QStringLiteral("[ClientWebRTCRenderFrame] EX: "), true, [&] {
        if (Local)
            FScreen.LocalFrame();
        else
            FViewerScreen.Frame(id, width, height);
    });
}
