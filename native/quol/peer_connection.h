#pragma once
// One peer connection: a pipeline holding a webrtcbin, its channels, its dispatch thread, the
// checks on remote descriptions, the verification of the peer's certificate, the keep-alive with
// another of our libraries, and the ICE state as the program sees it.

#include "native/quol/data_channel.h"
#include "native/quol/dispatch_thread.h"
#include "native/quol/gobject_glue.h"
#include "native/quol/peer_video.h"
#include "native/quol/ice_server_list.h"
#include "native/quol/rtc_engine.h"
#include "native/quol/stats_report.h"
#include "native/quol/rtc_factory.h"
#include "native/quol/sdp_rules.h"
#include "native/quol/sctp_beat.h"

#include <gst/gst.h>
#include <gst/webrtc/webrtc.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace quol {

struct SessionDescription {
    std::string type;
    std::string text;
    bool madeByProgram = false;
};

struct IceCandidate {
    std::string mid;
    int mlineIndex = 0;
    std::string text;
    bool madeByProgram = false;
};

class PeerConnection : public IChannelOwner, public std::enable_shared_from_this<PeerConnection> {
public:
    // nullptr when the pipeline cannot be built (logged).
    static std::shared_ptr<PeerConnection> create(std::shared_ptr<RtcFactory> factory,
                                                  const std::vector<IceServer>& servers, PeerObserver observer);
    ~PeerConnection() override;

    void createDescription(bool offer, SdpObserver observer);
    // False when refused before webrtcbin saw it (the observer hears of it as well).
    bool setDescription(const SessionDescription& description, bool local, SdpObserver observer);
    bool addCandidate(const IceCandidate& candidate);
    std::shared_ptr<DataChannel> createDataChannel(const std::string& label, MessageObserver observer, bool ordered,
                                                   int priority);
    void getStats(StatsObserver observer);
    // Adds what webrtcbin leaves out: the channels and, when it names none, the selected pair.
    void addOwnStats(std::vector<StatsItem>& items);
    // No callback after it returns; the pipeline is stopped on the library's thread. Returns the
    // handles of the peer's channels, which the caller forgets.
    std::vector<Handle> close();

    std::string descriptionText(bool local) const;
    // Senders of local video, remote video; null only while the peer is being built.
    PeerVideo* video() const { return FVideo.get(); }
    // Called by the keep-alive monitor on its thread.
    void keepAliveTick(std::chrono::steady_clock::time_point now);
    const QuolSettings& settings() const { return FFactory->settings(); }

    // IChannelOwner
    void postToDispatch(std::function<void()> job) override;
    bool splitsMessages() const override;
    std::size_t wireLimit() const override;
    void channelReady(const std::shared_ptr<DataChannel>& channel) override;
    void peerHeard() override;
    void channelClosed(const std::shared_ptr<DataChannel>& channel) override;

private:
    using WebrtcRef = std::unique_ptr<GstElement, GObjectUnref>;
    // webrtcbin with a reference of the caller's while the connection is open, else nothing: a
    // call from another thread may meet the close, whose teardown lets webrtcbin go.
    WebrtcRef openWebrtc() const;
    enum class Verification { Pending, Passed, Failed };
    enum class Silence { None, Disconnected, Failed };

    PeerConnection(std::shared_ptr<RtcFactory> factory, PeerObserver observer);
    bool build(const std::vector<IceServer>& servers);
    void configureIceAgent();
    void addRelayServers(const std::vector<IceServer>& servers);
    void createKeepAliveChannel();
    void hookTransports();
    // Every packet the ICE agent hands on (the answers to our checks among them) is a sign of life.
    void watchInbound();
    // The SCTP stream of a channel open for the program, where a standard peer takes our beat;
    // -1 when none is. FLock held.
    int openStream() const;
    void verifyPeerCertificate();
    void openForProgram(const std::shared_ptr<DataChannel>& channel);
    void reportIceState();
    void failTransport(const std::string& reason);
    void teardown();
    void closeOnWire();
    void closeIceAgent();
    // The other side ended the connection cleanly: reported as closed, at once and once.
    void peerEnded(const std::string& how);

    static void onIceCandidate(GstElement* webrtc, guint mlineIndex, const gchar* candidate, gpointer data);
    static void onDataChannel(GstElement* webrtc, GstWebRTCDataChannel* channel, gpointer data);
    static void onPadAdded(GstElement* webrtc, GstPad* pad, gpointer data);
    static void onIceTransportState(GObject* transport, GParamSpec* property, gpointer data);
    static void onGatheringState(GObject* transport, GParamSpec* property, gpointer data);
    static void onDtlsTransportState(GObject* transport, GParamSpec* property, gpointer data);
    static void onSctpTransportState(GObject* transport, GParamSpec* property, gpointer data);
    static GstBusSyncReply onBusMessage(GstBus* bus, GstMessage* message, gpointer data);
    static void logBusMessage(GstMessage* message);

    const std::shared_ptr<RtcFactory> FFactory;
    const PeerObserver FObserver;
    std::mutex FDispatchLock;  // guards FDispatch (the pointer) against posts racing the teardown
    std::unique_ptr<DispatchThread> FDispatch;
    GstElement* FPipeline = nullptr;
    GstElement* FWebrtc = nullptr;  // cleared under FLock by the teardown; see openWebrtc
    GObject* FIceAgent = nullptr;     // GstWebRTCICE
    GObject* FNiceAgent = nullptr;    // NiceAgent
    // The relay servers in use, as statistics report them; written while the peer is built,
    // before any other thread sees it.
    std::vector<RelayServerFacts> FRelayServers;
    GObject* FSctpTransport = nullptr;
    GObject* FDtlsTransport = nullptr;
    GObject* FIceTransport = nullptr;
    std::unique_ptr<PeerVideo> FVideo;
    SignalConnections FSignals;       // written on the library's thread or at creation only
    // Channels of the program opened and closed, for the statistics.
    std::atomic<std::uint32_t> FChannelsOpened{0};
    std::atomic<std::uint32_t> FChannelsClosed{0};
    // Steady clock ticks of when the peer was last heard; shared with the inbound watch, which
    // may outlive us on a streaming thread.
    const std::shared_ptr<std::atomic<std::int64_t>> FLastHeard = std::make_shared<std::atomic<std::int64_t>>(0);

    mutable std::mutex FLock;  // guards everything below
    bool FClosed = false;
    bool FTransportsHooked = false;
    std::vector<std::shared_ptr<DataChannel>> FChannels;
    std::shared_ptr<DataChannel> FKeepAlive;
    std::string FPendingOffer;
    std::string FLocalText;
    std::string FRemoteText;
    LocalFacts FLocal;
    RemoteFacts FRemote;
    bool FRemoteKnown = false;
    Verification FVerification = Verification::Pending;
    std::string FFailure;
    int FTransportState = IceNew;
    int FReportedState = -1;
    int FReportedGathering = -1;
    Silence FSilence = Silence::None;
    bool FPeerEnded = false;
    bool FKeepAliveRunning = false;
    bool FInboundWatched = false;
    std::unique_ptr<SctpBeat> FSctpBeat;  // made for a standard peer once it is to be heard
    std::chrono::steady_clock::time_point FLastPing;
};

}  // namespace quol
