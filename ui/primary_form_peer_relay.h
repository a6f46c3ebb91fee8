#pragma once
// The main window's end of the relayed peer messages: the relay (the host's answers to the
// viewer links, a controller's "init" to the admission), the admission over the window's
// real-time client and session component, and the client's events that send this side's
// descriptions and candidates back. The window answers the relay's and the admission's ports.
//
// Received invitations are kept and connected back through the window's outgoing connection.
//
// An "init" that needs the local user's approval shows the approval prompt; a controller's
// connection error closes a prompt still asking about it.
//
// Threads: made, used and destroyed on the main thread. The client's events run on the native
// library's threads; they are unbound before this goes.

#include "server/incoming_admission.h"
#include "server/invitation_window.h"
#include "server/peer_message_relay.h"
#include "server/peer_relay_window.h"
#include "server/received_invitations.h"
#include "server/rtc_admission_peers.h"
#include "server/rtc_client_event_handlers.h"

#include <functional>
#include <memory>
#include <optional>

class IViewerLinks;
class OutgoingConnection;
class TWebRtcClientVcl;
class TZRTCDesktopControl;

struct PrimaryFormPeerRelayParts {
    IRemoteMainForm* hub = nullptr;                // required
    IViewerLinks* viewerLinks = nullptr;           // required
    std::shared_ptr<TWebRtcClientVcl> rtcClient{};  // null: no peer is held, no "init" admitted
    std::shared_ptr<TZRTCDesktopControl> desktopControl{};
    // InitializeClientRTCConnection(activate, default servers, codec).
    std::function<bool(bool, bool, TVideoCodec)> initializeClientRTCConnection{};
    // The window's wake-on-LAN without progress display, and its bring-to-front.
    std::function<void(const QString& addresses)> wakeOnLan{};
    std::function<void()> bringToFront{};
    // The connect-back of a received invitation; null: invitations are dropped.
    OutgoingConnection* connection = nullptr;
    // The window's DisconnectControl (close code, then the call closed); empty: nothing to end.
    std::function<void(const QString& id, CT_TReasonsToDisconnect reason)> disconnectControl{};
};

class PrimaryFormPeerRelay final : public IPeerRelayWindow, public IIncomingAdmissionWindow, public IInvitationWindow {
public:
    explicit PrimaryFormPeerRelay(PrimaryFormPeerRelayParts parts);
    ~PrimaryFormPeerRelay() override;
    PrimaryFormPeerRelay(const PrimaryFormPeerRelay&) = delete;
    PrimaryFormPeerRelay& operator=(const PrimaryFormPeerRelay&) = delete;

    // The dispatcher's relayed peer messages (DoOnPeerMessage).
    void DoOnPeerMessage(const QString& text) { FRelay.DoOnPeerMessage(text); }

    // IPeerRelayWindow
    void wakeonlan(const QString& addresses) override;
    void ShowWakeOnLanSent() override;
    void CloseIncomingConnectionPrompt(const QString& controllerId) override;
    // Also IInvitationWindow's.
    void DisconnectControl(const QString& controllerId, CT_TReasonsToDisconnect reason) override;

    // IInvitationWindow
    void trayBalloon(const QString& title, const QString& text) override;
    bool AskNotice(const QString& text) override;

    // IIncomingAdmissionWindow
    void BringAppToFront() override;
    IncomingPromptAnswer ShowIncomingConnectionPrompt(const IncomingPromptRequest& request) override;
    void DisconnectAndCloseTab(const QString& hostId) override;

private:
    PrimaryFormPeerRelayParts FParts;
    std::optional<RtcAdmissionPeers> FPeers;
    std::optional<IncomingAdmission> FAdmission;
    RtcClientEventHandlers FClientEvents;
    std::optional<ReceivedInvitations> FInvitations;
    PeerMessageRelay FRelay;  // last: its hooks reach the members above
};
