#pragma once
// The admission's view of the main window's real-time client and session component: peer counts,
// calls and slots from the client, the controller handed to the session component (AddPeer with
// isControl and the streamed monitor), the offer from the client. Main thread.

#include "server/incoming_admission.h"

#include <functional>
#include <memory>

class TWebRtcClientVcl;
class TZRTCDesktopControl;

class RtcAdmissionPeers final : public IAdmissionPeers {
public:
    using AddPeerCall = std::function<bool(const QString& id, int32_t endpoint, const TPeerValues& values, bool forceGdi)>;

    RtcAdmissionPeers(std::shared_ptr<TWebRtcClientVcl> client, AddPeerCall addPeer);
    // AddPeer through the session component, on the monitor it streams.
    static AddPeerCall ThroughSession(TZRTCDesktopControl& session);

    int32_t CountPeer() override;
    bool ContainPeer(const QString& id) override;
    void CloseCall(const QString& id) override;
    int32_t FindEndPoint() override;
    bool AddPeer(const QString& id, int32_t endpoint, const TPeerValues& values, bool forceGdiCapture) override;
    void CreateOffer(const QString& id) override;

private:
    std::shared_ptr<TWebRtcClientVcl> FClient;
    AddPeerCall FAddPeer;
};
