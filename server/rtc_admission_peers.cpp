#include "server/rtc_admission_peers.h"

#include "desktopcontrol/zrtc_desktop_control.h"
#include "transport/webrtc_client_vcl.h"

RtcAdmissionPeers::RtcAdmissionPeers(std::shared_ptr<TWebRtcClientVcl> client, AddPeerCall addPeer)
    : FClient(std::move(client)), FAddPeer(std::move(addPeer)) {}

RtcAdmissionPeers::AddPeerCall RtcAdmissionPeers::ThroughSession(TZRTCDesktopControl& session) {
    return [&session](const QString& id, int32_t endpoint, const TPeerValues& values, bool forceGdi) {
        return session.AddPeer(id, endpoint, true, session.GetActiveMonitor(), values, forceGdi) != nullptr;
    };
}

int32_t RtcAdmissionPeers::CountPeer() { return FClient ? FClient->CountPeer() : 0; }
bool RtcAdmissionPeers::ContainPeer(const QString& id) { return FClient && FClient->ContainPeer(id); }

void RtcAdmissionPeers::CloseCall(const QString& id) {
    if (FClient)
        FClient->CloseCall(id, false);
}

int32_t RtcAdmissionPeers::FindEndPoint() { return FClient ? FClient->FindEndPoint() : IncomingAdmission::kEndpointSlots; }

bool RtcAdmissionPeers::AddPeer(const QString& id, int32_t endpoint, const TPeerValues& values, bool forceGdiCapture) {
    if (FClient)
        FClient->SetForceCGICapture(forceGdiCapture);
    return FAddPeer && FAddPeer(id, endpoint, values, forceGdiCapture);
}

void RtcAdmissionPeers::CreateOffer(const QString& id) {
    if (FClient)
        FClient->CreateOffer(id);
}
