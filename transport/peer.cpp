#include "transport/peer.h"

#include "foundation/program_log.h"
#include "transport/data_channel_dispatcher.h"
#include "transport/data_channel_messages.h"
#include "transport/frame_callbacks.h"
#include "transport/message_identifier.h"
#include "transport/rtc_library_binding.h"
#include "transport/webrtc_client_interface.h"

#include <algorithm>
#include <exception>
#include <limits>

namespace {

// Native ICE connection states (new, checking, connected, completed, failed, disconnected,
// closed, max) as the client reports them.
bool MapIceConnectionState(int32_t Native, TWebrtcState& State) {
    static constexpr TWebrtcState mapped[] = {TWebrtcState::RNEW,      TWebrtcState::CHECKING,
                                              TWebrtcState::CONNECTED, TWebrtcState::COMPLETED,
                                              TWebrtcState::FAILED,    TWebrtcState::DISCONNECTED,
                                              TWebrtcState::CLOSED,    TWebrtcState::MAX};
    if (Native < RTC_ICE_NEW || Native > RTC_ICE_MAX)
        return false;
    State = mapped[Native];
    return true;
}

}  // namespace

TPeer::TPeer(IWebrtcClient* Client, const QString& Id, int32_t EndPoint, const QString& Device, TPeerType PeerType)
    : IPeer(Client, Id, EndPoint, Device, PeerType) {}

std::shared_ptr<TPeer> TPeer::Create(IWebrtcClient* Client, const QString& Id, int32_t EndPoint,
                                     const QString& Device, TPeerType PeerType) {
    std::shared_ptr<TPeer> peer(new TPeer(Client, Id, EndPoint, Device, PeerType));
    peer->Open();
    return peer;
}

void TPeer::Open() {
    FPcObserver = {this, &TPeer::OnAddStream, &TPeer::OnRemoveStream, &TPeer::OnOpenDataChannel,
                   &TPeer::OnIceStateChanged, &TPeer::OnGenerateIceCandidate, nullptr};
    FSdpObserver = {this, &TPeer::OnCreateSdp, &TPeer::OnSetSdp};
    FDCObserver = {this, &TPeer::OnReceiveMessage};
    FRemoteRenderer = {static_cast<IPeer*>(this), &IgnoreFrameSize, &RemoteRenderFrameCallback};

    IWebrtcClient* const client = GetClient();
    SetPc(client->CreatePeerConnection(&FPcObserver));
    const rtc_handle pc = GetPc();
    const QString id = GetIdPeer();

    const RtcEntryPoints& api = RtcApi();
    const auto createFixed = [&](std::atomic<rtc_handle>& channel, const QString& prefix, int32_t priority) {
        if (channel != 0 || api.rtc_create_datachannel == nullptr)
            return;
        channel = api.rtc_create_datachannel(pc, (prefix + id).toUtf8().constData(), &FDCObserver, 1, priority);
    };
    createFixed(FDataChannel, QStringLiteral("DataChannel_"), DPC_kHigh);
    createFixed(FDataChannelDE, QStringLiteral("DataChannelDE_"), DPC_kHigh);
    createFixed(FDataChannelFB, QStringLiteral("DataChannelFB_"), DCP_kVeryLow);

    client->AddStream(pc);
    client->DoStatusChanged(shared_from_this(), TWebrtcState::CONNECTING);
}

bool PeerTakesJsonCommands(int32_t FullVersion, const QString& Device) {
    // The version above which a "PC" speaks the JSON form of the file-transfer commands.
    constexpr int32_t JsonFileTransferVersion = 40704005;
    return FullVersion > JsonFileTransferVersion && Device == QLatin1String("PC");
}

void TPeer::SetLocalVideoTrack(rtc_handle Track) {
    IPeer::SetLocalVideoTrack(Track);
    const RtcEntryPoints& api = RtcApi();
    if (api.rtc_get_sender_for_track != nullptr)
        SetSenderInterface(api.rtc_get_sender_for_track(GetPc(), Track));
}

// --- Data channels -------------------------------------------------------------------------------

rtc_handle TPeer::CreateDataChannelOrdered(QString& Label, TZRTCDataChannelPriority Priority) {
    try {
        Label = GenerateTimestampID(20, DataChannelIdAlphabet);
        const RtcEntryPoints& api = RtcApi();
        if (api.rtc_create_datachannel == nullptr)
            return 0;
        const rtc_handle channel =
            api.rtc_create_datachannel(GetPc(), Label.toUtf8().constData(), &FDCObserver, 1, int32_t(Priority));
        if (channel != 0) {
            std::lock_guard lock(FFileChannelsLock);
            FileTransferDataChanel.push_back(channel);
        }
        return channel;
    } catch (const std::exception& e) {
        GF_WriteLog(QStringLiteral("[TPeer.CreateDataChannelOrdered] EX ") + QString::fromLocal8Bit(e.what()), true);
        return 0;
    }
}

void TPeer::CloseDataChannel(rtc_handle Channel) {
    const RtcEntryPoints& api = RtcApi();
    if (api.rtc_close_datachannel != nullptr)
        api.rtc_close_datachannel(Channel);
    std::lock_guard lock(FFileChannelsLock);
    std::erase(FileTransferDataChanel, Channel);
}

std::vector<rtc_handle> TPeer::FileTransferDataChannels() const {
    std::lock_guard lock(FFileChannelsLock);
    return FileTransferDataChanel;
}

bool TPeer::Send(rtc_handle Channel, const QByteArray& Message, bool AsBytes, const char* Operation) {
    const RtcEntryPoints& api = RtcApi();
    const auto send = AsBytes ? api.rtc_send_dataByte : api.rtc_send_data;
    if (send == nullptr || Channel == 0)
        return false;
    if (Message.size() > std::numeric_limits<int32_t>::max()) {
        GF_WriteLog(QStringLiteral("[TPeer.%1] message too large").arg(QLatin1String(Operation)), false);
        return false;
    }
    return send(Channel, Message.constData(), int32_t(Message.size())) != 0;
}

template <class Build>
bool TPeer::SendBuilt(const char* Operation, rtc_handle Channel, bool AsBytes, Build&& BuildMessage) {
    try {
        return Send(Channel, BuildMessage(), AsBytes, Operation);
    } catch (const std::exception& e) {
        GF_WriteLog(QStringLiteral("[TPeer.%1] EX ").arg(QLatin1String(Operation)) + QString::fromLocal8Bit(e.what()),
                    true);
        return false;
    }
}

bool TPeer::SendDataToPeer(const QString& Text) {
    return SendBuilt("SendDataToPeer", FDataChannel, false, [&] { return TaggedMessage(DataChannelTag::Text, Text.toUtf8()); });
}

bool TPeer::SendDataToPeer(const QByteArray& Data, rtc_handle Channel) {
    return SendBuilt("SendDataToPeer", Channel, true, [&] { return TaggedMessage(DataChannelTag::FileChunk, Data); });
}

bool TPeer::SendFileListToPeer(const QStringList& List, QChar ListType) {
    return SendBuilt("SendFileListToPeer", FDataChannelFB, false, [&] { return FileListMessage(List, ListType); });
}

bool TPeer::SendFileListToPeerOO(const QStringList& List, QChar ListType) {
    return SendBuilt("SendFileListToPeerOO", FDataChannelFB, false, [&] { return FileListMessageOO(List, ListType); });
}

bool TPeer::SendFileListToPeer(const QByteArray& Message) {
    return SendBuilt("SendFileListToPeer", FDataChannelFB, false, [&] { return Message; });
}

bool TPeer::SendFileToPrinter(const QByteArray& Data) {
    return SendBuilt("SendFileToPrinter", FDataChannel, false, [&] { return TaggedMessage(DataChannelTag::PrintChunk, Data); });
}

bool TPeer::SendDesktopEvent(const QByteArray& Data) {
    return SendBuilt("SendDesktopEvent", FDataChannelDE, true, [&] { return TaggedMessage(DataChannelTag::DesktopEvent, Data); });
}

bool TPeer::SendClipboard(const QByteArray& Data) {
    return SendBuilt("SendClipboard", FDataChannel, true, [&] { return TaggedMessage(DataChannelTag::Clipboard, Data); });
}

bool TPeer::SendClipboardHDROP(const QByteArray& Data) {
    return SendBuilt("SendClipboardHDROP", FDataChannel, true, [&] { return TaggedMessage(DataChannelTag::ClipboardHDROP, Data); });
}

bool TPeer::SendChatMessage(const QByteArray& Data) {
    return SendBuilt("SendChatMessage", FDataChannel, true, [&] { return TaggedMessage(DataChannelTag::Chat, Data); });
}

bool TPeer::SendIconToPeer(const QByteArray& Data) {
    return SendBuilt("SendIconToPeer", FDataChannel, true, [&] { return TaggedMessage(DataChannelTag::ScreenIcon, Data); });
}


bool TPeer::SednClipboardEX(const QByteArray& Data, bool Last, QString& Error) {
    Error.clear();
    try {
        return Send(FDataChannel, ClipboardPieceMessage(Data, Last), true, "SednClipboardEX");
    } catch (const std::exception& e) {
        Error = QString::fromLocal8Bit(e.what());
        GF_WriteLog(QStringLiteral("[TPeer.SednClipboardEX] EX ") + Error, true);
        return false;
    }
}

QString TPeer::SendDataToPeerC(const QString& Text) {
    SendDataToPeer(Text);
    return QLatin1Char(DataChannelTag::Text) + Text;
}

// --- Library callbacks ---------------------------------------------------------------------------

std::shared_ptr<TPeer> TPeer::FromArg(void* arg) {
    // A peer that is being freed no longer reports anything.
    return arg != nullptr ? static_cast<TPeer*>(arg)->weak_from_this().lock() : nullptr;
}

void TPeer::OnAddStream(void* arg, rtc_handle stream) {
    if (const auto peer = FromArg(arg))
        peer->GetClient()->DoAddStream(peer, stream);
}

void TPeer::OnRemoveStream(void* arg, rtc_handle /*stream*/) {
    if (const auto peer = FromArg(arg))
        peer->GetClient()->RemovePeer(peer->GetIdPeer(), peer.get());
}

void TPeer::OnOpenDataChannel(void* arg, rtc_handle datachannel) {
    const auto peer = FromArg(arg);
    if (!peer)
        return;
    peer->FReceiveChannel = datachannel;
    const RtcEntryPoints& api = RtcApi();
    if (api.rtc_datachannel_observe != nullptr)
        api.rtc_datachannel_observe(datachannel, &peer->FDCObserver);
}

void TPeer::OnIceStateChanged(void* arg, int32_t state) {
    const auto peer = FromArg(arg);
    TWebrtcState mapped{};
    if (peer && MapIceConnectionState(state, mapped))
        peer->GetClient()->DoStatusChanged(peer, mapped);
}

void TPeer::OnGenerateIceCandidate(void* arg, rtc_handle candidate) {
    if (const auto peer = FromArg(arg))
        peer->GetClient()->DoIceCandidate(peer, candidate);
}

void TPeer::OnCreateSdp(void* arg, rtc_handle description, int32_t failed) {
    const auto peer = FromArg(arg);
    if (!peer || failed != 0)
        return;  // a failed creation sets nothing and reaches no one
    const RtcEntryPoints& api = RtcApi();
    if (api.rtc_set_sdp != nullptr)
        api.rtc_set_sdp(peer->GetPc(), description, 1, &peer->FSdpObserver);
    peer->GetClient()->DoCreateSuccess(peer, description);
}

void TPeer::OnSetSdp(void* /*arg*/, int32_t /*result*/) {}

void TPeer::OnReceiveMessage(void* arg, const uint8_t* data, int32_t size) {
    if (const auto peer = FromArg(arg))
        DispatchDataChannelMessage(*peer->GetClient(), peer, data, size);
}
