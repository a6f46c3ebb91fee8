#pragma once
// One remote peer of the real-time client: its native peer connection with three fixed data
// channels ("DataChannel_", "DataChannelDE_" and "DataChannelFB_" + the peer's id) and any number
// of per-file channels, what is known of the remote side, its tracks and the latest remote frame.
// Made only by the client's AddPeer; the client closes the native connection before it lets the
// peer go (the peer never closes it itself).
//
// The library calls the peer's callback records on its own threads with arg = this peer (the
// renderer record's arg is the peer as an IPeer); those calls reach the client's IWebrtcClient
// slots with the peer as sender. Sends run on the caller's
// thread and call the library directly.

#include "transport/peer_interface.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class TPeer final : public IPeer, public std::enable_shared_from_this<TPeer> {
public:
    // Makes the peer and opens it: its native connection through the client's
    // CreatePeerConnection, the three fixed channels (priorities 3, 3, 0), the local stream
    // through the client's AddStream, then the client's DoStatusChanged(CONNECTING).
    static std::shared_ptr<TPeer> Create(IWebrtcClient* Client, const QString& Id, int32_t EndPoint,
                                         const QString& Device, TPeerType PeerType);
    ~TPeer() override = default;

    // IPeer
    void SetLocalVideoTrack(rtc_handle Track) override;
    SDPCallback* GetSdpObserver() override { return &FSdpObserver; }

    rtc_handle CreateDataChannelOrdered(QString& Label, TZRTCDataChannelPriority Priority) override;
    void CloseDataChannel(rtc_handle Channel) override;
    bool SendDataToPeer(const QString& Text) override;
    bool SendDataToPeer(const QByteArray& Data, rtc_handle Channel) override;
    bool SendFileListToPeer(const QStringList& List, QChar ListType) override;
    bool SendFileListToPeerOO(const QStringList& List, QChar ListType) override;
    bool SendFileToPrinter(const QByteArray& Data) override;
    bool SendDesktopEvent(const QByteArray& Data) override;
    bool SendClipboard(const QByteArray& Data) override;
    bool SednClipboardEX(const QByteArray& Data, bool Last, QString& Error) override;
    bool SendClipboardHDROP(const QByteArray& Data) override;
    bool SendChatMessage(const QByteArray& Data) override;
    bool SendIconToPeer(const QByteArray& Data) override;
    bool SendFileListToPeer(const QByteArray& Message) override;

    // Sends like SendDataToPeer (text), ignores the result and returns the message sent, tag
    // included.
    QString SendDataToPeerC(const QString& Text);

    rtc_handle DataChannel() const { return FDataChannel; }
    rtc_handle DataChannelDE() const { return FDataChannelDE; }
    rtc_handle DataChannelFB() const { return FDataChannelFB; }
    // The latest channel the remote side opened.
    rtc_handle ReceiveChannel() const { return FReceiveChannel; }
    // The per-file channels made by this peer and not yet closed.
    std::vector<rtc_handle> FileTransferDataChannels() const;
    // The renderer record for this peer's remote video (arg = this peer as an IPeer).
    VideoRendererCallback* RemoteRenderer() { return &FRemoteRenderer; }
    // The statistics record of this peer's requests: arg = the client, pc = this peer.
    StatsCallback* StatsObserver() { return &FStatsObserver; }

private:
    TPeer(IWebrtcClient* Client, const QString& Id, int32_t EndPoint, const QString& Device, TPeerType PeerType);
    void Open();
    // Sends Message on Channel with rtc_send_dataByte (AsBytes) or rtc_send_data.
    bool Send(rtc_handle Channel, const QByteArray& Message, bool AsBytes, const char* Operation);
    // Builds a message and sends it; any failure on the way (logged) is a false result.
    template <class Build>
    bool SendBuilt(const char* Operation, rtc_handle Channel, bool AsBytes, Build&& BuildMessage);

    // Library callbacks; arg is the peer.
    static void OnAddStream(void* arg, rtc_handle stream);
    static void OnRemoveStream(void* arg, rtc_handle stream);
    static void OnOpenDataChannel(void* arg, rtc_handle datachannel);
    static void OnIceStateChanged(void* arg, int32_t state);
    static void OnGenerateIceCandidate(void* arg, rtc_handle candidate);
    static void OnCreateSdp(void* arg, rtc_handle description, int32_t failed);
    static void OnSetSdp(void* arg, int32_t result);
    static void OnReceiveMessage(void* arg, const uint8_t* data, int32_t size);
    static std::shared_ptr<TPeer> FromArg(void* arg);

    std::atomic<rtc_handle> FDataChannel{0};
    std::atomic<rtc_handle> FDataChannelDE{0};
    std::atomic<rtc_handle> FDataChannelFB{0};
    std::atomic<rtc_handle> FReceiveChannel{0};
    mutable std::mutex FFileChannelsLock;  // guards FileTransferDataChanel
    std::vector<rtc_handle> FileTransferDataChanel;

    // Records the library keeps the address of: they live, unmoved, as long as the peer.
    PeerConnectionCallback FPcObserver{};
    SDPCallback FSdpObserver{};
    DCCallback FDCObserver{};
    VideoRendererCallback FRemoteRenderer{};
    StatsCallback FStatsObserver{};
};
