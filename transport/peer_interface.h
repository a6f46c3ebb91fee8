#pragma once
// One remote peer of the real-time client, as the rest of the program holds it: what is known of
// the remote side, its native peer connection and tracks, the latest remote video frame, and the
// sends over its data channels. Peers are shared (std::shared_ptr<IPeer>); a peer removed from the
// client's registry stays usable while someone holds it, but its connection is then closed and
// every send fails.
//
// Threads: every operation may be called from any thread. Identity fields are read and written
// as snapshots; the frame buffer is written by the library's render thread under the process-wide
// frame lock (frame_callbacks.h), which a reader of GetFrame must hold while it reads the bytes.

#include "native/quol/rtc.h"
#include "transport/webrtc_types.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

class IWebrtcClient;

// The rule for the JSON form of the file-transfer commands: a "PC" whose full version is above
// 40704005. The one place it is written.
bool PeerTakesJsonCommands(int32_t FullVersion, const QString& Device);

class IPeer {
public:
    virtual ~IPeer() = default;

    // --- Identity and rights of the remote side ------------------------------------------------
    // The remote side's identifier: the registry key and the suffix of the fixed channel labels.
    virtual QString GetIdPeer() const = 0;
    // The endpoint slot (0 to 19) the client gave this peer.
    virtual int32_t GetEndPoint() const = 0;
    virtual TPeerType GetPeerType() const = 0;
    virtual void SetPeerType(TPeerType Value) = 0;
    // pcNEW at creation; written by the desktop control from the status events.
    virtual TPeerConnectionStatus GetConnectionStatus() const = 0;
    virtual void SetConnectionStatus(TPeerConnectionStatus Value) = 0;
    virtual QString GetIpaddress_public() const = 0;
    virtual void SetIpaddress_public(const QString& Value) = 0;
    virtual QString GetIpaddress_lan() const = 0;
    virtual void SetIpaddress_lan(const QString& Value) = 0;
    virtual QString GetComputer_name() const = 0;
    virtual void SetComputer_name(const QString& Value) = 0;
    virtual QString GetComputer_descr() const = 0;
    virtual void SetComputer_descr(const QString& Value) = 0;
    virtual QString GetOrganization_name() const = 0;
    virtual void SetOrganization_name(const QString& Value) = 0;
    virtual QString GetVersionRemote() const = 0;
    virtual void SetVersionRemote(const QString& Value) = 0;
    // The remote device kind: "PC", "MAC", "IOS" or "AND".
    virtual QString GetDevice() const = 0;
    // The remote program version as one number (4.5.4.4 is 40504004); 0 when unknown.
    virtual int32_t GetFullversionRemote() const = 0;
    virtual void SetFullversionRemote(int32_t Value) = 0;
    virtual QString GetGuid() const = 0;
    virtual void SetGuid(const QString& Value) = 0;
    virtual bool GetShareClipboard() const = 0;
    virtual void SetShareClipboard(bool Value) = 0;
    virtual bool GetShareFiles() const = 0;
    virtual void SetShareFiles(bool Value) = 0;
    virtual bool GetOnlyWieving() const = 0;
    virtual void SetOnlyWieving(bool Value) = 0;
    virtual bool GetNeedApprovation() const = 0;
    virtual void SetNeedApprovation(bool Value) = 0;
    virtual bool GetPrivateMode() const = 0;
    virtual void SetPrivateMode(bool Value) = 0;
    virtual bool GetIsSession0() const = 0;
    virtual void SetIsSession0(bool Value) = 0;
    virtual int32_t GetActiveMonitor() const = 0;
    virtual void SetActiveMonitor(int32_t Value) = 0;
    // Clipboard text received so far in pieces.
    virtual QString GetClipboardCache() const = 0;
    virtual void SetClipboardCache(const QString& Value) = 0;
    // True when the remote side speaks the JSON form of the file-transfer commands: a "PC" whose
    // full version is above 40704005.
    virtual bool GetAllowJSONFileTransfer() const = 0;

    // --- Native objects ------------------------------------------------------------------------
    virtual rtc_handle GetPc() const = 0;
    virtual void SetPc(rtc_handle Value) = 0;
    // The RTP sender of the local video track on this connection; 0 when there is none.
    virtual rtc_handle GetSenderInterface() const = 0;
    virtual void SetSenderInterface(rtc_handle Value) = 0;
    virtual rtc_handle GetLocalAudioTrack() const = 0;
    virtual rtc_handle GetLocalVideoTrack() const = 0;
    virtual rtc_handle GetRemoteAudioTrack() const = 0;
    virtual rtc_handle GetRemoteVideoTrack() const = 0;
    virtual void SetLocalAudioTrack(rtc_handle Track) = 0;
    // Stores the track and fetches its RTP sender on this connection (SenderInterface).
    virtual void SetLocalVideoTrack(rtc_handle Track) = 0;
    virtual void SetRemoteAudioTrack(rtc_handle Track) = 0;
    virtual void SetRemoteVideoTrack(rtc_handle Track) = 0;
    // The record through which the library reports this peer's descriptions.
    virtual SDPCallback* GetSdpObserver() = 0;
    // The client this peer belongs to; a weak reference, valid while the client exists.
    virtual IWebrtcClient* GetClient() const = 0;

    // --- Latest remote video frame (read under the frame lock) ---------------------------------
    virtual const uint8_t* GetFrame() const = 0;
    virtual int32_t GetFrameWidth() const = 0;
    virtual int32_t GetFrameHeight() const = 0;
    // Bytes of the frame held (width x bytes per pixel x height).
    virtual int64_t GetFrameLength() const = 0;
    // Makes Buffer (Capacity bytes) the peer's frame buffer; the peer owns and releases it. The
    // frame's size is unknown until the next copy: width, height and length read 0.
    virtual void SetFrame(std::unique_ptr<uint8_t[]> Buffer, int64_t Capacity) = 0;
    // Copies a frame of W x H pixels of Bpp bytes, rows SrcStride bytes apart (0 = packed rows)
    // into the peer's buffer, which grows when the frame is larger and never shrinks. Nothing
    // happens for a null source or a size that is not positive.
    virtual void SetFrame(const uint8_t* Source, int32_t W, int32_t H, int32_t Bpp, int32_t SrcStride) = 0;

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
};
