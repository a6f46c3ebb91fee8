#pragma once
// The handlers of a real-time client's events, as one table the client owns. The client replaces
// the table as a whole (never one handler inside a table in use), and whoever raises an event
// takes the table current at that moment: a library thread never reads a handler while it is
// being assigned.

#include "transport/protocol/data_channel_router.h"
#include "transport/webrtc_types.h"

#include <QByteArray>
#include <QChar>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class IPeer;
class TWebRtcClientVcl;

struct TWebRtcClientEvents {
    using TPeerRef = std::shared_ptr<IPeer>;
    // The sender of a peer's event is that peer; of the client's own, the client.
    using TOnStatusChanged = std::function<void(const TPeerRef& Sender, TWebrtcState state)>;
    using TOnRenderFrame = std::function<void(TWebRtcClientVcl* Sender, bool Local, bool YuvFrame, int32_t Rotation,
                                              const QString& id, int32_t width, int32_t height)>;
    using TOnError = std::function<void(const QString& error)>;
    using TOnCreateSuccess =
        std::function<void(const TPeerRef& Sender, const QString& sdpType, const QString& sdpDescription)>;
    using TOnIceCandidate =
        std::function<void(const TPeerRef& Sender, int32_t aLabel, const QString& Aid, const QString& ACandidate)>;
    using TPeerNotifyEvent = std::function<void(const TPeerRef& Sender)>;
    using TClientNotifyEvent = std::function<void(TWebRtcClientVcl* Sender)>;
    using TOnGetStats = std::function<void(const TPeerRef& Sender, const QString& id, int64_t ts, const QString& _type,
                                           const QString& key, const QString& value)>;

    TOnStatusChanged OnStatusChanged;
    TOnRenderFrame OnRenderFrame;
    TOnError OnError;  // never raised
    TOnCreateSuccess OnSdpCreateSuccess;
    TOnIceCandidate OnIceCandidate;
    TPeerNotifyEvent OnRemoveRemoteStream;
    TPeerNotifyEvent OnAddRemoteStream;
    TClientNotifyEvent OnAddLocalStream;
    TOnGetStats OnGetStats;
    // Every received data-channel message, read into its kind by the data-channel dispatcher and
    // handed to the handler of its kind (data_channel_router.h); none: dropped.
    DataChannelRouterPtr Received;
};

using TWebRtcClientEventsPtr = std::shared_ptr<const TWebRtcClientEvents>;
