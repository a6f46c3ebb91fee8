#pragma once
// The program's one real-time client: it holds the native library's factory, relay-server list
// and constraint set, the local media stream with its screen video track, the registry of peers
// and the renderers, and raises the events through which everything a peer receives reaches the
// rest of the program.
//
// Calling order of a connection: SetActive(true) (after VideoConstraints, PeerConnectionConstraints,
// VideoCodec and IceServers are set) -> for a controlling peer StartStreaming -> FindEndPoint ->
// AddPeer -> CreateOffer (host side) or CreateAnswer on a received offer -> OnSdpCreateSuccess
// and OnIceCandidate feed the signalling -> SetAndReorderRemoteSDP on the answer and
// AddIceCandidate per received candidate -> OnStatusChanged up to COMPLETED -> data and frames ->
// CloseCall -> after the last peer StopStreaming, and SetActive(false).
//
// Threads: events run on the thread that delivered them (a library thread, a pool task for local
// frames, or the caller's thread); handlers must not assume the main thread. The handler table
// may be replaced at any time (SetEvents, EditEvents). SetActive, AddPeer, streaming and offers run on the main
// thread; GetPeer, ContainPeer, CountPeer, CloseCall and RemovePeer on any thread.
// No operation does anything useful while ReadyForConnection is false (they fail quietly).

#include "foundation/guarded_value.h"
#include "transport/client_log.h"
#include "transport/ice_servers.h"
#include "transport/local_frame_feed.h"
#include "transport/peer_connection_constraints.h"
#include "transport/peers_connected.h"
#include "transport/video_constraints.h"
#include "transport/webrtc_client_interface.h"

#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>

class TPeer;

class TWebRtcClientVcl final : public IWebrtcClient {
public:
    using TPeerRef = std::shared_ptr<IPeer>;

    // The event handlers (see webrtc_client_events.h): one table, replaced as a whole at any time
    // from any thread. A library thread raising an event uses the table it took as it began.
    TWebRtcClientEventsPtr Events() const override;
    void SetEvents(const TWebRtcClientEvents& Events);
    // Changes some handlers: the current table is copied, edited and put in place. Edits from
    // two threads at once are applied one after the other.
    void EditEvents(const std::function<void(TWebRtcClientEvents&)>& Edit);

    // Loads the library (RtcLibraryFolder, else beside the program); on success initialises it and
    // creates its audio module. A failed load leaves ReadyForConnection false and keeps the error
    // text for the log. Main thread.
    TWebRtcClientVcl();
    // Closes every peer's connection, deactivates, waits for pending local-frame tasks, and unloads
    // the library when no other client uses it and no factory of its may still run. Main thread.
    ~TWebRtcClientVcl() override;
    TWebRtcClientVcl(const TWebRtcClientVcl&) = delete;
    TWebRtcClientVcl& operator=(const TWebRtcClientVcl&) = delete;

    // --- Properties ----------------------------------------------------------------------------
    TPeersConnected& PeersList() { return FPeersList; }
    TVideoConstraints VideoConstraints() const { return FVideoConstraints.get(); }
    void SetVideoConstraints(const TVideoConstraints& Value) { FVideoConstraints = Value; }
    TPeerConnectionConstraints PeerConnectionConstraints() const { return FPeerConnectionConstraints.get(); }
    void SetPeerConnectionConstraints(const TPeerConnectionConstraints& Value) { FPeerConnectionConstraints = Value; }
    TIceServers IceServers() const { return FIceServers.get(); }
    void SetIceServers(const TIceServers& Value) { FIceServers = Value; }
    bool Vp8HardwareAcceleration() const { return FVp8HardwareAcceleration; }
    void SetVp8HardwareAcceleration(bool Value) { FVp8HardwareAcceleration = Value; }
    // Picks the codec preference of the descriptions sent.
    TVideoCodec VideoCodec() const { return FVideoCodec; }
    void SetVideoCodec(TVideoCodec Value) { FVideoCodec = Value; }
    TAudioCodec AudioCodec() const { return FAudioCodec; }
    void SetAudioCodec(TAudioCodec Value) { FAudioCodec = Value; }
    int32_t AudioBitrate() const { return FAudioBitrate; }
    void SetAudioBitrate(int32_t Value) { FAudioBitrate = Value; }
    // A screen video track is sent and descriptions are reordered.
    bool VideoCallEnabled() const { return FVideoCallEnabled; }
    void SetVideoCallEnabled(bool Value) { FVideoCallEnabled = Value; }
    bool AudioCallEnabled() const { return FAudioCallEnabled; }
    void SetAudioCallEnabled(bool Value) { FAudioCallEnabled = Value; }
    // Factory, relay list and constraint set exist.
    bool Active() const { return FActive; }
    // Every change first closes and drops every peer. True: makes the factory, the relay list (in
    // IceServers order) and the constraint set; an active client is deactivated first. False:
    // stops streaming and destroys the constraint set, the relay list and the factory.
    void SetActive(bool Value);
    // 1000 = the virtual capture source; below 998 video goes off when the library counts no
    // capture device; any other value is handed to the library.
    int32_t CameraId() const { return FCameraId; }
    void SetCameraId(int32_t Value) { FCameraId = Value; }
    VirtualCaptureCallback* CaptureCallback() { return &FCaptureCallback; }
    bool InStreaming() const { return FInStreaming; }
    rtc_handle LocalVideoTrack() const { return FLocalVideoTrack; }
    rtc_handle LocalAudioTrack() const { return FLocalAudioTrack; }
    // An X11 window left out of the screen capture; 0 = none.
    uint64_t WindowToExclude() const { return FWindowToExclude; }
    void SetWindowToExclude(uint64_t Value) { FWindowToExclude = Value; }
    // Folder and base name of the client log; empty = no log. Setting a name after a failed load
    // writes "[Errors] : " + the load error.
    QString LogFileName() const { return FLog.FileName(); }
    void SetLogFileName(const QString& Value);
    bool ForceCGICapture() const { return FForceCGICapture; }
    void SetForceCGICapture(bool Value) { FForceCGICapture = Value; }
    // The library loaded and bound.
    bool ReadyForConnection() const { return FReadyForConnection; }

    // --- Peers ---------------------------------------------------------------------------------
    // Makes a peer with its connection and channels, registers it (closing a peer registered under
    // the same id), gives a controlling peer the local tracks, and takes its endpoint slot. Null
    // when the connection could not be made or anything failed (logged).
    TPeerRef AddPeer(const QString& id, int32_t endpoint, bool isControl, const TPeerValues& PeerValues);
    // Removes the peer, closes its connection, frees its slot, raises OnRemoveRemoteStream. False
    // when no such peer. Any thread.
    bool CloseCall(const QString& id, bool LastConnection);
    // CloseCall(id, false) with every error ignored. Any thread.
    void RemovePeer(const QString& id) { RemovePeer(id, nullptr); }
    bool GetPeer(const QString& peerId, TPeerRef& peer) override;
    bool ContainPeer(const QString& peerId) override;
    int32_t CountPeer() override;
    // The first free endpoint slot 0 to 19, or 20 when all are taken.
    int32_t FindEndPoint();

    // --- Descriptions and candidates (nothing for an unknown peer) ------------------------------
    void CreateOffer(const QString& peerId);
    void CreateAnswer(const QString& peerId, const QString& sdpType, const QString& sdp);
    // Sets the (codec-reordered) remote description; returns the text as set, or sdp unchanged
    // for an unknown peer.
    QString SetAndReorderRemoteSDP(const QString& peerId, const QString& sdpType, const QString& sdp);
    // alabel is the m-line index as decimal text; errors are swallowed.
    void AddIceCandidate(const QString& peerId, const QString& aid, const QString& alabel, const QString& acandidate);

    // --- Local stream --------------------------------------------------------------------------
    void StartStreaming();
    // Always 0.
    int32_t StopStreaming();
    bool ChangeMonitor(int32_t numMonitor);
    bool ChangeFPS(int32_t fps);
    // Applies VParameter's bit rates to the peer and its frame rate to the source; false without a
    // source, without a peer, or on any error.
    bool ChangeVideoQuality(const TPeerRef& peer, const TVideoConstraints& VParameter);
    bool ActivateBlackScreen(const QString& MessageToShow, const QString& WindowTitle);
    bool DeActivateBlackScreen();
    bool GetBlackScreenStatus();

    // --- Statistics and settings ---------------------------------------------------------------
    // Items arrive through OnGetStats on a library thread.
    void GetStats(const QString& peerId);
    // Bytes queued on a channel; -2 when the library cannot be asked.
    int64_t GetDCBufferedAmount(rtc_handle DC);
    // Waits until fewer than Limit bytes are queued on a channel, the channel is no longer open,
    // or MaxWait has passed; returns the amount then, -2 when the library cannot be asked. Woken
    // by the channel's drain; a library without that wait is asked again after a millisecond.
    int64_t WaitDCBufferedBelow(rtc_handle DC, int64_t Limit, std::chrono::milliseconds MaxWait);
    bool GetDcStatistics(rtc_handle DC, int64_t& MaxSendQueueSize, int32_t& MessagesSent, int32_t& MessagesReceived,
                         int64_t& BytesSent, int64_t& BytesReceived);
    // The session the capture belongs to (X display number + 1).
    void SessionNumber(int32_t SessionNumber);
    // The audio device index (-1 = the default).
    void SetAudioSource(int32_t index);
    // Appends one line to the client log (when a log file name is set).
    void WriteClientLog(const QString& Text) override { FLog.Write(Text); }

    // --- IWebrtcClient -------------------------------------------------------------------------
    void RemovePeer(const QString& Id, const IPeer* Caller) override;
    void DoStatusChanged(const TPeerRef& Peer, TWebrtcState State) override;
    void DoCreateSuccess(const TPeerRef& Peer, rtc_handle Description) override;
    void DoAddStream(const TPeerRef& Peer, rtc_handle Stream) override;
    void AddStream(rtc_handle PeerConnection) override;
    void DoIceCandidate(const TPeerRef& Peer, rtc_handle Candidate) override;
    void ForwardShareFiles(bool Flag, const TPeerRef& Peer) override;
    rtc_handle CreatePeerConnection(PeerConnectionCallback* Callback) override;
    void RenderFrame(bool Local, bool YuvFrame, int32_t Rotation, const QString& id, int32_t width,
                     int32_t height) override;

    // A copy of the latest local frame (empty before the first one).
    TFrameCopy LatestLocalFrame() const { return FLocalFrames.Latest().Copy(); }

private:
    void Activate();
    void Deactivate();
    // Removes every registered peer and closes its connection (the last one as the last
    // connection); no event is raised.
    void CloseAllPeers();
    // Closes a peer that has left the registry and frees its endpoint slot.
    void ClosePeerConnection(const TPeerRef& Peer, bool LastConnection);
    void TakeEndPoint(int32_t EndPoint);
    void FreeEndPoint(int32_t EndPoint);
    void ApplyVideoBitrates(const TPeerRef& Peer, const TVideoConstraints& Constraints);
    QString ReorderForVideoCodec(const QString& Sdp) const;
    static void OnStatsItem(void* arg, void* pc, const char* id, int64_t timestamp, const char* type,
                            const char* key, const char* value);
    static void OnStatsComplete(void* arg, void* pc);

    std::mutex FActivationLock;  // changes of Active only
    std::mutex FEndPointLock;    // guards FEndPoints
    std::array<bool, 20> FEndPoints{};
    GuardedValue<TVideoConstraints> FVideoConstraints;
    GuardedValue<TPeerConnectionConstraints> FPeerConnectionConstraints;
    GuardedValue<TIceServers> FIceServers;
    TPeersConnected FPeersList;

    std::atomic<bool> FVp8HardwareAcceleration{true};
    std::atomic<TVideoCodec> FVideoCodec{TVideoCodec::VP8};
    std::atomic<TAudioCodec> FAudioCodec{TAudioCodec::OPUS};
    std::atomic<int32_t> FAudioBitrate{0};
    std::atomic<bool> FVideoCallEnabled{true};
    std::atomic<bool> FAudioCallEnabled{true};
    std::atomic<bool> FActive{false};
    std::atomic<int32_t> FCameraId{0};
    std::atomic<bool> FInStreaming{false};
    std::atomic<uint64_t> FWindowToExclude{0};
    std::atomic<bool> FForceCGICapture{false};

    std::atomic<rtc_handle> FAudioModule{0};
    std::atomic<rtc_handle> FFactory{0};
    std::atomic<rtc_handle> FIceServersHandle{0};
    std::atomic<rtc_handle> FConstraints{0};
    std::atomic<rtc_handle> FLocalStream{0};
    std::atomic<rtc_handle> FVideoSource{0};
    std::atomic<rtc_handle> FLocalVideoTrack{0};
    std::atomic<rtc_handle> FLocalAudioTrack{0};
    std::atomic<int32_t> FCapturerCount{0};
    // A factory whose destruction the library refused: its threads may still run.
    std::atomic<bool> FFactoryLeftAlive{false};

    mutable std::mutex FEventsLock;  // guards FEvents (the pointer: a table is never changed once set)
    TWebRtcClientEventsPtr FEvents = std::make_shared<const TWebRtcClientEvents>();
    std::mutex FEventsEditLock;      // serialises EditEvents
    std::mutex FRenderLock;  // guards FRemoteStream and FRenderPeer
    rtc_handle FRemoteStream = 0;
    TPeerRef FRenderPeer;
    VirtualCaptureCallback FCaptureCallback{};

    TClientLog FLog;
    QString FLoadErrorText;
    bool FReadyForConnection = false;
    std::atomic<bool> FClosing{false};
    TLocalFrameFeed FLocalFrames{*this};
};
