#pragma once
// What the main window does with a controller's "init" before the session component takes the
// controller over: the requested quality, a stale viewer of the same identifier closed, the
// restricted list, the local user's approval, the real-time client activated for the first
// controller, an earlier call of the same controller replaced, the limit of 20 endpoint slots,
// the peer added and exactly one offer asked for. A refusal answers "notallowed" and leaves the
// client, the session component and any earlier call untouched; a full table answers nothing.
//
// The approval prompt is modal and runs the main thread's events, so another "init" may run a
// nested admission with a prompt of its own on top. Only the newest prompt's answer counts: an
// older one that closes after it changes nothing and sends nothing.
//
// Threads: main thread.

#include "server/peer_message_reader.h"
#include "server/remote_main_form.h"
#include "transport/webrtc_types.h"

#include <QString>
#include <functional>

struct IncomingPromptRequest {
    bool allowFileSharing = false;
    bool allowOnlyVieving = false;
    bool shareClipboard = false;
    QString idIncomingConnection{};
    QString pcNameIncomingConnection{};
    QString ipIncomingConnection{};
};

struct IncomingPromptAnswer {
    bool allowFileSharing = false;
    bool allowOnlyVieving = false;
    bool shareClipboard = false;
    bool aborted = true;  // refused, timed out (30 s) or closed by a "conerr"
};

// What the admission asks of the main window. The window implements it; tests script it.
class IIncomingAdmissionWindow {
public:
    virtual ~IIncomingAdmissionWindow() = default;
    virtual void BringAppToFront() = 0;
    // Shows the approval prompt modally, running the main thread's events until it closes.
    virtual IncomingPromptAnswer ShowIncomingConnectionPrompt(const IncomingPromptRequest& request) = 0;
    // "DISEXT" to this computer's viewer of `hostId`, when there is one. May throw.
    virtual void DisconnectAndCloseTab(const QString& hostId) = 0;
};

// The real-time client and the session component as the admission uses them.
class IAdmissionPeers {
public:
    virtual ~IAdmissionPeers() = default;
    virtual int32_t CountPeer() = 0;
    virtual bool ContainPeer(const QString& id) = 0;
    virtual void CloseCall(const QString& id) = 0;  // not as the last connection
    virtual int32_t FindEndPoint() = 0;             // 20 when every slot is taken
    // The session component's AddPeer for a controlling peer on the streamed monitor.
    virtual bool AddPeer(const QString& id, int32_t endpoint, const TPeerValues& values, bool forceGdiCapture) = 0;
    virtual void CreateOffer(const QString& id) = 0;
};

struct IncomingAdmissionParts {
    IIncomingAdmissionWindow* window = nullptr;  // required
    IAdmissionPeers* peers = nullptr;            // required
    IRemoteMainForm* hub = nullptr;              // required: "notallowed" goes out through it
    // InitializeClientRTCConnection(activate, default servers, codec); empty: nothing.
    std::function<bool(bool, bool, TVideoCodec)> initializeClientRTCConnection{};
    // The native real-time library's folder, which may hold the marker "ForceGDICapture".
    QString nativeLibraryFolder{};
};

class IncomingAdmission {
public:
    static constexpr int32_t kEndpointSlots = 20;

    explicit IncomingAdmission(IncomingAdmissionParts parts);

    // The "init" of a controller, as the relay hands it over.
    void Admit(const ReceivedPeerMessage& message);

private:
    bool Approved(const QString& controller, TPeerValues& values);
    void Activate(const QString& controller, const TPeerValues& values);
    bool ForceGdiCaptureMarker();

    IncomingAdmissionParts FParts;
    uint64_t FNewestPrompt = 0;  // the number of the prompt opened last
};

// The requested quality of an "init": only the four levels a controller may ask for; anything
// else (absent, unknown, "VQ_Ultra") is VQ_Medium.
TZRTCVideoQualty RequestedVideoQuality(const QString& setting);
// Logs "[UAreNotAllowedToconnect] : " and sends `peer` the "notallowed" envelope.
void UAreNotAllowedToconnect(IRemoteMainForm& hub, const QString& peer);
