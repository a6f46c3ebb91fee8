#pragma once
// One remote peer of the real-time client, as the rest of the program holds it: what is known of
// the remote side, its native peer connection and tracks, the latest remote video frame, and the
// sends over its data channels. Peers are shared (std::shared_ptr<IPeer>); a peer removed from the
// client's registry stays usable while someone holds it, but its connection is then closed and
// every send fails.
//
// Threads: every operation may be called from any thread. The facts of the remote side are read
// and written as one snapshot value; the remote frame has its own lock, which the library's render
// thread only tries (frame_buffer.h).

#include "foundation/guarded_value.h"
#include "native/quol/rtc.h"
#include "transport/frame_buffer.h"
#include "transport/peer_info.h"
#include "transport/webrtc_types.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>

class IWebrtcClient;

// The rule for the JSON form of the file-transfer commands: a "PC" whose full version is above
// 40704005. The one place it is written.
bool PeerTakesJsonCommands(int32_t FullVersion, const QString& Device);

// What every peer holds alike (identity, the facts of the remote side, native handles, the
// latest remote frame) lives here; what a peer with a real connection does differently from a
// stand-in (its library records and every send) is the virtual part.
class IPeer {
public:
    virtual ~IPeer() = default;
    IPeer(const IPeer&) = delete;
    IPeer& operator=(const IPeer&) = delete;

    // --- Fixed at creation ---------------------------------------------------------------------
    // The remote side's identifier: the registry key and the suffix of the fixed channel labels.
    QString GetIdPeer() const { return FId; }
    // The endpoint slot (0 to 19) the client gave this peer.
    int32_t GetEndPoint() const { return FEndPoint; }
    // The remote device kind: "PC", "MAC", "IOS" or "AND".
    QString GetDevice() const { return FDevice; }
    // The client this peer belongs to; a weak reference, valid while the client exists.
    IWebrtcClient* GetClient() const { return FClient; }

    // --- What is known of the remote side and its rights ---------------------------------------
    // A snapshot of the facts; never torn by a writer on another thread.
    TPeerInfo Info() const { return FInfo.get(); }
    // Changes the facts in place under their lock (read-modify-write in one step); Change must not
    // call back into this peer.
    template <class Change>
    void UpdateInfo(Change&& change) {
        FInfo.update(std::forward<Change>(change));
    }
    TPeerType GetPeerType() const { return Info().PeerType; }
    TPeerConnectionStatus GetConnectionStatus() const { return Info().ConnectionStatus; }
    // True when the remote side speaks the JSON form of the file-transfer commands
    // (PeerTakesJsonCommands of its version and device).
    bool GetAllowJSONFileTransfer() const { return PeerTakesJsonCommands(Info().FullversionRemote, FDevice); }

    // --- Native objects ------------------------------------------------------------------------
    rtc_handle GetPc() const { return FPc; }
    void SetPc(rtc_handle Value) { FPc = Value; }
    // The RTP sender of the local video track on this connection; 0 when there is none.
    rtc_handle GetSenderInterface() const { return FSenderInterface; }
    void SetSenderInterface(rtc_handle Value) { FSenderInterface = Value; }
    rtc_handle GetLocalAudioTrack() const { return FLocalAudioTrack; }
    rtc_handle GetLocalVideoTrack() const { return FLocalVideoTrack; }
    rtc_handle GetRemoteAudioTrack() const { return FRemoteAudioTrack; }
    rtc_handle GetRemoteVideoTrack() const { return FRemoteVideoTrack; }
    void SetLocalAudioTrack(rtc_handle Track) { FLocalAudioTrack = Track; }
    void SetRemoteAudioTrack(rtc_handle Track) { FRemoteAudioTrack = Track; }
    void SetRemoteVideoTrack(rtc_handle Track) { FRemoteVideoTrack = Track; }
    // Stores the track; a peer with a real connection also fetches its RTP sender
    // (SenderInterface).
    virtual void SetLocalVideoTrack(rtc_handle Track) { FLocalVideoTrack = Track; }
    // The record through which the library reports this peer's descriptions.
    virtual SDPCallback* GetSdpObserver() = 0;

    // --- Latest remote video frame ---------------------------------------------------------------
    // Written by the library's render thread; read it under its own lock (Read) or as a Copy.
    TFrameBuffer& RemoteFrame() { return FRemoteFrame; }
    const TFrameBuffer& RemoteFrame() const { return FRemoteFrame; }

    // --- Data channels -------------------------------------------------------------------------
    // Creates an ordered per-file channel named by a new message identifier, returned in Label.
    // Returns its handle, 0 when the library could not create it.
    virtual rtc_handle CreateDataChannelOrdered(QString& Label, TZRTCDataChannelPriority Priority) = 0;
    // Closes a per-file channel made by CreateDataChannelOrdered.
    virtual void CloseDataChannel(rtc_handle Channel) = 0;

    // Every send builds one message, tag first, and returns true when the library accepted it;
    // false on any failure (nothing is thrown).
    // '0' + the text in UTF-8, on the main channel.
    virtual bool SendDataToPeer(const QString& Text) = 0;
    // '1' + the bytes unchanged (a file chunk), on the given channel.
    virtual bool SendDataToPeer(const QByteArray& Data, rtc_handle Channel) = 0;
    // '2' + the list-type byte + each line in UTF-8 followed by CR LF, on the file-list channel.
    virtual bool SendFileListToPeer(const QStringList& List, QChar ListType) = 0;
    // '7' + the list-type byte + each line in UTF-8 preceded by "#", on the file-list channel.
    virtual bool SendFileListToPeerOO(const QStringList& List, QChar ListType) = 0;
    // '8' + the print chunk, on the main channel.
    virtual bool SendFileToPrinter(const QByteArray& Data) = 0;
    // '3' + the input event, on the desktop-event channel.
    virtual bool SendDesktopEvent(const QByteArray& Data) = 0;
    // '4' + the clipboard bytes, on the main channel.
    virtual bool SendClipboard(const QByteArray& Data) = 0;
    // One piece of a long clipboard text (UTF-16LE bytes): 'C' 0x00, then "E" (Last) or "C" in
    // UTF-16LE, then the bytes, on the main channel. A failure's message is returned in Error.
    virtual bool SednClipboardEX(const QByteArray& Data, bool Last, QString& Error) = 0;
    // '9' + the file-drop bytes, on the main channel.
    virtual bool SendClipboardHDROP(const QByteArray& Data) = 0;
    // '5' + the chat bytes, on the main channel.
    virtual bool SendChatMessage(const QByteArray& Data) = 0;
    // '6' + the cursor-shape bytes, on the main channel.
    virtual bool SendIconToPeer(const QByteArray& Data) = 0;
    // A message its caller built, tag included ('2' or '7'), unchanged on the file-list channel.
    virtual bool SendFileListToPeer(const QByteArray& Message) = 0;

protected:
    IPeer(IWebrtcClient* Client, QString Id, int32_t EndPoint, QString Device, TPeerType PeerType)
        : FClient(Client), FId(std::move(Id)), FEndPoint(EndPoint), FDevice(std::move(Device)) {
        FInfo.update([PeerType](TPeerInfo& info) { info.PeerType = PeerType; });
    }

private:
    IWebrtcClient* const FClient;  // weak: the peer never keeps the client alive
    const QString FId;
    const int32_t FEndPoint;
    const QString FDevice;
    GuardedValue<TPeerInfo> FInfo;
    std::atomic<rtc_handle> FPc{0};
    std::atomic<rtc_handle> FSenderInterface{0};
    std::atomic<rtc_handle> FLocalAudioTrack{0};
    std::atomic<rtc_handle> FLocalVideoTrack{0};
    std::atomic<rtc_handle> FRemoteAudioTrack{0};
    std::atomic<rtc_handle> FRemoteVideoTrack{0};
    TFrameBuffer FRemoteFrame;
};
