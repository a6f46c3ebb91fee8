#pragma once
// The handlers of a real-time client's events, as one table the client owns. The client replaces
// the table as a whole (never one handler inside a table in use), and whoever raises an event
// takes the table current at that moment: a library thread never reads a handler while it is
// being assigned.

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
    using TOnReceiveData = std::function<void(const TPeerRef& Sender, const QString& Data)>;
    // The events whose payload is bytes share one shape.
    using TOnReceiveBytes = std::function<void(const TPeerRef& Sender, const QByteArray& Data)>;
    using TOnReceiveFilesListFOO = std::function<void(const TPeerRef& Sender, QChar ListType, const QByteArray& Data)>;
    using TOnGetStats = std::function<void(const TPeerRef& Sender, const QString& id, int64_t ts, const QString& _type,
                                           const QString& key, const QString& value)>;
    using TOnReceiveFileToPrint =
        std::function<void(const TPeerRef& Sender, const QString& idfile, int32_t chunk, int32_t numchunk,
                           int32_t ChunkSize, const QString& Checksum, const QByteArray& data)>;

    TOnStatusChanged OnStatusChanged;
    TOnRenderFrame OnRenderFrame;
    TOnError OnError;  // never raised
    TOnCreateSuccess OnSdpCreateSuccess;
    TOnIceCandidate OnIceCandidate;
    TPeerNotifyEvent OnRemoveRemoteStream;
    TPeerNotifyEvent OnAddRemoteStream;
    TClientNotifyEvent OnAddLocalStream;
    TOnGetStats OnGetStats;
    // Raised by the data-channel dispatcher, one per message kind (see its table).
    TOnReceiveData OnReceiveData;                 // tag '0'
    TOnReceiveBytes OnReceiveDataByte;            // tag '1'
    TOnReceiveBytes OnReceiveFilesList;           // tag '2', list type 'L' or unknown
    TOnReceiveFilesListFOO OnReceiveFilesListFOO; // tag '7'
    TOnReceiveBytes OnReceiveDesktopEvent;        // tag '3'
    TOnReceiveBytes OnReceiveCliBoard;            // tags '4' and 'C'
    TOnReceiveBytes OnReceiveCliBoardHDROP;       // tag '9'
    TOnReceiveBytes OnReceiveChatMessage;         // tag '5'
    TOnReceiveBytes OnReceiveCustomScreenIcon;    // tag '6'
    TOnReceiveBytes OnReceiveFilesToDelete;       // tag '2', list type 'R'
    TOnReceiveBytes OnReceiveFilesDeleted;        // tag '2', list type 'D'
    TOnReceiveBytes OnReceiveFilesToSend;         // tag '2', list type 'S'
    TOnReceiveFileToPrint OnReceiveFileToPrint;   // tag '8'
};

using TWebRtcClientEventsPtr = std::shared_ptr<const TWebRtcClientEvents>;
