#include "transport/webrtc_client_vcl.h"

#include "platform/clock.h"
#include "transport/boundary_guard.h"
#include "transport/peer.h"
#include "transport/rtc_library_binding.h"
#include "transport/sdp_codec_utils.h"

#include <algorithm>
#include <exception>
#include <limits>

namespace {

// Clients alive in this process: the library is process-wide, so only the last one unloads it.
std::mutex ClientCountLock;
int ClientCount = 0;

const QString DefaultStreamLabel = QStringLiteral("ARDAMS");

QString FromLibraryText(const char* Text) { return Text != nullptr ? QString::fromUtf8(Text) : QString(); }

QString ExceptionText(const std::exception& e) { return QString::fromLocal8Bit(e.what()); }

std::shared_ptr<TPeer> AsTPeer(const std::shared_ptr<IPeer>& Peer) { return std::dynamic_pointer_cast<TPeer>(Peer); }

}  // namespace

TWebRtcClientVcl::TWebRtcClientVcl() {
    {
        std::lock_guard lock(ClientCountLock);
        ++ClientCount;
    }
    FReadyForConnection = LoadRtcLibrary(FLoadErrorText);
    if (!FReadyForConnection)
        return;
    const RtcEntryPoints& api = RtcApi();
    api.rtc_init();
    api.rtc_set_debug_level(2);
    FAudioModule = api.rtc_create_audio_module();
}

TWebRtcClientVcl::~TWebRtcClientVcl() {
    FClosing = true;
    {
        std::lock_guard lock(FActivationLock);
        // Every connection is closed before its peer goes, and the factory is destroyed, so that
        // no library thread calls into this client or into an unloaded library afterwards.
        CloseAllPeers();
        if (FReadyForConnection)
            Deactivate();
        FActive = false;
    }
    FLocalFrames.WaitForDone();
    {
        std::lock_guard lock(FRenderLock);
        FRenderPeer.reset();
    }
    FPeersList.Clear();

    bool lastClient = false;
    {
        std::lock_guard lock(ClientCountLock);
        lastClient = --ClientCount == 0;
    }
    if (!FReadyForConnection || !lastClient)
        return;
    if (FFactoryLeftAlive) {
        WriteClientLog(QStringLiteral("[Destroy] library kept loaded: a factory was not destroyed "));
        return;
    }
    const RtcEntryPoints& api = RtcApi();
    if (FAudioModule != 0 && api.rtc_destroy_audio_module != nullptr)
        api.rtc_destroy_audio_module(FAudioModule.exchange(0));
    UnloadRtcLibrary();
}

// --- Activation ----------------------------------------------------------------------------------

void TWebRtcClientVcl::SetActive(bool Value) {
    if (!FReadyForConnection)
        return;
    std::lock_guard lock(FActivationLock);
    try {
        CloseAllPeers();
        // A second activation would otherwise leave the first factory and lists behind.
        if (FActive || !Value)
            Deactivate();
        if (Value)
            Activate();
        FActive = Value;
    } catch (const std::exception& e) {
        WriteClientLog(QStringLiteral("[SetActive] EX ") + ExceptionText(e));
    }
}

void TWebRtcClientVcl::Activate() {
    const RtcEntryPoints& api = RtcApi();
    FFactory = api.rtc_create_factory(FAudioModule);
    FIceServersHandle = api.rtc_create_iceservers();
    const TIceServers servers = IceServers();
    for (const TIceServer& server : servers.Items())
        api.rtc_add_iceserver(FIceServersHandle, server.Url.toUtf8().constData(), server.UserName.toUtf8().constData(),
                              server.Password.toUtf8().constData());
    FConstraints = api.rtc_create_constraints();
    const TPeerConnectionConstraints constraints = PeerConnectionConstraints();
    const auto flag = [](bool value) { return value ? "true" : "false"; };
    const rtc_handle mandatory = api.rtc_get_options(FConstraints, 1);
    api.rtc_add_option(mandatory, "OfferToReceiveAudio", flag(constraints.ReceiveAudio));
    api.rtc_add_option(mandatory, "OfferToReceiveVideo", flag(constraints.ReceiveVideo));
    const rtc_handle optional = api.rtc_get_options(FConstraints, 0);
    api.rtc_add_option(optional, "DtlsSrtpKeyAgreement", flag(constraints.DtlsSrtpKeyAgreement));
}

void TWebRtcClientVcl::Deactivate() {
    const RtcEntryPoints& api = RtcApi();
    if (FInStreaming)
        StopStreaming();
    if (const rtc_handle constraints = FConstraints.exchange(0))
        api.rtc_destroy_constraints(constraints);
    if (const rtc_handle iceServers = FIceServersHandle.exchange(0))
        api.rtc_destroy_iceservers(iceServers);
    if (const rtc_handle factory = FFactory.exchange(0)) {
        const bool destroyed = api.rtc_destroy_factory(factory) == 0;
        if (!destroyed)
            FFactoryLeftAlive = true;
        WriteClientLog(destroyed ? QStringLiteral("[SetActive] rtc_destroy_factory destroyed ")
                                 : QStringLiteral("[SetActive] rtc_destroy_factory not destroyed "));
    }
}

void TWebRtcClientVcl::CloseAllPeers() {
    for (const TPeerRef& peer : FPeersList.ToArray()) {
        if (FPeersList.RemoveIfSame(peer->GetIdPeer(), peer.get()))
            ClosePeerConnection(peer, FPeersList.Count() == 0);
    }
}

void TWebRtcClientVcl::ClosePeerConnection(const TPeerRef& Peer, bool LastConnection) {
    const RtcEntryPoints& api = RtcApi();
    if (api.rtc_close != nullptr && Peer->GetPc() != 0)
        api.rtc_close(Peer->GetPc(), LastConnection ? 1 : 0);
    FreeEndPoint(Peer->GetEndPoint());
}

// --- Endpoint slots ------------------------------------------------------------------------------

int32_t TWebRtcClientVcl::FindEndPoint() {
    std::lock_guard lock(FEndPointLock);
    for (size_t slot = 0; slot < FEndPoints.size(); ++slot) {
        if (!FEndPoints[slot])
            return int32_t(slot);
    }
    return int32_t(FEndPoints.size());
}

void TWebRtcClientVcl::TakeEndPoint(int32_t EndPoint) {
    std::lock_guard lock(FEndPointLock);
    if (EndPoint >= 0 && size_t(EndPoint) < FEndPoints.size())
        FEndPoints[size_t(EndPoint)] = true;
}

void TWebRtcClientVcl::FreeEndPoint(int32_t EndPoint) {
    std::lock_guard lock(FEndPointLock);
    if (EndPoint >= 0 && size_t(EndPoint) < FEndPoints.size())
        FEndPoints[size_t(EndPoint)] = false;
}

// --- Peers ---------------------------------------------------------------------------------------

TWebRtcClientVcl::TPeerRef TWebRtcClientVcl::AddPeer(const QString& id, int32_t endpoint, bool isControl,
                                                     const TPeerValues& PeerValues) {
    if (!FReadyForConnection)
        return nullptr;
    std::shared_ptr<TPeer> peer;
    bool registered = false;
    try {
        peer = TPeer::Create(this, id, endpoint, PeerValues.Device, isControl ? TPType_Control : TPType_Host);
        if (peer->GetPc() == 0) {
            WriteClientLog(QStringLiteral("[AddPeer] rtc_create_peerconnection failed "));
            return nullptr;
        }
        peer->UpdateInfo([&](TPeerInfo& info) {
            info.Ipaddress_public = PeerValues.Ipaddress_public;
            info.Ipaddress_lan = PeerValues.Ipaddress_lan;
            info.Computer_name = PeerValues.Computer_name;
            info.Computer_descr = PeerValues.Computer_descr;
            info.Organization_name = PeerValues.Organization_name;
            info.VersionRemote = PeerValues.VersionRemote;
            info.FullversionRemote = PeerValues.FullRemoteVersion;
            info.ShareFiles = PeerValues.ShareFiles;
            info.ShareClipboard = PeerValues.ShareClipboard;
            info.OnlyWieving = PeerValues.AllowOnlyWieving;
            info.NeedApprovation = PeerValues.NeedApprovation;
            info.IsSession0 = PeerValues.isSession0;
            info.Guid = PeerValues.Guid;
            info.PrivateMode = PeerValues.PrivateMode;
        });

        TPeerRef replaced;
        registered = FPeersList.AddOrReplace(peer, replaced);
        if (!registered)
            throw std::runtime_error("the peer could not be registered");
        // The call this one replaces is closed now, so that none of its late reports can reach
        // the program as if it came from the new call.
        if (replaced)
            ClosePeerConnection(replaced, false);

        if (isControl) {
            if (FLocalVideoTrack != 0)
                peer->SetLocalVideoTrack(FLocalVideoTrack);
            if (FAudioCallEnabled && FLocalAudioTrack != 0)
                peer->SetLocalAudioTrack(FLocalAudioTrack);
        }
        TakeEndPoint(endpoint);
        return peer;
    } catch (const std::exception& e) {
        WriteClientLog(QStringLiteral("[AddPeer] EX ") + ExceptionText(e));
        if (peer) {
            if (registered)
                FPeersList.RemoveIfSame(id, peer.get());
            ClosePeerConnection(peer, false);
        }
        return nullptr;
    }
}

bool TWebRtcClientVcl::CloseCall(const QString& id, bool LastConnection) {
    const TPeerRef peer = FPeersList.RemoveById(id);
    if (!peer)
        return false;
    ClosePeerConnection(peer, LastConnection);
    if (const TWebRtcClientEventsPtr events = Events(); events->OnRemoveRemoteStream)
        events->OnRemoveRemoteStream(peer);
    return true;
}

void TWebRtcClientVcl::RemovePeer(const QString& Id, const IPeer* Caller) {
    // Reported by a library thread: nothing may escape to it.
    RunGuarded([this](const QString& line) { WriteClientLog(line); }, "TWebRtcClientVcl.RemovePeer", [&] {
        TPeerRef peer;
        if (Caller == nullptr)
            peer = FPeersList.RemoveById(Id);
        else if (FPeersList.TryGetPeer(Id, peer) && !FPeersList.RemoveIfSame(Id, Caller))
            peer.reset();  // another call holds that identifier now
        if (!peer)
            return;
        ClosePeerConnection(peer, false);
        if (const TWebRtcClientEventsPtr events = Events(); events->OnRemoveRemoteStream)
            events->OnRemoveRemoteStream(peer);
    });
}

bool TWebRtcClientVcl::GetPeer(const QString& peerId, TPeerRef& peer) { return FPeersList.TryGetPeer(peerId, peer); }

bool TWebRtcClientVcl::ContainPeer(const QString& peerId) { return FPeersList.Exists(peerId); }

int32_t TWebRtcClientVcl::CountPeer() { return FPeersList.Count(); }

// --- Descriptions and candidates -----------------------------------------------------------------

QString TWebRtcClientVcl::ReorderForVideoCodec(const QString& Sdp) const {
    switch (VideoCodec()) {
    case TVideoCodec::VP9:
        return ReorderVideoCodecs(Sdp, VP9CodecPreference);
    case TVideoCodec::AV1:
        return ReorderVideoCodecs(Sdp, AV1CodecPreference);
    default:
        return ReorderVideoCodecs(Sdp, H264CodecPreference);
    }
}

void TWebRtcClientVcl::CreateOffer(const QString& peerId) {
    TPeerRef peer;
    if (!FReadyForConnection || !GetPeer(peerId, peer))
        return;
    const TVideoConstraints limits = VideoConstraints();
    RtcApi().rtc_create_offer(peer->GetPc(), peer->GetSdpObserver(), limits.StartBitRate, limits.MinBitRate,
                              limits.MaxBitRate);
}

void TWebRtcClientVcl::CreateAnswer(const QString& peerId, const QString& sdpType, const QString& sdp) {
    TPeerRef peer;
    if (!FReadyForConnection || !GetPeer(peerId, peer))
        return;
    SetAndReorderRemoteSDP(peerId, sdpType, sdp);
    const TVideoConstraints limits = VideoConstraints();
    RtcApi().rtc_create_answer(peer->GetPc(), peer->GetSdpObserver(), limits.StartBitRate, limits.MinBitRate,
                               limits.MaxBitRate);
}

QString TWebRtcClientVcl::SetAndReorderRemoteSDP(const QString& peerId, const QString& sdpType, const QString& sdp) {
    TPeerRef peer;
    if (!FReadyForConnection || !GetPeer(peerId, peer))
        return sdp;
    const QString text = VideoCallEnabled() ? ReorderForVideoCodec(sdp) : sdp;
    const RtcEntryPoints& api = RtcApi();
    const rtc_handle description = api.rtc_create_sdp(sdpType.toUtf8().constData(), text.toUtf8().constData());
    api.rtc_set_sdp(peer->GetPc(), description, 0, peer->GetSdpObserver());
    return text;
}

void TWebRtcClientVcl::AddIceCandidate(const QString& peerId, const QString& aid, const QString& alabel,
                                       const QString& acandidate) {
    TPeerRef peer;
    if (!FReadyForConnection || !GetPeer(peerId, peer))
        return;
    bool isNumber = false;
    const int32_t mlineIndex = alabel.trimmed().toInt(&isNumber);
    if (!isNumber)
        return;
    const RtcEntryPoints& api = RtcApi();
    const rtc_handle candidate =
        api.rtc_create_candidate(aid.toUtf8().constData(), mlineIndex, acandidate.toUtf8().constData());
    api.rtc_add_candidate(peer->GetPc(), candidate);
}

void TWebRtcClientVcl::DoCreateSuccess(const TPeerRef& Peer, rtc_handle Description) {
    if (!Peer || !FReadyForConnection)
        return;
    const RtcEntryPoints& api = RtcApi();
    const int32_t typeSize = api.rtc_get_sdpTypeSize(Description);
    const int32_t textSize = api.rtc_get_sdpSize(Description);
    if (typeSize <= 0 || textSize <= 0) {
        WriteClientLog(QStringLiteral("[DoCreateSuccess] sdp length 0 "));
        return;
    }
    QByteArray type(typeSize + 1, '\0');
    QByteArray text(textSize + 1, '\0');
    if (api.rtc_get_sdp_var(Description, type.data(), int32_t(type.size()), text.data(), int32_t(text.size())) == 0) {
        WriteClientLog(QStringLiteral("[DoCreateSuccess] rtc_get_sdp_var false "));
        return;
    }
    QString sdp = FromLibraryText(text.constData());
    // The other side receives the codec order we prefer; our local description keeps the
    // library's own order.
    if (VideoCallEnabled())
        sdp = ReorderForVideoCodec(sdp);
    if (const TWebRtcClientEventsPtr events = Events(); events->OnSdpCreateSuccess)
        events->OnSdpCreateSuccess(Peer, FromLibraryText(type.constData()), sdp);
}

void TWebRtcClientVcl::DoIceCandidate(const TPeerRef& Peer, rtc_handle Candidate) {
    if (!Peer || !FReadyForConnection)
        return;
    const RtcEntryPoints& api = RtcApi();
    const int32_t midSize = api.rtc_get_CandidateMidSize(Candidate);
    const int32_t textSize = api.rtc_get_CandidateSize(Candidate);
    if (midSize <= 0 || textSize <= 0) {
        WriteClientLog(QStringLiteral("[DoAddIceCandidate] candidate size 0 "));
        return;
    }
    QByteArray mid(midSize + 1, '\0');
    QByteArray text(textSize + 1, '\0');
    int32_t mlineIndex = 0;
    if (api.rtc_get_candidate_var(Candidate, &mlineIndex, mid.data(), int32_t(mid.size()), text.data(),
                                  int32_t(text.size())) == 0) {
        WriteClientLog(QStringLiteral("[DoAddIceCandidate] rtc_get_candidate_var false "));
        return;
    }
    if (const TWebRtcClientEventsPtr events = Events(); events->OnIceCandidate)
        events->OnIceCandidate(Peer, mlineIndex, FromLibraryText(mid.constData()), FromLibraryText(text.constData()));
}

// --- Status and bit rates ------------------------------------------------------------------------

void TWebRtcClientVcl::DoStatusChanged(const TPeerRef& Peer, TWebrtcState State) {
    if (!Peer)
        return;
    // With one peer the connection may use the whole configured band; with more they share it
    // as the library sees fit.
    if (State == TWebrtcState::COMPLETED && FPeersList.Count() == 1)
        ApplyVideoBitrates(Peer, VideoConstraints());
    if (const TWebRtcClientEventsPtr events = Events(); events->OnStatusChanged)
        events->OnStatusChanged(Peer, State);
}

void TWebRtcClientVcl::ApplyVideoBitrates(const TPeerRef& Peer, const TVideoConstraints& Constraints) {
    if (!FReadyForConnection)
        return;
    const RtcEntryPoints& api = RtcApi();
    if (const rtc_handle sender = Peer->GetSenderInterface())
        api.rtc_set_video_bitrate(sender, Constraints.MinBitRate, Constraints.MaxBitRate, Constraints.MaxFramerate);
    api.rtc_setBitrate(Peer->GetPc(), Constraints.StartBitRate, Constraints.MinBitRate, Constraints.MaxBitRate);
}

bool TWebRtcClientVcl::ChangeVideoQuality(const TPeerRef& peer, const TVideoConstraints& VParameter) {
    const rtc_handle source = FVideoSource;
    if (!FReadyForConnection || source == 0 || !peer)
        return false;
    try {
        ApplyVideoBitrates(peer, VParameter);
        RtcApi().rtc_set_fps(source, VParameter.MaxFramerate);
        return true;
    } catch (const std::exception& e) {
        WriteClientLog(QStringLiteral("[ChangeVideoQuality] EX ") + ExceptionText(e));
        return false;
    }
}

// --- Streams -------------------------------------------------------------------------------------

void TWebRtcClientVcl::DoAddStream(const TPeerRef& Peer, rtc_handle Stream) {
    const auto peer = AsTPeer(Peer);
    if (!peer || !FReadyForConnection)
        return;
    const RtcEntryPoints& api = RtcApi();
    {
        std::lock_guard lock(FRenderLock);
        if (FRemoteStream != 0)
            api.rtc_destroy_stream(FRemoteStream);
        // One remote stream is rendered: the latest one.
        FRemoteStream = Stream;
        FRenderPeer = Peer;
    }
    if (const rtc_handle videoTrack = api.rtc_get_videotrack(Stream, 0)) {
        peer->SetRemoteVideoTrack(videoTrack);
        api.rtc_add_renderer(videoTrack, peer->RemoteRenderer());
    }
    if (AudioCallEnabled())
        peer->SetRemoteAudioTrack(api.rtc_get_videotrack(Stream, 1));
    if (const TWebRtcClientEventsPtr events = Events(); events->OnAddRemoteStream)
        events->OnAddRemoteStream(Peer);
}

void TWebRtcClientVcl::AddStream(rtc_handle PeerConnection) {
    if (FReadyForConnection)
        RtcApi().rtc_add_stream(PeerConnection, FLocalStream);
}

rtc_handle TWebRtcClientVcl::CreatePeerConnection(PeerConnectionCallback* Callback) {
    if (!FReadyForConnection)
        return 0;
    return RtcApi().rtc_create_peerconnection(FFactory, FIceServersHandle, Callback);
}

void TWebRtcClientVcl::StartStreaming() {
    if (!FReadyForConnection)
        return;
    const RtcEntryPoints& api = RtcApi();
    if (const rtc_handle previous = FLocalStream.exchange(0))
        api.rtc_destroy_stream(previous);
    FLocalStream = api.rtc_create_stream(FFactory, DefaultStreamLabel.toUtf8().constData());
    FCapturerCount = api.rtc_capturer_count();
    if (FCapturerCount == 0 && FCameraId < 998)
        FVideoCallEnabled = false;

    if (FVideoCallEnabled) {
        const TVideoConstraints limits = VideoConstraints();
        const int32_t width = limits.MaxWidth != 0 ? limits.MaxWidth : 640;
        const int32_t height = limits.MaxHeight != 0 ? limits.MaxHeight : 480;
        const int32_t rate = limits.MaxFramerate != 0 ? limits.MaxFramerate : 30;
        if (const rtc_handle previous = FVideoSource.exchange(0))
            api.rtc_destroy_source(previous);
        const uint8_t forceGdi = FForceCGICapture ? 1 : 0;
        if (FCameraId == 1000)
            FVideoSource = api.rtc_create_virtual_source(width, height, rate, &FCaptureCallback);
        else if (FWindowToExclude == 0)
            FVideoSource = api.rtc_create_source(width, height, rate, FCameraId, nullptr, forceGdi);
        else
            FVideoSource =
                api.rtc_create_source_exclude_form(width, height, rate, FCameraId, nullptr, FWindowToExclude, forceGdi);
        FLocalVideoTrack = api.rtc_create_videotrack(FFactory, FVideoSource, "ARDAMSv0");
        api.rtc_add_videotrack(FLocalStream, FLocalVideoTrack);
    }
    if (FAudioCallEnabled) {
        FLocalAudioTrack = api.rtc_create_audiotrack(FFactory, "ARDAMSa0");
        api.rtc_add_audiotrack(FLocalStream, FLocalAudioTrack);
    }
    FInStreaming = true;
    if (FVideoCallEnabled) {
        api.rtc_add_renderer(FLocalVideoTrack, FLocalFrames.Renderer());
        if (const TWebRtcClientEventsPtr events = Events(); events->OnAddLocalStream)
            events->OnAddLocalStream(this);
    }
}

int32_t TWebRtcClientVcl::StopStreaming() {
    FInStreaming = false;
    if (!FReadyForConnection)
        return 0;
    const RtcEntryPoints& api = RtcApi();
    if (const rtc_handle source = FVideoSource.exchange(0))
        api.rtc_destroy_video_source(source);
    if (const rtc_handle stream = FLocalStream.load(); stream != 0 && api.rtc_destroy_stream(stream) == 0)
        FLocalStream = 0;
    return 0;
}

bool TWebRtcClientVcl::ChangeMonitor(int32_t numMonitor) {
    const rtc_handle source = FVideoSource;
    return FReadyForConnection && source != 0 && RtcApi().rtc_set_monitor(source, numMonitor) == 0;
}

bool TWebRtcClientVcl::ChangeFPS(int32_t fps) {
    const rtc_handle source = FVideoSource;
    return FReadyForConnection && source != 0 && RtcApi().rtc_set_fps(source, fps) == 0;
}

bool TWebRtcClientVcl::ActivateBlackScreen(const QString& MessageToShow, const QString& WindowTitle) {
    const rtc_handle source = FVideoSource;
    if (!FReadyForConnection || source == 0)
        return false;
    RtcApi().rtc_set_activate_BlackScreen(source, reinterpret_cast<const uint16_t*>(MessageToShow.utf16()),
                                          reinterpret_cast<const uint16_t*>(WindowTitle.utf16()));
    return true;
}

bool TWebRtcClientVcl::DeActivateBlackScreen() {
    const rtc_handle source = FVideoSource;
    if (!FReadyForConnection || source == 0)
        return false;
    RtcApi().rtc_set_deactivate_BlackScreen(source);
    return true;
}

bool TWebRtcClientVcl::GetBlackScreenStatus() {
    return FReadyForConnection && RtcApi().rtc_get_blackScreen_status(FVideoSource) != 0;
}

// --- Frames --------------------------------------------------------------------------------------

void TWebRtcClientVcl::RenderFrame(bool Local, bool YuvFrame, int32_t Rotation, const QString& id, int32_t width,
                                   int32_t height) {
    if (const TWebRtcClientEventsPtr events = Events(); events->OnRenderFrame)
        events->OnRenderFrame(this, Local, YuvFrame, Rotation, id, width, height);
}

// --- Statistics and settings ---------------------------------------------------------------------

void TWebRtcClientVcl::GetStats(const QString& peerId) {
    TPeerRef found;
    if (!FReadyForConnection || !GetPeer(peerId, found))
        return;
    const auto peer = AsTPeer(found);
    if (!peer)
        return;
    StatsCallback* record = peer->StatsObserver();
    *record = {this, peer.get(), &TWebRtcClientVcl::OnStatsItem, &TWebRtcClientVcl::OnStatsComplete};
    RtcApi().rtc_get_stats(peer->GetPc(), record);
}

void TWebRtcClientVcl::OnStatsItem(void* arg, void* pc, const char* id, int64_t timestamp, const char* type,
                                   const char* key, const char* value) {
    auto* client = static_cast<TWebRtcClientVcl*>(arg);
    auto* peer = static_cast<TPeer*>(pc);
    const TWebRtcClientEventsPtr events = client ? client->Events() : nullptr;
    if (!events || !events->OnGetStats)
        return;
    const TPeerRef sender = peer != nullptr ? peer->weak_from_this().lock() : nullptr;
    events->OnGetStats(sender, FromLibraryText(id), timestamp, FromLibraryText(type), FromLibraryText(key),
                       FromLibraryText(value));
}

void TWebRtcClientVcl::OnStatsComplete(void* /*arg*/, void* /*pc*/) {}

int64_t TWebRtcClientVcl::GetDCBufferedAmount(rtc_handle DC) {
    if (!FReadyForConnection)
        return -2;
    return int64_t(RtcApi().rtc_get_buffered_amount(DC));
}

int64_t TWebRtcClientVcl::WaitDCBufferedBelow(rtc_handle DC, int64_t Limit, std::chrono::milliseconds MaxWait) {
    if (!FReadyForConnection)
        return -2;
    const auto wait = RtcApi().rtc_wait_buffered_amount;
    if (wait == nullptr) {
        if (GetDCBufferedAmount(DC) >= Limit)
            Clock::sleepFor(std::min<std::chrono::milliseconds>(MaxWait, std::chrono::milliseconds(1)));
        return GetDCBufferedAmount(DC);
    }
    const auto timeout = int32_t(std::clamp<int64_t>(MaxWait.count(), 0, std::numeric_limits<int32_t>::max()));
    return int64_t(wait(DC, uint64_t(std::max<int64_t>(Limit, 0)), timeout));
}

bool TWebRtcClientVcl::GetDcStatistics(rtc_handle DC, int64_t& MaxSendQueueSize, int32_t& MessagesSent,
                                       int32_t& MessagesReceived, int64_t& BytesSent, int64_t& BytesReceived) {
    if (!FReadyForConnection)
        return false;
    uint64_t maxQueue = 0, bytesSent = 0, bytesReceived = 0;
    uint32_t sent = 0, received = 0;
    if (RtcApi().rtc_get_dc_statistics(DC, &maxQueue, &sent, &received, &bytesSent, &bytesReceived) == 0)
        return false;
    MaxSendQueueSize = int64_t(maxQueue);
    MessagesSent = int32_t(sent);
    MessagesReceived = int32_t(received);
    BytesSent = int64_t(bytesSent);
    BytesReceived = int64_t(bytesReceived);
    return true;
}

void TWebRtcClientVcl::SessionNumber(int32_t SessionNumber) {
    if (FReadyForConnection)
        RtcApi().SetSessionNumber(uint32_t(SessionNumber));
}

void TWebRtcClientVcl::SetAudioSource(int32_t index) {
    if (FReadyForConnection)
        RtcApi().rtc_set_audio_source(FAudioModule, index);
}

void TWebRtcClientVcl::SetLogFileName(const QString& Value) {
    FLog.SetFileName(Value);
    if (!Value.isEmpty() && !FLoadErrorText.isEmpty())
        WriteClientLog(QStringLiteral("[Errors] : ") + FLoadErrorText);
}

// --- Received data -------------------------------------------------------------------------------

TWebRtcClientEventsPtr TWebRtcClientVcl::Events() const {
    std::lock_guard lock(FEventsLock);
    return FEvents;
}

void TWebRtcClientVcl::SetEvents(const TWebRtcClientEvents& Events) {
    auto table = std::make_shared<const TWebRtcClientEvents>(Events);
    std::lock_guard lock(FEventsLock);
    FEvents = std::move(table);
}

void TWebRtcClientVcl::EditEvents(const std::function<void(TWebRtcClientEvents&)>& Edit) {
    std::lock_guard edits(FEventsEditLock);
    TWebRtcClientEvents table = *Events();
    Edit(table);
    SetEvents(table);
}

void TWebRtcClientVcl::ForwardShareFiles(bool Flag, const TPeerRef& Peer) {
    if (Peer)
        Peer->UpdateInfo([Flag](TPeerInfo& info) { info.ShareFiles = Flag; });
}
