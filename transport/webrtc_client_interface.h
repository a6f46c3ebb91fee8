#pragma once
// What a peer calls on its real-time client: only what needs the client itself (its registry,
// factory, relay list, streams and log). Received messages do not pass through here: the
// data-channel dispatcher raises them from the client's table of handlers (Events). Every call
// runs on the thread that makes it: a library callback thread, a pool task for local frames, or
// the caller's own thread. The event-raising calls (DoStatusChanged, DoCreateSuccess, DoAddStream,
// DoIceCandidate) do nothing for a null peer; otherwise they raise the client's event, when one
// is assigned, with that peer as its sender.

#include "native/quol/rtc.h"
#include "transport/webrtc_client_events.h"
#include "transport/webrtc_types.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>

class IPeer;

class IWebrtcClient {
public:
    virtual ~IWebrtcClient() = default;

    // Removes the peer registered under Id and closes its connection; with Caller given, only when
    // the registered peer is Caller itself, so that a late report of an old call never removes the
    // call that replaced it under the same identifier. Errors are ignored.
    virtual void RemovePeer(const QString& Id, const IPeer* Caller) = 0;
    // The client's table of handlers as it stands now; never null. Any thread.
    virtual TWebRtcClientEventsPtr Events() const = 0;

    // Applies the video limits when the only peer completes ICE, then raises OnStatusChanged.
    virtual void DoStatusChanged(const std::shared_ptr<IPeer>& Peer, TWebrtcState State) = 0;
    // A local description was created (and set); reports it, codec-reordered, to the signalling.
    virtual void DoCreateSuccess(const std::shared_ptr<IPeer>& Peer, rtc_handle Description) = 0;
    // The remote side added a stream: it becomes the rendered one.
    virtual void DoAddStream(const std::shared_ptr<IPeer>& Peer, rtc_handle Stream) = 0;
    // Sends the local stream on a new peer connection (nothing to send when not streaming).
    virtual void AddStream(rtc_handle PeerConnection) = 0;
    // A local candidate was gathered; reports it to the signalling.
    virtual void DoIceCandidate(const std::shared_ptr<IPeer>& Peer, rtc_handle Candidate) = 0;
    // Calls SetShareFiles(Flag) of the peer, when one is given.
    virtual void ForwardShareFiles(bool Flag, const std::shared_ptr<IPeer>& Peer) = 0;
    // A native peer connection with the client's factory and relay list; 0 on failure.
    virtual rtc_handle CreatePeerConnection(PeerConnectionCallback* Callback) = 0;
    // Raises OnRenderFrame with the client as sender.
    virtual void RenderFrame(bool Local, bool YuvFrame, int32_t Rotation, const QString& id, int32_t width,
                             int32_t height) = 0;
    virtual bool GetPeer(const QString& peerId, std::shared_ptr<IPeer>& peer) = 0;
    // Appends one line to the client log (nothing when no log file is set). Any thread.
    virtual void WriteClientLog(const QString& Text) = 0;
    virtual bool ContainPeer(const QString& peerId) = 0;
    virtual int32_t CountPeer() = 0;
};
