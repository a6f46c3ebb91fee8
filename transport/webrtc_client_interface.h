#pragma once
// What a peer calls on its real-time client. Every slot runs on the thread that calls it: a
// library callback thread, a pool task for local frames, or the caller's own thread.
// The event-raising slots (DoReceive..., DoStatusChanged, DoCreateSuccess, DoAddStream,
// DoIceCandidate) do nothing for a null peer; otherwise they raise the client's event, when one
// is assigned, with that peer as its sender.

#include "native/quol/rtc.h"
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

    // Text of a '0' message.
    virtual void DoReceiveData(const std::shared_ptr<IPeer>& Peer, const QString& Text) = 0;
    // File chunk of a '1' message.
    virtual void DoReceiveDataByte(const std::shared_ptr<IPeer>& Peer, const QByteArray& Data) = 0;
    virtual void DoReceiveFilesList(const std::shared_ptr<IPeer>& Peer, const QByteArray& Data) = 0;
    virtual void DoReceiveFilesListFOO(const std::shared_ptr<IPeer>& Peer, QChar ListType, const QByteArray& Data) = 0;
    virtual void DoReceiveFilesToDelete(const std::shared_ptr<IPeer>& Peer, const QByteArray& Data) = 0;
    virtual void DoReceiveFilesDeleted(const std::shared_ptr<IPeer>& Peer, const QByteArray& Data) = 0;
    virtual void DoReceiveFilesToSend(const std::shared_ptr<IPeer>& Peer, const QByteArray& Data) = 0;
    virtual void DoReceiveDesktopEvent(const std::shared_ptr<IPeer>& Peer, const QByteArray& Data) = 0;
    virtual void DoReceiveClipboard(const std::shared_ptr<IPeer>& Peer, const QByteArray& Data) = 0;
    // One piece of a clipboard text: UTF-16LE, the piece marker ('C' more follows, 'E' last) first.
    virtual void DoReceiveClipboardEX(const std::shared_ptr<IPeer>& Peer, const QByteArray& Data) = 0;
    virtual void DoReceiveClipboardHDROP(const std::shared_ptr<IPeer>& Peer, const QByteArray& Data) = 0;
    virtual void DoReceiveChatMessage(const std::shared_ptr<IPeer>& Peer, const QByteArray& Data) = 0;
    virtual void DoReceiveCustomScreenIcon(const std::shared_ptr<IPeer>& Peer, const QByteArray& Data) = 0;
    // Applies the video limits when the only peer completes ICE, then raises OnStatusChanged.
    virtual void DoStatusChanged(const std::shared_ptr<IPeer>& Peer, TWebrtcState State) = 0;
    virtual void DoReceiveFileToPrint(const std::shared_ptr<IPeer>& Peer, const QString& idfile, int32_t chunk,
                                      int32_t numchunk, int32_t ChunkSize, const QString& Checksum,
                                      const QByteArray& data) = 0;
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
    // Remembers the address of the latest local frame (never read through: the bytes are valid
    // only during the library's call).
    virtual void StoreLocalFrame(bool Flag, const uint8_t* Frame) = 0;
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
