#include "desktopcontrol/calls/call_service.h"

#include "desktopcontrol/peer_connection_status.h"
#include "desktopcontrol/session/session_binding.h"
#include "desktopcontrol/session/session_event_table.h"
#include "desktopcontrol/session/session_log.h"
#include "desktopcontrol/win_viewer_interface.h"
#include "foundation/exception_text.h"
#include "transport/peer.h"
#include "transport/peer_interface.h"
#include "transport/protocol/peer_codec.h"
#include "transport/webrtc_client_vcl.h"

namespace {

const QString kCloseCallCommand = EncodePeerMessage(peer_message::ProgramRequest{.Request = QStringLiteral("CCall")});

}  // namespace

CallService::CallService(SessionParts Parts, TWiring Wiring) : FParts(Parts), FWiring(std::move(Wiring)) {}

void CallService::Log(const QString& Line, bool Error) const { FParts.Log.Write(Line, Error); }

// --- Calls -----------------------------------------------------------------------------------

CallService::TPeerRef CallService::AddPeer(const QString& id, int32_t endpoint, bool isControl, int32_t ActiveMonitor,
                                           const TPeerValues& PeerValues, bool ForceCGICapture) {
    try {
        const std::shared_ptr<TWebRtcClientVcl> client = FParts.Binding.Client();
        if (isControl) {
            const IControlPCPtr control = TControlPC::Create(
                {id, PeerValues.Ipaddress_public, PeerValues.Ipaddress_lan, PeerValues.Computer_name,
                 PeerValues.Computer_descr, PeerValues.Organization_name, PeerValues.VersionRemote,
                 PeerValues.Device, PeerValues.FullRemoteVersion});
            Log(QStringLiteral("[TZRTCDesktopControl.AddPeer] AddControl ") + id);
            FWiring.AdmitController(control);
            if (ForceCGICapture)
                Log(QStringLiteral("[TZRTCDesktopControl.AddPeer] ForceGDI Active "));
            if (client)
                client->SetForceCGICapture(ForceCGICapture);
            if (!FWiring.InStreaming()) {
                Log(QStringLiteral("[TZRTCDesktopControl.AddPeer] Start streaming "));
                FWiring.StartStreaming(ActiveMonitor);
            } else {
                Log(QStringLiteral("[TZRTCDesktopControl.AddPeer] InStreaming "));
            }
        } else {
            Log(QStringLiteral("[TZRTCDesktopControl.AddPeer] ") + id);
        }
        if (!client)
            throw std::runtime_error("no real-time client");
        return client->AddPeer(id, endpoint, isControl, PeerValues);
    } catch (...) {
        Log(QStringLiteral("[AddPeer] EX ") + CurrentExceptionText(), true);
        return nullptr;
    }
}

void CallService::StatusChanged(const TPeerRef& Sender, TWebrtcState State) {
    if (!Sender)
        return;
    try {
        const QString id = Sender->GetIdPeer();
        if (const auto viewer = Viewer(id); viewer && !viewer->GetPeer())
            viewer->SetPeer(std::dynamic_pointer_cast<TPeer>(Sender));
        const TPeerStatusStep step = PeerStatusStepOf(State);
        if (!step.Changes)
            return;
        Sender->UpdateInfo([&](TPeerInfo& info) { info.ConnectionStatus = step.Status; });
        QString line = QStringLiteral("[ClientWebRTCOnStatusChanged] ") + QLatin1String(step.Word) + QLatin1Char(' ') + id;
        if (State == TWebrtcState::DISCONNECTED)
            line += QStringLiteral(" : ") + Sender->GetDevice();
        Log(line);
        FParts.Events.Current()->Raise(control_event::OnPeerConnectionStatusChange{id, step.Status});
        ApplyStatusToViewer(Sender, State, step.Closing);
    } catch (...) {
        Log(QStringLiteral("[ClientWebRTCOnStatusChanged] EX: ") + CurrentExceptionText(), true);
    }
}

void CallService::ApplyStatusToViewer(const TPeerRef& Sender, TWebrtcState State, bool Closing) {
    const QString id = Sender->GetIdPeer();
    const std::shared_ptr<IWinViewer> viewer = Viewer(id);
    if (State == TWebrtcState::FAILED) {
        // A host in session 0 (the service's logon screen) that fails does not come back by itself.
        const std::shared_ptr<TPeer> viewerPeer = viewer ? viewer->GetPeer() : nullptr;
        if (viewerPeer && viewerPeer->Info().IsSession0) {
            Log(QStringLiteral("[ClientWebRTCOnStatusChanged] IsSession0 ") + id);
            Closing = true;
        } else {
            Log(QStringLiteral("[ClientWebRTCOnStatusChanged] Peer is null"));
        }
    }
    const QString device = Sender->GetDevice();
    if (Closing && (device == QLatin1String("IOS") || device == QLatin1String("AND"))) {
        if (!viewer) {
            Log(QStringLiteral("[ClientWebRTCOnStatusChanged]: DView not found ") + id);
        } else {
            viewer->DisconnectedByTheHost(TReasonsToDisconnect::toDisconnect);
            if (viewer->Status() == ViewerStatus::Disconnected)
                Log(QStringLiteral("[ClientWebRTCOnStatusChanged]: DView set Disconnected"));
        }
    }
    if (State == TWebrtcState::FAILED && viewer)
        viewer->ConnectionFailed();
}

// --- Viewers of hosts ------------------------------------------------------------------------

bool CallService::AddViewer(const QString& id, const std::shared_ptr<IWinViewer>& Viewer) {
    if (!FParts.Binding.Client() || !Viewer)
        return false;
    std::lock_guard lock(FViewersLock);
    if (FViewers.contains(id))
        return false;
    FViewers.insert(id, Viewer);
    return true;
}

std::shared_ptr<IWinViewer> CallService::Viewer(const QString& id) const {
    if (!FParts.Binding.Client())
        return nullptr;
    std::lock_guard lock(FViewersLock);
    return FViewers.value(id);
}

int32_t CallService::ViewerCount() const {
    if (!FParts.Binding.Client())
        return 0;
    std::lock_guard lock(FViewersLock);
    return int32_t(FViewers.size());
}

std::shared_ptr<IWinViewer> CallService::RemoveViewer(const QString& id) {
    Log(QStringLiteral("[RemoveViewer] try to remove viewer: ") + id);
    std::shared_ptr<IWinViewer> viewer;
    {
        std::lock_guard lock(FViewersLock);
        viewer = FViewers.take(id);
        FViewers.squeeze();
    }
    if (viewer)
        Log(QStringLiteral("[RemoveViewer] viewer removed: ") + id);
    return viewer;
}

void CallService::RemoveAllViewers() {
    std::lock_guard lock(FViewersLock);
    for (auto it = FViewers.begin(); it != FViewers.end();) {
        Log(QStringLiteral("[RemoveAllViewers] Removed ") + it.key());
        it = FViewers.erase(it);
    }
}

void CallService::ForgetViewers() {
    std::lock_guard lock(FViewersLock);
    FViewers.clear();
}

// --- Closing a call to a host ----------------------------------------------------------------

std::shared_ptr<IWinViewer> CallService::CloseViewerCall(const QString& id, bool SendCloseMSG) {
    const auto client = FParts.Binding.Client();
    if (!client)
        return nullptr;
    try {
        if (client->ContainPeer(id)) {
            try {
                if (SendCloseMSG)
                    FParts.Binding.SendSecured(id, kCloseCallCommand);
                Log(QStringLiteral("[CloseCall]: Perr ") + id + QStringLiteral(" removed"));
                if (!client->CloseCall(id, false))
                    Log(QStringLiteral("[CloseCall]: not done ") + id);
            } catch (...) {
                // The peer is removed from the list below all the same.
                Log(QStringLiteral("[CloseCall] close ") + id + QStringLiteral(" EX: ") + CurrentExceptionText(), true);
            }
        } else {
            Log(QStringLiteral("[CloseCall]: Perr ") + id + QStringLiteral(" not found"));
        }
        return RemoveViewer(id);
    } catch (...) {
        Log(QStringLiteral("[CloseCall] EX: ") + CurrentExceptionText(), true);
        return nullptr;
    }
}

bool CallService::ResetCallToReconnect(const QString& id, bool SendClosingMSG) {
    const auto client = FParts.Binding.Client();
    if (!client)
        return false;
    try {
        TPeerRef peer;
        if (client->GetPeer(id, peer) && peer) {
            try {
                if (SendClosingMSG)
                    peer->SendDataToPeer(kCloseCallCommand);
                client->CloseCall(id, false);
            } catch (...) {
                Log(QStringLiteral("[ResetCalltoReconnect] close ") + id + QStringLiteral(" EX: ") + CurrentExceptionText(),
                    true);
            }
        } else {
            Log(QStringLiteral("[ResetCalltoReconnect]: Perr ") + id + QStringLiteral(" not found"));
        }
    } catch (...) {
        Log(QStringLiteral("[ResetCalltoReconnect] EX: ") + CurrentExceptionText(), true);
    }
    return false;
}

void CallService::HostClosing(const QString& idPeer) {
    try {
        if (Viewer(idPeer))
            Log(QStringLiteral("[ClientWebRTCReceiveData]: DView ") + idPeer + QStringLiteral(" set HostCloseConnection"));
        else
            Log(QStringLiteral("[ClientWebRTCReceiveData]: DView not found ") + idPeer);
    } catch (...) {
        Log(QStringLiteral("[ClientWebRTCReceiveData] EX ") + CurrentExceptionText(), true);
    }
}

bool CallService::AnswerContact(const QString& idHost) {
    return FParts.Binding.SendText("ResponceContactToHost", idHost, EncodePeerMessage(peer_message::ContactAnswer{}),
                                   false);
}
