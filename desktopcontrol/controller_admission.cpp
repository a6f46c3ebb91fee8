// Host side: controllers admitted and streamed to, and the main thread's hand-over of a close
// (the registry and its removals are the controller service's, controllers/). Controller side: the
// viewer registry and the closing of a call to a host.
#include "desktopcontrol/zrtc_desktop_control.h"

#include "desktopcontrol/main_thread_check.h"
#include "desktopcontrol/one_shot_threads.h"
#include "foundation/exception_text.h"
#include "transport/peer_interface.h"
#include "transport/protocol/peer_codec.h"
#include "transport/webrtc_client_vcl.h"

namespace {

const QString kCloseCallCommand = EncodePeerMessage(peer_message::ProgramRequest{.Request = QStringLiteral("CCall")});

}  // namespace

// --- Admission -------------------------------------------------------------------------------

IDesktopControl::TPeerRef TZRTCDesktopControl::AddPeer(const QString& id, int32_t endpoint, bool isControl,
                                                       int32_t AtiveMonitor, const TPeerValues& PeerValues,
                                                       bool ForceCGICapture) {
    try {
        const std::shared_ptr<TWebRtcClientVcl> client = GetClientWebRTC();
        if (isControl) {
            const IControlPCPtr control = TControlPC::Create(
                {id, PeerValues.Ipaddress_public, PeerValues.Ipaddress_lan, PeerValues.Computer_name,
                 PeerValues.Computer_descr, PeerValues.Organization_name, PeerValues.VersionRemote,
                 PeerValues.Device, PeerValues.FullRemoteVersion});
            WriteLog(QStringLiteral("[TZRTCDesktopControl.AddPeer] AddControl ") + id, false, false);
            AddControl(control);
            if (ForceCGICapture)
                WriteLog(QStringLiteral("[TZRTCDesktopControl.AddPeer] ForceGDI Active "), false, false);
            if (client)
                client->SetForceCGICapture(ForceCGICapture);
            if (!InStreaming()) {
                WriteLog(QStringLiteral("[TZRTCDesktopControl.AddPeer] Start streaming "), false, false);
                StartStreaming(AtiveMonitor);
            } else {
                WriteLog(QStringLiteral("[TZRTCDesktopControl.AddPeer] InStreaming "), false, false);
            }
        } else {
            WriteLog(QStringLiteral("[TZRTCDesktopControl.AddPeer] ") + id, false, false);
        }
        if (!client)
            throw std::runtime_error("no real-time client");
        return client->AddPeer(id, endpoint, isControl, PeerValues);
    } catch (...) {
        WriteLog(QStringLiteral("[AddPeer] EX ") + CurrentExceptionText(), true, false);
        return nullptr;
    }
}

// --- Closing ---------------------------------------------------------------------------------

void TZRTCDesktopControl::ReqCloseCall(const QString& id) {
    if (!GetClientWebRTC() || id.isEmpty())
        return;
    // Closing may wait for the main thread (OnDeleteControl): never joined from there.
    if (IsMainThread()) {
        StartOneShot(TTHCloseCall(weak_from_this(), id));
        return;
    }
    FControllers.CloseCall(id);
}

// --- Viewers (controller side) ------------------------------------------------------------------

bool TZRTCDesktopControl::AddDViewer(const QString& id, const std::shared_ptr<IWinViewer>& DViewer) {
    if (!GetClientWebRTC() || !DViewer)
        return false;
    std::lock_guard lock(FViewersLock);
    if (FDesktopViewers.contains(id))
        return false;
    FDesktopViewers.insert(id, DViewer);
    return true;
}

std::shared_ptr<IWinViewer> TZRTCDesktopControl::getViewer(const QString& id) {
    if (!GetClientWebRTC())
        return nullptr;
    std::lock_guard lock(FViewersLock);
    return FDesktopViewers.value(id);
}

std::shared_ptr<IWinViewer> TZRTCDesktopControl::IViewer(const QString& id) { return getViewer(id); }

int32_t TZRTCDesktopControl::getViewersCount() {
    if (!GetClientWebRTC())
        return 0;
    std::lock_guard lock(FViewersLock);
    return int32_t(FDesktopViewers.size());
}

std::shared_ptr<IWinViewer> TZRTCDesktopControl::RemoveViewer(const QString& id) {
    WriteLog(QStringLiteral("[RemoveViewer] try to remove viewer: ") + id, false, false);
    std::shared_ptr<IWinViewer> viewer;
    {
        std::lock_guard lock(FViewersLock);
        viewer = FDesktopViewers.take(id);
        FDesktopViewers.squeeze();
    }
    if (viewer)
        WriteLog(QStringLiteral("[RemoveViewer] viewer removed: ") + id, false, false);
    return viewer;
}

void TZRTCDesktopControl::RemoveAllViewers(bool Free) {
    // A viewer that is not freed is told its connection failed by the viewer itself; nothing in
    // this program registers one.
    if (!Free)
        return;
    std::lock_guard lock(FViewersLock);
    for (auto it = FDesktopViewers.begin(); it != FDesktopViewers.end();) {
        WriteLog(QStringLiteral("[RemoveAllViewers] Removed ") + it.key(), false, false);
        it = FDesktopViewers.erase(it);
    }
}

std::shared_ptr<IWinViewer> TZRTCDesktopControl::CloseViewerCall(const QString& id, bool SendCloseMSG) {
    const auto client = GetClientWebRTC();
    if (!client)
        return nullptr;
    try {
        if (client->ContainPeer(id)) {
            try {
                if (SendCloseMSG) {
                    uint64_t channel = 0;
                    SecureSendPackToPeer(id, TPackType::PkT_TXT, kCloseCallCommand, channel, false, {}, 3000);
                }
                WriteLog(QStringLiteral("[CloseCall]: Perr ") + id + QStringLiteral(" removed"), false, false);
                if (!client->CloseCall(id, false))
                    WriteLog(QStringLiteral("[CloseCall]: not done ") + id, false, false);
            } catch (...) {
                // The peer is removed from the list below all the same.
                WriteLog(QStringLiteral("[CloseCall] close ") + id + QStringLiteral(" EX: ") + CurrentExceptionText(), true, false);
            }
        } else {
            WriteLog(QStringLiteral("[CloseCall]: Perr ") + id + QStringLiteral(" not found"), false, false);
        }
        return RemoveViewer(id);
    } catch (...) {
        WriteLog(QStringLiteral("[CloseCall] EX: ") + CurrentExceptionText(), true, false);
        return nullptr;
    }
}

bool TZRTCDesktopControl::ResetCalltoReconnect(const QString& id, bool SendClosingMSG) {
    const auto client = GetClientWebRTC();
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
                WriteLog(QStringLiteral("[ResetCalltoReconnect] close ") + id + QStringLiteral(" EX: ") + CurrentExceptionText(),
                         true, false);
            }
        } else {
            WriteLog(QStringLiteral("[ResetCalltoReconnect]: Perr ") + id + QStringLiteral(" not found"), false, false);
        }
    } catch (...) {
        WriteLog(QStringLiteral("[ResetCalltoReconnect] EX: ") + CurrentExceptionText(), true, false);
    }
    return false;
}

void TZRTCDesktopControl::HostCloseConnection(const QString& idPeer, TReasonsToDisconnect) {
    try {
        if (getViewer(idPeer))
            WriteLog(QStringLiteral("[ClientWebRTCReceiveData]: DView ") + idPeer +
                         QStringLiteral(" set HostCloseConnection"),
                     false, false);
        else
            WriteLog(QStringLiteral("[ClientWebRTCReceiveData]: DView not found ") + idPeer, false, false);
    } catch (...) {
        WriteLog(QStringLiteral("[ClientWebRTCReceiveData] EX ") + CurrentExceptionText(), true, false);
    }
}
