#pragma once
// The reader of relayed peer messages (DoOnPeerMessage). On a host it applies a controller's
// answer and candidates to the peer the real-time client holds and hands "init" to the
// admission; on a controller it forwards the host's messages to the desktop-viewer program,
// which holds that side of the connection; "notallowed", wake-on-LAN, connection errors and
// invitations it hands to their handlers.
//
// Only the current outgoing connection's target, or a host that already has a viewer link, is
// forwarded to a viewer, and only a line a connected viewer got answers the attempt: any other
// frame would start a viewer program for anyone who knows this computer's identifier. A host
// speaks only after our "init", so nothing legitimate is lost.
//
// Writes GV_LastPeer and the attempt's `ResponceReceived` and error code (GV_NewConnectionParam,
// changed in place), which the connection thread reads meanwhile, and wakes that thread after.
//
// Threads: main thread, one frame at a time.

#include "server/peer_message_reader.h"
#include "server/peer_relay_window.h"
#include "server/remote_main_form.h"
#include "server/viewer_links.h"

#include <QString>
#include <functional>
#include <memory>

class TWebRtcClientVcl;

struct PeerMessageRelayParts {
    IPeerRelayWindow* window = nullptr;   // required
    IViewerLinks* viewerLinks = nullptr;  // required
    IRemoteMainForm* hub = nullptr;       // required: the answers sent back
    std::shared_ptr<TWebRtcClientVcl> rtcClient{};  // null: no peer is held
    // A controller's "init": the admission reads the sender block, may ask the user or refuse,
    // and adds the peer and makes the offer itself. Empty: the "init" is dropped.
    std::function<void(const ReceivedPeerMessage&)> admit{};
    // "invite" (connect back to the inviter) and "session_invite" (keep the invitation, tell the
    // user), with the payload read. Empty: nothing.
    std::function<void(const ReceivedPeerMessage&)> inviteToConnect{};
    std::function<void(const ReceivedPeerMessage&)> inviteToSession{};
};

class PeerMessageRelay {
public:
    // The error words of a failed outgoing attempt: refused by the host (with its trailing blank,
    // which the connection thread compares), no viewer took the host's message.
    static constexpr const char* kNotAllowedError = "IDIPNOTALLOWED ";
    static constexpr const char* kNoViewerError = "NOVIEWER";

    explicit PeerMessageRelay(PeerMessageRelayParts parts);

    void DoOnPeerMessage(const QString& text);

private:
    using Handler = void (PeerMessageRelay::*)(const ReceivedPeerMessage&);
    struct TypeHandler {
        const char* type;
        Handler handler;
    };
    static const TypeHandler kOwnTypes[];
    static const TypeHandler kHeldPeerTypes[];
    static Handler Find(const TypeHandler* table, std::size_t count, const QString& type);

    void Dispatch(const ReceivedPeerMessage& message);
    void NotAllowed(const ReceivedPeerMessage& message);
    void Admit(const ReceivedPeerMessage& message);
    void InviteToConnect(const ReceivedPeerMessage& message);
    void InviteToSession(const ReceivedPeerMessage& message);
    void WakeOnLan(const ReceivedPeerMessage& message);
    void WakeOnLanDone(const ReceivedPeerMessage& message);
    void ConnectionError(const ReceivedPeerMessage& message);
    void ToHeldPeer(const ReceivedPeerMessage& message);
    void Offer(const ReceivedPeerMessage& message);
    void Answer(const ReceivedPeerMessage& message);
    void Candidate(const ReceivedPeerMessage& message);
    void ToViewer(const ReceivedPeerMessage& message);
    bool Holds(const QString& peerId) const;

    PeerMessageRelayParts FParts;
};
