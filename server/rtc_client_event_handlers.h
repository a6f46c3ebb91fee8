#pragma once
// The main window's handlers of its real-time client's events: each local description and each
// local candidate leaves at once as a peer message to the peer it belongs to (payload written as
// pure ASCII, the candidate's "label" a JSON number); errors are logged; a statistics report
// gives the peer's connection route ("P2P" or "TURN"). Also the workstation lock at the end of
// the last inbound session.
//
// Threads: the description, candidate, error and statistics handlers run on the native library's
// threads and send through the hub's thread-safe send. Bind and Unbind on the main thread; the
// handlers must be unbound (or the client gone) before the object goes.

#include "server/remote_main_form.h"
#include "server/stats_report_route.h"

#include <QString>
#include <functional>
#include <optional>

class TWebRtcClientVcl;
class IWorkstationLock;

// {"type": type, "sdp": sdp}, ASCII-escaped.
QString DescriptionPayload(const QString& sdpType, const QString& sdp);
// {"label": label (a number), "id": mid, "candidate": line}, ASCII-escaped.
QString CandidatePayload(int32_t label, const QString& mid, const QString& candidate);
struct RtcClientEventHandlersParts {
    IRemoteMainForm* hub = nullptr;  // required
    // Writes the route to the peer's viewer when the session component has one; empty: nothing.
    std::function<void(const QString& peerId, const QString& route)> setRemoteCandidateType{};
};

class RtcClientEventHandlers {
public:
    explicit RtcClientEventHandlers(RtcClientEventHandlersParts parts);

    void Bind(TWebRtcClientVcl& client);
    static void Unbind(TWebRtcClientVcl& client);

    void rtcClientSdpCreateSuccess(const QString& peerId, const QString& sdpType, const QString& sdpDescription);
    void rtcClientIceCandidate(const QString& peerId, int32_t aLabel, const QString& Aid, const QString& ACandidate);
    static void rtcClientError(const QString& error);
    void rtcClientGetStats(const QString& peerId, const QString& value);

private:
    RtcClientEventHandlersParts FParts;
};

// Locks the workstation when BlockScreenOnEndSession is on and no controller is left.
void LockScreenAtEndOfSession(int32_t controllersLeft, IWorkstationLock& lock);
