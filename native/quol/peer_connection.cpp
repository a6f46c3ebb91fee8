#include "native/quol/peer_connection.h"

#include "native/quol/certificate_fingerprint.h"
#include "native/quol/change_signal.h"
#include "native/quol/joined_task_pool.h"
#include "native/quol/keep_alive_monitor.h"
#include "native/quol/library_worker.h"
#include "native/quol/quol_log.h"
#include "native/quol/sctp_reconfig.h"
#include "native/quol/stats_report.h"

#include <agent.h>
#include <gst/sdp/sdp.h>

#include <malloc.h>
#include <netdb.h>
#include <arpa/inet.h>

#include <algorithm>
#include <utility>
#include <thread>

namespace quol {
namespace {

// Each of two of our libraries opens a channel of this label for its keep-alive; the other side
// recognises it and never hands it to the program. (A pre-negotiated channel would do as well,
// but webrtcbin 1.22 refuses any stream id above 0 for one until the association is up.)
constexpr const char* KeepAliveLabel = "zrquol-keepalive";
// Jitter buffer of received video: enough for reordering on a real network, small enough that
// a remote screen follows the mouse. The buffer holds every packet this long, the first one too:
// 200 ms (webrtcbin's own default) delayed the first picture and every change by as much.
constexpr guint ReceiveLatencyMs = 50;
// How long teardown waits for libnice to release TURN allocations.
constexpr auto AgentCloseWait = std::chrono::seconds(2);
// How long a close waits for the other side to answer the resets of the channels (a side busy
// sending answers only once its queue is sent; a standard engine in an interpreted language on a
// busy machine took longer than a quarter second, and one that sees the DTLS close alert before
// a stream's reset never reports that channel closed), then for that alert to leave (its
// encoder's task may lag as long on a busy machine). Each wait ends as soon as its condition
// holds, and runs on the library's worker after the close has returned.
constexpr auto ChannelResetWait = std::chrono::milliseconds(1500);
constexpr auto DtlsCloseWait = std::chrono::milliseconds(1000);

using Clock = std::chrono::steady_clock;

std::int64_t ticks(Clock::time_point time) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
}

// Hands `job` to the peer's dispatch thread only while the peer lives.
template <typename Job>
void postIfAlive(const std::weak_ptr<PeerConnection>& peer, Job job) {
    if (const auto self = peer.lock())
        self->postToDispatch(std::move(job));
}

bool isAddressLiteral(const std::string& host) {
    unsigned char buffer[sizeof(in6_addr)];
    return inet_pton(AF_INET, host.c_str(), buffer) == 1 || inet_pton(AF_INET6, host.c_str(), buffer) == 1;
}

// libnice takes relay servers by address only.
std::string resolveHost(const std::string& host) {
    if (isAddressLiteral(host))
        return host;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found)
        return "";
    char text[INET6_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr, text, sizeof text);
    freeaddrinfo(found);
    return text;
}

// The transport to a relay server, from its URL ("turns:" is TLS over TCP).
std::string relayProtocol(const std::string& url) {
    if (url.rfind("turns:", 0) == 0)
        return "tls";
    return url.find("transport=tcp") != std::string::npos ? "tcp" : "udp";
}

std::string replaceHost(const std::string& url, const std::string& host, const std::string& address) {
    const auto at = url.rfind(host);
    return at == std::string::npos ? url : url.substr(0, at) + address + url.substr(at + host.size());
}

GstWebRTCPriorityType priorityType(int priority) {
    switch (priority) {
    case 0: return GST_WEBRTC_PRIORITY_TYPE_VERY_LOW;
    case 1: return GST_WEBRTC_PRIORITY_TYPE_LOW;
    case 2: return GST_WEBRTC_PRIORITY_TYPE_MEDIUM;
    default: return GST_WEBRTC_PRIORITY_TYPE_HIGH;
    }
}

std::string errorOf(const GstStructure* reply) {
    if (!reply || !gst_structure_has_field(reply, "error"))
        return "";
    GError* error = nullptr;
    gst_structure_get(reply, "error", G_TYPE_ERROR, &error, nullptr);
    std::string text = error ? error->message : "unknown error";
    g_clear_error(&error);
    return text;
}

struct CreateContext {
    std::weak_ptr<PeerConnection> peer;
    SdpObserver observer;
    bool offer;
};

struct SetContext {
    std::weak_ptr<PeerConnection> peer;
    SdpObserver observer;
    bool local;
    std::string answer;  // the text when an answer is set: it fixes the codecs
};

struct StatsContext {
    std::weak_ptr<PeerConnection> peer;
    StatsObserver observer;
    std::vector<RelayServerFacts> relays;
};

template <typename Action>
void forEachElementMadeBy(GstElement* pipeline, const std::string& factoryName, Action action) {
    GstIterator* elements = gst_bin_iterate_recurse(GST_BIN(pipeline));
    GValue item = G_VALUE_INIT;
    while (gst_iterator_next(elements, &item) == GST_ITERATOR_OK) {
        auto* element = GST_ELEMENT(g_value_get_object(&item));
        GstElementFactory* factory = gst_element_get_factory(element);
        if (factory && gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory)) == factoryName)
            action(element);
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(elements);
}

// Sends a new event of `make` into every sink pad of every element made by the factory.
using EventMaker = GstEvent* (*)();
void sendToEverySinkPad(GstElement* pipeline, const std::string& factoryName, EventMaker make) {
    forEachElementMadeBy(pipeline, factoryName, [&make](GstElement* element) {
        gst_element_foreach_sink_pad(
            element,
            [](GstElement*, GstPad* pad, gpointer data) -> gboolean {
                gst_pad_send_event(pad, (*static_cast<EventMaker*>(data))());
                return TRUE;
            },
            &make);
    });
}

// A data channel send that waits for room in the SCTP association holds the stream lock of its
// pad on the SCTP encoder, and stopping the pipeline waits for that lock: with the peer gone the
// room never comes and the library's worker would hang for good. A flush on the encoder's inputs
// ends those waits; the data still queued is dropped, as the connection closes anyway.
void flushSctpInputs(GstElement* pipeline) { sendToEverySinkPad(pipeline, "sctpenc", gst_event_new_flush_start); }

// Buffer probes on pads, removed with the set. Each probe holds its own share of the state it
// counts into: a push may still be in a probe as it is removed.
template <typename Share>
class BufferProbes {
public:
    BufferProbes() = default;
    ~BufferProbes() {
        for (const auto& [pad, probe] : FProbes) {
            gst_pad_remove_probe(pad, probe);
            gst_object_unref(pad);
        }
    }
    BufferProbes(const BufferProbes&) = delete;
    BufferProbes& operator=(const BufferProbes&) = delete;

    // Takes the caller's reference to `pad`.
    void add(GstPad* pad, GstPadProbeCallback seen, const Share& share) {
        FProbes.push_back({pad, gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, seen, new Share(share), &release)});
    }
    std::size_t size() const { return FProbes.size(); }
    // The share a probe was given, from the data its callback receives.
    static const Share& shareOf(gpointer data) { return *static_cast<const Share*>(data); }

private:
    static void release(gpointer data) { delete static_cast<Share*>(data); }

    std::vector<std::pair<GstPad*, gulong>> FProbes;
};

// The other side's requests to reset its streams (each channel's close), seen arriving decrypted
// at the SCTP decoder, and our responses, seen entering the DTLS encoder. The SCTP encoder queues
// a response and pushes it from a task of its own, and the channel reads closed as soon as the
// response is queued: a DTLS close alert sent then would overtake it, and the other side would
// never see its close answered. A response seen at the DTLS encoder's input is under that
// input's stream lock, so the alert (an event in the same stream) comes after it.
class StreamResetAnswers {
public:
    // Each count raises `changed`.
    StreamResetAnswers(GstElement* pipeline, std::shared_ptr<ChangeSignal> changed) {
        FTally->changed = std::move(changed);
        watch(pipeline, "sctpdec", &StreamResetAnswers::requestsIn);
        watch(pipeline, "dtlsenc", &StreamResetAnswers::responsesOut);
    }

    // Every request that arrived has its response on the way out.
    bool allAnswered() const { return FTally->responses.load() >= FTally->requests.load(); }

private:
    struct Tally {
        std::atomic<unsigned> requests{0};
        std::atomic<unsigned> responses{0};
        std::shared_ptr<ChangeSignal> changed;
    };
    using Shared = std::shared_ptr<Tally>;

    void watch(GstElement* pipeline, const std::string& factoryName, GstPadProbeCallback seen) {
        forEachElementMadeBy(pipeline, factoryName, [&](GstElement* element) {
            GstIterator* pads = gst_element_iterate_sink_pads(element);
            GValue item = G_VALUE_INIT;
            while (gst_iterator_next(pads, &item) == GST_ITERATOR_OK) {
                FProbes.add(GST_PAD(gst_object_ref(g_value_get_object(&item))), seen, FTally);
                g_value_reset(&item);
            }
            g_value_unset(&item);
            gst_iterator_free(pads);
        });
    }
    static SctpReconfigCount counted(GstPadProbeInfo* info) {
        GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
        GstMapInfo map;
        if (!buffer || !gst_buffer_map(buffer, &map, GST_MAP_READ))
            return {};
        const SctpReconfigCount count = countSctpReconfig(map.data, map.size);
        gst_buffer_unmap(buffer, &map);
        return count;
    }
    static GstPadProbeReturn requestsIn(GstPad*, GstPadProbeInfo* info, gpointer data) {
        add(BufferProbes<Shared>::shareOf(data), &Tally::requests, counted(info).outgoingResetRequests);
        return GST_PAD_PROBE_OK;
    }
    static GstPadProbeReturn responsesOut(GstPad*, GstPadProbeInfo* info, gpointer data) {
        add(BufferProbes<Shared>::shareOf(data), &Tally::responses, counted(info).responses);
        return GST_PAD_PROBE_OK;
    }
    static void add(const Shared& tally, std::atomic<unsigned> Tally::*count, unsigned seen) {
        if (seen == 0)
            return;
        ((*tally).*count).fetch_add(seen);
        tally->changed->raise();
    }
    Shared FTally = std::make_shared<Tally>();
    BufferProbes<Shared> FProbes;
};

// The DTLS close alert, seen leaving each DTLS encoder. The encoder only queues the alert (its
// transport state reads closed at once) and pushes it from a task of its own; stopping the
// pipeline before that task ran drops it, and the other side learns of the end only when its
// connectivity checks fail. The alert is the one record of content type 21 (alert) the encoder
// pushes after the close is asked.
class DtlsCloseAlerts {
public:
    explicit DtlsCloseAlerts(GstElement* pipeline) {
        forEachElementMadeBy(pipeline, "dtlsenc", [this](GstElement* encoder) {
            if (GstPad* pad = gst_element_get_static_pad(encoder, "src"))
                FProbes.add(pad, &DtlsCloseAlerts::seen, FLeft);
        });
    }

    // The end of its stream makes each encoder send the alert; true once every alert was handed
    // on within `limit`.
    bool sendAndWait(GstElement* pipeline, std::chrono::milliseconds limit) {
        sendToEverySinkPad(pipeline, "dtlsenc", gst_event_new_eos);
        // The probe runs as the push starts; the rest of the push is the ICE sink sending the
        // record, which stopping the pipeline waits for (it joins the encoder's task).
        return FLeft->changed.waitUntil([this] { return FLeft->seen.load() >= FProbes.size(); }, Clock::now() + limit);
    }

private:
    // The alerts seen so far; each one wakes the wait.
    struct Tally {
        std::atomic<std::size_t> seen{0};
        ChangeSignal changed;
    };
    using Count = std::shared_ptr<Tally>;

    static GstPadProbeReturn seen(GstPad*, GstPadProbeInfo* info, gpointer data) {
        GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
        guint8 type = 0;
        if (buffer && gst_buffer_extract(buffer, 0, &type, 1) == 1 && type == 21) {
            const Count& tally = BufferProbes<Count>::shareOf(data);
            tally->seen.fetch_add(1);
            tally->changed.raise();
        }
        return GST_PAD_PROBE_OK;
    }
    Count FLeft = std::make_shared<Tally>();
    BufferProbes<Count> FProbes;
};

}  // namespace

std::shared_ptr<PeerConnection> PeerConnection::create(std::shared_ptr<RtcFactory> factory,
                                                       const std::vector<IceServer>& servers, PeerObserver observer) {
    std::shared_ptr<PeerConnection> peer(new PeerConnection(std::move(factory), std::move(observer)));
    peer->FFactory->peerOpened();
    if (!peer->build(servers)) {
        peer->FFactory->peerClosed();
        peer->FDispatch->close();
        peer->teardown();
        return nullptr;
    }
    KeepAliveMonitor::instance().add(peer);
    return peer;
}

PeerConnection::PeerConnection(std::shared_ptr<RtcFactory> factory, PeerObserver observer)
    : FFactory(std::move(factory)), FObserver(std::move(observer)),
      FDispatch(std::make_unique<DispatchThread>("zrquol-peer")) {}

PeerConnection::~PeerConnection() {
    if (FPipeline) {
        // Only a peer that was never closed gets here; stop it as well as we can.
        logWarning("[PeerConnection.~PeerConnection] a peer connection was dropped without rtc_close");
        teardown();
    }
}

bool PeerConnection::build(const std::vector<IceServer>& servers) {
    FPipeline = gst_pipeline_new(nullptr);
    FWebrtc = gst_element_factory_make("webrtcbin", nullptr);
    if (!FPipeline || !FWebrtc) {
        logError("[PeerConnection.build] webrtcbin could not be created");
        if (FWebrtc)
            gst_object_unref(FWebrtc);
        FWebrtc = nullptr;
        return false;
    }
    gst_bin_add(GST_BIN(FPipeline), FWebrtc);
    g_object_set(FWebrtc, "bundle-policy", GST_WEBRTC_BUNDLE_POLICY_MAX_BUNDLE, "latency", ReceiveLatencyMs, nullptr);
    configureIceAgent();
    addRelayServers(servers);
    const std::weak_ptr<PeerConnection> self = weak_from_this();
    FVideo = std::make_unique<PeerVideo>(
        FPipeline, FWebrtc, [self](std::function<void()> job) { postIfAlive(self, std::move(job)); },
        FObserver.streamAdded);
    FSignals.add(FWebrtc, connectWeak(FWebrtc, "pad-added", G_CALLBACK(onPadAdded), self));
    FSignals.add(FWebrtc, connectWeak(FWebrtc, "on-ice-candidate", G_CALLBACK(onIceCandidate), self));
    FSignals.add(FWebrtc, connectWeak(FWebrtc, "on-data-channel", G_CALLBACK(onDataChannel), self));
    GstBus* bus = gst_pipeline_get_bus(GST_PIPELINE(FPipeline));
    gst_bus_set_sync_handler(bus, onBusMessage, new std::weak_ptr<PeerConnection>(self),
                             [](gpointer data) { delete static_cast<std::weak_ptr<PeerConnection>*>(data); });
    gst_object_unref(bus);
    // webrtcbin hands out no data channel before its pipeline is READY.
    if (gst_element_set_state(FPipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        logError("[PeerConnection.build] the pipeline does not start");
        return false;
    }
    return true;
}

void PeerConnection::configureIceAgent() {
    g_object_get(FWebrtc, "ice-agent", &FIceAgent, nullptr);
    if (FIceAgent && g_object_class_find_property(G_OBJECT_GET_CLASS(FIceAgent), "agent"))
        g_object_get(FIceAgent, "agent", &FNiceAgent, nullptr);
    if (!FNiceAgent) {
        logWarning("[PeerConnection.configureIceAgent] no libnice agent: UPnP and the address restriction not applied");
        return;
    }
    // UPnP discovery reaches out to the LAN and keeps gathering from ever completing. Binding
    // requests as keep-alives let libnice notice a peer that stopped answering (the closest to
    // consent freshness this webrtcbin allows: its agent is built without that option).
    g_object_set(FNiceAgent, "upnp", FALSE, "stun-pacing-timer", settings().stunPacingMs, "keepalive-conncheck", TRUE,
                 nullptr);
    const std::string& only = settings().onlyAddress;
    if (only.empty())
        return;
    NiceAddress address;
    nice_address_init(&address);
    if (!nice_address_set_from_string(&address, only.c_str()) ||
        !nice_agent_add_local_address(NICE_AGENT(FNiceAgent), &address))
        logError("[PeerConnection.configureIceAgent] local address " + only + " not usable");
}

void PeerConnection::addRelayServers(const std::vector<IceServer>& servers) {
    bool stunSet = false;
    for (const auto& server : servers) {
        WebrtcbinServer translated;
        if (!IceServerList::translate(server, translated)) {
            logWarning("[PeerConnection.addRelayServers] not a relay server URL: " + server.url);
            continue;
        }
        const std::string address = resolveHost(translated.host);
        if (address.empty() || !settings().addressAllowed(address)) {
            logWarning("[PeerConnection.addRelayServers] relay server skipped: " + server.url);
            continue;
        }
        const std::string url = replaceHost(translated.url, translated.host, address);
        if (!translated.isTurn) {
            if (stunSet) {
                logInfo("[PeerConnection.addRelayServers] only the first STUN server is used; skipped " + server.url);
                continue;
            }
            g_object_set(FWebrtc, "stun-server", url.c_str(), nullptr);
            stunSet = true;
            continue;
        }
        gboolean added = FALSE;
        g_signal_emit_by_name(FWebrtc, "add-turn-server", url.c_str(), &added);
        if (!added)
            logWarning("[PeerConnection.addRelayServers] webrtcbin refused the TURN server " + server.url);
        else
            FRelayServers.push_back(RelayServerFacts{address, server.url, relayProtocol(server.url)});
    }
}

void PeerConnection::createDescription(bool offer, SdpObserver observer) {
    auto* context = new CreateContext{weak_from_this(), std::move(observer), offer};
    GstPromise* promise = gst_promise_new_with_change_func(
        [](GstPromise* promise, gpointer data) {
            shielded("PeerConnection.createDescription", [&] {
                auto* context = static_cast<CreateContext*>(data);
                const GstStructure* reply =
                    gst_promise_wait(promise) == GST_PROMISE_RESULT_REPLIED ? gst_promise_get_reply(promise) : nullptr;
                GstWebRTCSessionDescription* description = nullptr;
                if (reply && gst_structure_has_field(reply, context->offer ? "offer" : "answer"))
                    gst_structure_get(reply, context->offer ? "offer" : "answer", GST_TYPE_WEBRTC_SESSION_DESCRIPTION,
                                      &description, nullptr);
                SdpObserver observer = context->observer;
                if (!description) {
                    logWarning(std::string("[PeerConnection.createDescription] webrtcbin made no ") +
                               (context->offer ? "offer: " : "answer: ") + errorOf(reply));
                    postIfAlive(context->peer, [observer] {
                        if (observer.created)
                            observer.created(0, true);
                    });
                    return;
                }
                logDebug(std::string("[PeerConnection.createDescription] ") + (context->offer ? "offer" : "answer") + " made");
                gchar* text = gst_sdp_message_as_text(description->sdp);
                SessionDescription made{context->offer ? "offer" : "answer", SdpRules::prepareLocal(text ? text : ""), false};
                g_free(text);
                gst_webrtc_session_description_free(description);
                postIfAlive(context->peer, [observer, made] {
                    // The handle lives for the call only: the program sets it as local description
                    // and copies its text from inside the callback.
                    const Handle handle =
                        HandleTable::instance().add(HandleKind::SessionDescription, std::make_shared<SessionDescription>(made));
                    if (observer.created)
                        observer.created(handle, false);
                    HandleTable::instance().take<SessionDescription>(handle, HandleKind::SessionDescription);
                });
            });
        },
        context, [](gpointer data) { delete static_cast<CreateContext*>(data); });
    g_signal_emit_by_name(FWebrtc, offer ? "create-offer" : "create-answer", nullptr, promise);
    gst_promise_unref(promise);
}

bool PeerConnection::setDescription(const SessionDescription& description, bool local, SdpObserver observer) {
    auto refuse = [&](const std::string& reason) {
        logWarning(std::string("[PeerConnection.setDescription] ") + (local ? "local" : "remote") +
                   " description refused: " + reason);
        postToDispatch([observer] {
            if (observer.set)
                observer.set(false);
        });
        return false;
    };
    GstWebRTCSDPType type;
    if (description.type == "offer")
        type = GST_WEBRTC_SDP_TYPE_OFFER;
    else if (description.type == "answer")
        type = GST_WEBRTC_SDP_TYPE_ANSWER;
    else
        return refuse("type \"" + description.type + "\" is not offer or answer");
    std::string text = description.text;
    if (local) {
        LocalFacts facts;
        if (!SdpRules::readLocal(text, facts))
            return refuse("not a session description");
        std::lock_guard guard(FLock);
        FLocal = facts;
        FLocalText = text;
        if (type == GST_WEBRTC_SDP_TYPE_OFFER)
            FPendingOffer = text;
    } else {
        std::string pendingOffer;
        {
            std::lock_guard guard(FLock);
            pendingOffer = FPendingOffer;
        }
        RemoteFacts facts;
        const std::string problem =
            SdpRules::checkRemote(description.type, text, pendingOffer, settings().onlyAddress, facts);
        if (!problem.empty())
            return refuse(problem);
        {
            std::lock_guard guard(FLock);
            FRemote = facts;
            FRemoteKnown = true;
            FRemoteText = text;
        }
        if (facts.fromOurLibrary && facts.hasDataChannels)
            createKeepAliveChannel();
    }
    GstSDPMessage* sdp = nullptr;
    if (gst_sdp_message_new_from_text(text.c_str(), &sdp) != GST_SDP_OK || !sdp)
        return refuse("not a session description");
    GstWebRTCSessionDescription* gstDescription = gst_webrtc_session_description_new(type, sdp);
    auto* context = new SetContext{weak_from_this(), std::move(observer), local,
                                   type == GST_WEBRTC_SDP_TYPE_ANSWER ? text : std::string()};
    GstPromise* promise = gst_promise_new_with_change_func(
        [](GstPromise* promise, gpointer data) {
            shielded("PeerConnection.setDescription", [&] {
                auto* context = static_cast<SetContext*>(data);
                const GstStructure* reply =
                    gst_promise_wait(promise) == GST_PROMISE_RESULT_REPLIED ? gst_promise_get_reply(promise) : nullptr;
                const std::string error = errorOf(reply);
                if (!error.empty())
                    logWarning(std::string("[PeerConnection.setDescription] webrtcbin refused the ") +
                               (context->local ? "local" : "remote") + " description: " + error);
                SdpObserver observer = context->observer;
                const bool succeeded = error.empty();
                logDebug(std::string("[PeerConnection.setDescription] ") + (context->local ? "local" : "remote") +
                         (succeeded ? " description set" : " description failed"));
                postIfAlive(context->peer, [observer, succeeded] {
                    if (observer.set)
                        observer.set(succeeded);
                });
                // Transports exist now; asking webrtcbin for them from inside its own reply deadlocks.
                if (succeeded)
                    LibraryWorker::instance().post([peer = context->peer, answer = context->answer] {
                        const auto self = peer.lock();
                        if (!self)
                            return;
                        self->hookTransports();
                        self->watchInbound();
                        if (!answer.empty())
                            self->FVideo->negotiated(answer);
                    });
            });
        },
        context, [](gpointer data) { delete static_cast<SetContext*>(data); });
    g_signal_emit_by_name(FWebrtc, local ? "set-local-description" : "set-remote-description", gstDescription,
                          promise);
    gst_promise_unref(promise);
    gst_webrtc_session_description_free(gstDescription);
    return true;
}

bool PeerConnection::addCandidate(const IceCandidate& candidate) {
    std::string text = candidate.text;
    if (text.rfind("a=", 0) == 0)
        text.erase(0, 2);
    if (text.empty())
        return true;  // end of candidates: nothing to add
    const std::string address = SdpRules::candidateAddress(text);
    if (address.empty()) {
        logWarning("[PeerConnection.addCandidate] not a candidate: " + text);
        return false;
    }
    if (!settings().onlyAddress.empty() && address != settings().onlyAddress) {
        logInfo("[PeerConnection.addCandidate] candidate outside the permitted address skipped: " + text);
        return false;
    }
    if (candidate.mlineIndex < 0) {
        logWarning("[PeerConnection.addCandidate] negative m-line index");
        return false;
    }
    const WebrtcRef webrtc = openWebrtc();
    if (!webrtc)
        return false;
    g_signal_emit_by_name(webrtc.get(), "add-ice-candidate", static_cast<guint>(candidate.mlineIndex), text.c_str());
    return true;
}

PeerConnection::WebrtcRef PeerConnection::openWebrtc() const {
    std::lock_guard guard(FLock);
    if (FClosed || !FWebrtc)
        return nullptr;
    return WebrtcRef(GST_ELEMENT(gst_object_ref(FWebrtc)));
}

std::shared_ptr<DataChannel> PeerConnection::createDataChannel(const std::string& label, MessageObserver observer,
                                                               bool ordered, int priority) {
    const WebrtcRef webrtc = openWebrtc();
    if (!webrtc)
        return nullptr;
    if (priority < 0 || priority > 3)
        logInfo("[PeerConnection.createDataChannel] priority " + std::to_string(priority) + " taken as the nearest of 0-3");
    GstStructure* options = gst_structure_new("options", "ordered", G_TYPE_BOOLEAN, ordered ? TRUE : FALSE, "priority",
                                              GST_TYPE_WEBRTC_PRIORITY_TYPE, priorityType(std::max(0, priority)),
                                              nullptr);
    GstWebRTCDataChannel* gstChannel = nullptr;
    g_signal_emit_by_name(webrtc.get(), "create-data-channel", label.c_str(), options, &gstChannel);
    gst_structure_free(options);
    if (!gstChannel) {
        logWarning("[PeerConnection.createDataChannel] webrtcbin made no channel \"" + label + "\"");
        return nullptr;
    }
    auto channel = DataChannel::wrap(gstChannel, weak_from_this(), DataChannel::Role::Local, std::move(observer));
    g_object_unref(gstChannel);
    {
        std::lock_guard guard(FLock);
        FChannels.push_back(channel);
    }
    channel->checkReady();
    return channel;
}

void PeerConnection::createKeepAliveChannel() {
    {
        std::lock_guard guard(FLock);
        if (FKeepAlive)
            return;
    }
    const WebrtcRef webrtc = openWebrtc();
    if (!webrtc)
        return;
    GstStructure* options = gst_structure_new("options", "ordered", G_TYPE_BOOLEAN, TRUE, nullptr);
    GstWebRTCDataChannel* gstChannel = nullptr;
    g_signal_emit_by_name(webrtc.get(), "create-data-channel", KeepAliveLabel, options, &gstChannel);
    gst_structure_free(options);
    if (!gstChannel) {
        logWarning("[PeerConnection.createKeepAliveChannel] webrtcbin made no keep-alive channel");
        return;
    }
    auto channel = DataChannel::wrap(gstChannel, weak_from_this(), DataChannel::Role::KeepAlive, nullptr);
    g_object_unref(gstChannel);
    {
        std::lock_guard guard(FLock);
        FKeepAlive = channel;
        FChannels.push_back(channel);
    }
    channel->checkReady();
}

void PeerConnection::getStats(StatsObserver observer) {
    const WebrtcRef webrtc = openWebrtc();
    if (!webrtc)
        return;  // as for a request made just before the close: its answer is dropped with the peer
    // The relay servers go with the request: the peer itself is not held on webrtcbin's thread,
    // where its last release would tear webrtcbin down from inside.
    auto* context = new StatsContext{weak_from_this(), std::move(observer), FRelayServers};
    GstPromise* promise = gst_promise_new_with_change_func(
        [](GstPromise* promise, gpointer data) {
            shielded("PeerConnection.getStats", [&] {
                auto* context = static_cast<StatsContext*>(data);
                const GstStructure* reply =
                    gst_promise_wait(promise) == GST_PROMISE_RESULT_REPLIED ? gst_promise_get_reply(promise) : nullptr;
                auto items = StatsReport::items(reply, context->relays);
                StatsObserver observer = context->observer;
                postIfAlive(context->peer, [peer = context->peer, observer, items = std::move(items)]() mutable {
                    // webrtcbin 1.22 reports no transport nor channel for a session of data channels
                    // only: the library adds its own, away from webrtcbin's threads.
                    if (const auto self = peer.lock())
                        self->addOwnStats(items);
                    StatsReport::complete(items);
                    for (const auto& item : items)
                        if (observer.item)
                            observer.item(item);
                    if (observer.complete)
                        observer.complete();
                });
            });
        },
        context, [](gpointer data) { delete static_cast<StatsContext*>(data); });
    g_signal_emit_by_name(webrtc.get(), "get-stats", nullptr, promise);
    gst_promise_unref(promise);
}

void PeerConnection::addOwnStats(std::vector<StatsItem>& items) {
    std::vector<std::shared_ptr<DataChannel>> channels;
    {
        std::lock_guard guard(FLock);
        channels = FChannels;
    }
    const std::int64_t now = g_get_real_time();
    auto add = [&](const std::string& id, const std::string& type, const std::string& key, const std::string& value) {
        items.push_back(StatsItem{id, now, type, key, value});
    };
    for (const auto& channel : channels) {
        if (channel->role() == DataChannel::Role::KeepAlive || channel->role() == DataChannel::Role::PeerKeepAlive)
            continue;
        const std::string id = "data-channel-" + std::to_string(channel->handle());
        const ChannelStatistics statistics = channel->statistics();
        add(id, "data-channel", "label", channel->label());
        add(id, "data-channel", "state", channel->stateName());
        add(id, "data-channel", "messagesSent", std::to_string(statistics.messagesSent));
        add(id, "data-channel", "bytesSent", std::to_string(statistics.bytesSent));
        add(id, "data-channel", "messagesReceived", std::to_string(statistics.messagesReceived));
        add(id, "data-channel", "bytesReceived", std::to_string(statistics.bytesReceived));
    }
    const std::string connection = "peer-connection";
    add(connection, "peer-connection", "dataChannelsOpened", std::to_string(FChannelsOpened.load()));
    add(connection, "peer-connection", "dataChannelsClosed", std::to_string(FChannelsClosed.load()));
    const bool hasPair = std::any_of(items.begin(), items.end(), [](const StatsItem& item) { return item.type == "candidate-pair"; });
    if (hasPair || !FNiceAgent)
        return;
    // The selected pair as libnice knows it; with max-bundle there is one ICE stream.
    for (guint stream = 1; stream <= 8; ++stream) {
        NiceCandidate* local = nullptr;
        NiceCandidate* remote = nullptr;
        if (!nice_agent_get_selected_pair(NICE_AGENT(FNiceAgent), stream, NICE_COMPONENT_TYPE_RTP, &local, &remote))
            continue;
        auto describe = [&](const std::string& id, const char* type, const NiceCandidate* candidate) {
            gchar address[NICE_ADDRESS_STRING_LEN] = {};
            nice_address_to_string(&candidate->addr, address);
            add(id, type, "address", address);
            add(id, type, "ip", address);
            add(id, type, "port", std::to_string(nice_address_get_port(&candidate->addr)));
            add(id, type, "candidateType", nice_candidate_type_to_string(candidate->type));
            add(id, type, "protocol", candidate->transport == NICE_CANDIDATE_TRANSPORT_UDP ? "udp" : "tcp");
            // One of our relay candidates: the relay server it came from, as the program gave it.
            if (candidate->type != NICE_CANDIDATE_TYPE_RELAYED || std::string(type) != "local-candidate")
                return;
            NiceAddress relayAddress;
            nice_address_init(&relayAddress);
            nice_candidate_relay_address(candidate, &relayAddress);
            gchar server[NICE_ADDRESS_STRING_LEN] = {};
            nice_address_to_string(&relayAddress, server);
            for (const auto& relay : FRelayServers)
                if (relay.address == server) {
                    add(id, type, "relayProtocol", relay.protocol);
                    add(id, type, "url", relay.url);
                    break;
                }
        };
        const std::string pair = "candidate-pair-" + std::to_string(stream);
        add(pair, "candidate-pair", "localCandidateId", pair + "-local");
        add(pair, "candidate-pair", "remoteCandidateId", pair + "-remote");
        add(pair, "candidate-pair", "selected", "true");
        describe(pair + "-local", "local-candidate", local);
        describe(pair + "-remote", "remote-candidate", remote);
        break;
    }
}

std::vector<Handle> PeerConnection::close() {
    std::vector<std::shared_ptr<DataChannel>> channels;
    {
        std::lock_guard guard(FLock);
        if (FClosed)
            return {};
        FClosed = true;
        channels = FChannels;
    }
    FDispatch->close();
    if (FVideo)
        FVideo->close();
    FFactory->peerClosed();
    KeepAliveMonitor::instance().remove(this);
    std::vector<Handle> handles;
    for (const auto& channel : channels) {
        channel->detach();
        if (channel->handle() != 0)
            handles.push_back(channel->handle());
    }
    LibraryWorker::instance().post([self = shared_from_this()] { self->teardown(); });
    return handles;
}

void PeerConnection::teardown() {
    FSignals.disconnectAll();
    closeOnWire();
    // Before the pipeline stops: its ICE source elements read the relay server's answers.
    if (FNiceAgent)
        closeIceAgent();
    if (FPipeline) {
        flushSctpInputs(FPipeline);
        std::unique_ptr<SctpBeat> beat;
        {
            std::lock_guard guard(FLock);
            beat = std::move(FSctpBeat);
        }
        beat.reset();  // a beat waiting for room ended with the flush
        gst_element_set_state(FPipeline, GST_STATE_NULL);
    }
    std::vector<std::shared_ptr<DataChannel>> channels;
    std::vector<GObject*> objects;
    {
        std::lock_guard guard(FLock);
        channels.swap(FChannels);
        FKeepAlive.reset();
        for (GObject** object : {&FSctpTransport, &FDtlsTransport, &FIceTransport, &FNiceAgent, &FIceAgent})
            if (*object)
                objects.push_back(std::exchange(*object, nullptr));
    }
    for (const auto& channel : channels)
        channel->detach();
    channels.clear();
    for (GObject* object : objects)
        g_object_unref(object);
    if (FPipeline) {
        GstBus* bus = gst_pipeline_get_bus(GST_PIPELINE(FPipeline));
        gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
        gst_object_unref(bus);
        gst_object_unref(FPipeline);
        FPipeline = nullptr;
        std::lock_guard guard(FLock);
        FWebrtc = nullptr;
    }
    // A GStreamer thread already inside a handler when the signals were disconnected may still
    // post: it finds the dispatch thread, or nothing, never one being destroyed.
    std::unique_ptr<DispatchThread> dispatch;
    {
        std::lock_guard guard(FDispatchLock);
        if (FDispatch && !FDispatch->onThisThread())
            dispatch = std::move(FDispatch);
    }
    dispatch.reset();
    // Encoders, decoders, their threads and every session's GStreamer, DTLS and SCTP state leave
    // megabytes in the allocator's free lists, spread over its per-thread arenas (a data-only
    // session too: 1,000 of them grew the resident size by tens of megabytes that were free, not
    // in use); give them back now rather than keep them per past session.
    malloc_trim(0);
}

void PeerConnection::closeOnWire() {
    // A standard peer sees a channel close only when its stream is reset, and the connection end
    // only when the DTLS close alert arrives; both must leave before the transport goes.
    std::vector<std::shared_ptr<DataChannel>> channels;
    {
        std::lock_guard guard(FLock);
        if (!FPipeline || FVerification != Verification::Passed || !FDtlsTransport)
            return;
        channels = FChannels;
    }
    // The channels' own signals went with close(): a watch of their own and the counts on the wire
    // wake the wait, made before the resets so that nothing is missed.
    const auto changed = std::make_shared<ChangeSignal>();
    const StreamResetAnswers answers(FPipeline, changed);
    SignalConnections watches;
    std::vector<std::shared_ptr<DataChannel>> reset;
    for (const auto& channel : channels) {
        channel->watchWireState(changed, watches);
        if (channel->resetOnWire())
            reset.push_back(channel);
    }
    const auto closed = [&] { return std::all_of(reset.begin(), reset.end(), [](const auto& c) { return c->closedOnWire(); }); };
    const bool answered = changed->waitUntil([&] { return closed() && answers.allAnswered(); }, Clock::now() + ChannelResetWait);
    watches.disconnectAll();
    if (!answered)
        logInfo("[PeerConnection.closeOnWire] the peer did not answer every channel reset in time");
    const bool sent = DtlsCloseAlerts(FPipeline).sendAndWait(FPipeline, DtlsCloseWait);
    logDebug(std::string("[PeerConnection.closeOnWire] ") + std::to_string(reset.size()) + " channel(s) reset, DTLS " +
             (sent ? "close alert sent" : "close alert not sent in time"));
}

void PeerConnection::closeIceAgent() {
    // TURN allocations stay on the server until their lifetime ends unless the agent is closed.
    // libnice does the work on its own thread and reports to the caller's thread-default main
    // context, which this thread runs until the report comes.
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    bool closed = false;
    nice_agent_close_async(
        NICE_AGENT(FNiceAgent), [](GObject*, GAsyncResult*, gpointer data) { *static_cast<bool*>(data) = true; },
        &closed);
    // The iteration sleeps until the report or the limit's own source wakes the context.
    bool timedOut = false;
    GSource* limit = g_timeout_source_new(guint(std::chrono::milliseconds(AgentCloseWait).count()));
    g_source_set_callback(
        limit,
        [](gpointer data) -> gboolean {
            *static_cast<bool*>(data) = true;
            return G_SOURCE_REMOVE;
        },
        &timedOut, nullptr);
    g_source_attach(limit, context);
    while (!closed && !timedOut)
        g_main_context_iteration(context, TRUE);
    g_source_destroy(limit);
    g_source_unref(limit);
    if (!closed)
        logWarning("[PeerConnection.closeIceAgent] the ICE agent did not close in time");
    // A report that comes later must not write to `closed`: drain what is pending, then drop
    // the context with anything still attached to it.
    while (g_main_context_iteration(context, FALSE)) {
    }
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
}

void PeerConnection::hookTransports() {
    {
        std::lock_guard guard(FLock);
        if (FTransportsHooked || FClosed)
            return;
    }
    GObject* sctp = nullptr;
    g_object_get(FWebrtc, "sctp-transport", &sctp, nullptr);
    if (!sctp)
        return;
    GObject* dtls = nullptr;
    g_object_get(sctp, "transport", &dtls, nullptr);
    if (!dtls) {
        g_object_unref(sctp);
        return;
    }
    GObject* ice = nullptr;
    g_object_get(dtls, "transport", &ice, nullptr);
    if (!ice) {
        g_object_unref(dtls);
        g_object_unref(sctp);
        return;
    }
    {
        std::lock_guard guard(FLock);
        FTransportsHooked = true;
        FSctpTransport = sctp;
        FDtlsTransport = dtls;
        FIceTransport = ice;
    }
    const std::weak_ptr<PeerConnection> self = weak_from_this();
    FSignals.add(ice, connectWeak(ice, "notify::state", G_CALLBACK(onIceTransportState), self));
    FSignals.add(ice, connectWeak(ice, "notify::gathering-state", G_CALLBACK(onGatheringState), self));
    FSignals.add(dtls, connectWeak(dtls, "notify::state", G_CALLBACK(onDtlsTransportState), self));
    FSignals.add(sctp, connectWeak(sctp, "notify::state", G_CALLBACK(onSctpTransportState), self));
    // Any may have moved before we listened.
    std::weak_ptr<PeerConnection> weak = self;
    onIceTransportState(ice, nullptr, &weak);
    onGatheringState(ice, nullptr, &weak);
    onDtlsTransportState(dtls, nullptr, &weak);
    onSctpTransportState(sctp, nullptr, &weak);
}

void PeerConnection::onIceTransportState(GObject* transport, GParamSpec*, gpointer data) {
    shielded("PeerConnection.onIceTransportState", [&] {
        const auto self = ownerOf<PeerConnection>(data);
        if (!self)
            return;
        GstWebRTCICEConnectionState state = GST_WEBRTC_ICE_CONNECTION_STATE_NEW;
        g_object_get(transport, "state", &state, nullptr);
        {
            std::lock_guard guard(self->FLock);
            self->FTransportState = static_cast<int>(state);
        }
        self->reportIceState();
    });
}

void PeerConnection::onGatheringState(GObject* transport, GParamSpec*, gpointer data) {
    shielded("PeerConnection.onGatheringState", [&] {
        const auto self = ownerOf<PeerConnection>(data);
        if (!self)
            return;
        GstWebRTCICEGatheringState state = GST_WEBRTC_ICE_GATHERING_STATE_NEW;
        g_object_get(transport, "gathering-state", &state, nullptr);
        {
            std::lock_guard guard(self->FLock);
            if (static_cast<int>(state) == self->FReportedGathering)
                return;
            self->FReportedGathering = static_cast<int>(state);
        }
        self->postToDispatch([observer = self->FObserver, state] {
            if (observer.gatheringChanged)
                observer.gatheringChanged(static_cast<int>(state));
        });
    });
}

void PeerConnection::onDtlsTransportState(GObject* transport, GParamSpec*, gpointer data) {
    shielded("PeerConnection.onDtlsTransportState", [&] {
        const auto self = ownerOf<PeerConnection>(data);
        if (!self)
            return;
        GstWebRTCDTLSTransportState state = GST_WEBRTC_DTLS_TRANSPORT_STATE_NEW;
        g_object_get(transport, "state", &state, nullptr);
        logDebug("[PeerConnection.onDtlsTransportState] DTLS state " + std::to_string(static_cast<int>(state)));
        if (state == GST_WEBRTC_DTLS_TRANSPORT_STATE_CONNECTED)
            self->verifyPeerCertificate();
        else if (state == GST_WEBRTC_DTLS_TRANSPORT_STATE_FAILED)
            self->failTransport("the DTLS handshake failed");
        else if (state == GST_WEBRTC_DTLS_TRANSPORT_STATE_CLOSED)
            self->peerEnded("closed the DTLS connection");
    });
}

void PeerConnection::onSctpTransportState(GObject* transport, GParamSpec*, gpointer data) {
    shielded("PeerConnection.onSctpTransportState", [&] {
        const auto self = ownerOf<PeerConnection>(data);
        if (!self)
            return;
        GstWebRTCSCTPTransportState state = GST_WEBRTC_SCTP_TRANSPORT_STATE_NEW;
        g_object_get(transport, "state", &state, nullptr);
        logDebug("[PeerConnection.onSctpTransportState] SCTP state " + std::to_string(static_cast<int>(state)));
        if (state == GST_WEBRTC_SCTP_TRANSPORT_STATE_CONNECTED && self->FVideo)
            self->FVideo->receiverReady();
        if (state == GST_WEBRTC_SCTP_TRANSPORT_STATE_CLOSED)
            self->peerEnded("ended the SCTP association");
    });
}

void PeerConnection::peerEnded(const std::string& how) {
    std::vector<std::shared_ptr<DataChannel>> channels;
    {
        std::lock_guard guard(FLock);
        // Before the connection was up, or while we close it ourselves, it is no news.
        if (FClosed || FPeerEnded || FVerification != Verification::Passed)
            return;
        FPeerEnded = true;
        channels = FChannels;
    }
    for (const auto& channel : channels)
        channel->peerEnded();
    logInfo("[PeerConnection.peerEnded] the peer " + how);
    reportIceState();
}

void PeerConnection::verifyPeerCertificate() {
    std::string algorithm, expected;
    GObject* transport;
    {
        std::lock_guard guard(FLock);
        if (FVerification != Verification::Pending || !FDtlsTransport)
            return;
        algorithm = FRemote.fingerprintAlgorithm;
        expected = FRemote.fingerprint;
        transport = static_cast<GObject*>(g_object_ref(FDtlsTransport));
    }
    gchar* pem = nullptr;
    g_object_get(transport, "remote-certificate", &pem, nullptr);
    g_object_unref(transport);
    const std::string presented = CertificateFingerprint::ofPem(pem ? pem : "", algorithm);
    g_free(pem);
    if (presented.empty() || !CertificateFingerprint::same(presented, expected)) {
        failTransport("the peer's certificate (" + algorithm + " " + (presented.empty() ? "unreadable" : presented) +
                      ") does not match the fingerprint of the remote description (" + expected + ")");
        return;
    }
    std::vector<std::shared_ptr<DataChannel>> channels;
    {
        std::lock_guard guard(FLock);
        if (FVerification != Verification::Pending)
            return;
        FVerification = Verification::Passed;
        channels = FChannels;
        // Silence counts from here.
        FLastHeard->store(ticks(Clock::now()));
    }
    logInfo("[PeerConnection.verifyPeerCertificate] the peer's certificate matches its description");
    for (const auto& channel : channels)
        if (channel->readyInWebrtcbin())
            openForProgram(channel);
    reportIceState();
}

void PeerConnection::failTransport(const std::string& reason) {
    {
        std::lock_guard guard(FLock);
        if (FVerification == Verification::Failed || FClosed)
            return;
        FVerification = Verification::Failed;
        FFailure = reason;
    }
    logError("[PeerConnection.failTransport] " + reason + "; the connection is closed");
    reportIceState();
    // Stop carrying anything at once; the objects go when the program closes the peer.
    LibraryWorker::instance().post([peer = weak_from_this()] {
        const auto self = peer.lock();
        if (!self)
            return;
        {
            std::lock_guard guard(self->FLock);
            if (self->FClosed)
                return;  // the teardown queued behind us stops it
        }
        // The pipeline is only ever freed by the teardown, which runs on this same thread.
        if (self->FPipeline)
            gst_element_set_state(self->FPipeline, GST_STATE_NULL);
    });
}

void PeerConnection::channelReady(const std::shared_ptr<DataChannel>& channel) {
    {
        std::lock_guard guard(FLock);
        if (FVerification != Verification::Passed || FClosed)
            return;  // verifyPeerCertificate opens it
    }
    openForProgram(channel);
}

void PeerConnection::openForProgram(const std::shared_ptr<DataChannel>& channel) {
    if (!channel->markOpen())
        return;
    logDebug("[PeerConnection.openForProgram] channel \"" + channel->label() + "\" open");
    if (channel->role() == DataChannel::Role::Remote || channel->role() == DataChannel::Role::Local)
        ++FChannelsOpened;
    switch (channel->role()) {
    case DataChannel::Role::Remote:
        postToDispatch([observer = FObserver, handle = channel->handle()] {
            if (observer.dataChannelOpened)
                observer.dataChannelOpened(handle);
        });
        break;
    case DataChannel::Role::KeepAlive: {
        std::lock_guard guard(FLock);
        FKeepAliveRunning = true;
        break;
    }
    case DataChannel::Role::PeerKeepAlive:
    case DataChannel::Role::Local:
        break;
    }
}

void PeerConnection::reportIceState() {
    int state;
    {
        std::lock_guard guard(FLock);
        if (FClosed)
            return;
        if (FVerification == Verification::Failed) {
            state = IceFailed;
        } else if (FPeerEnded) {
            state = IceClosed;
        } else if (FSilence == Silence::Failed) {
            state = IceFailed;
        } else if (FSilence == Silence::Disconnected) {
            state = IceDisconnected;
        } else {
            state = FTransportState;
            // Connected means a transport we can trust: not before the certificate is verified.
            if ((state == IceConnected || state == IceCompleted) && FVerification != Verification::Passed)
                return;
        }
        if (state == FReportedState)
            return;
        FReportedState = state;
    }
    logDebug("[PeerConnection.reportIceState] ICE state " + std::to_string(state));
    postToDispatch([observer = FObserver, state] {
        if (observer.iceStateChanged)
            observer.iceStateChanged(state);
    });
}

void PeerConnection::keepAliveTick(Clock::time_point now) {
    std::shared_ptr<DataChannel> keepAlive;
    bool changed = false;
    Silence silence;
    {
        std::lock_guard guard(FLock);
        if (FClosed || FPeerEnded || !FInboundWatched || FVerification != Verification::Passed)
            return;
        const int beatStream = FRemote.fromOurLibrary ? -1 : openStream();
        // A standard peer with no channel open has nothing to answer: its silence tells nothing.
        if (!FRemote.fromOurLibrary && beatStream < 0)
            FLastHeard->store(ticks(now));
        const auto quiet = now - Clock::time_point(std::chrono::nanoseconds(FLastHeard->load()));
        silence = quiet >= settings().failedAfter         ? Silence::Failed
                  : quiet >= settings().disconnectedAfter ? Silence::Disconnected
                                                          : Silence::None;
        if (FSilence == Silence::Failed)
            silence = Silence::Failed;  // a failed peer stays failed
        changed = silence != FSilence;
        FSilence = silence;
        if (now - FLastPing >= settings().keepAliveInterval) {
            FLastPing = now;
            if (FKeepAliveRunning)
                keepAlive = FKeepAlive;
            if (beatStream >= 0 && FPipeline) {
                if (!FSctpBeat)
                    FSctpBeat = std::make_unique<SctpBeat>(FPipeline);
                FSctpBeat->request(beatStream);
            }
        }
    }
    if (changed) {
        if (silence == Silence::None)
            logInfo("[PeerConnection.keepAliveTick] the peer is heard again");
        else
            logWarning(std::string("[PeerConnection.keepAliveTick] the peer is silent: reported ") +
                       (silence == Silence::Failed ? "failed" : "disconnected"));
        reportIceState();
    }
    if (keepAlive) {
        static const std::uint8_t Beat = 0;
        keepAlive->send(&Beat, 1);
    }
}

int PeerConnection::openStream() const {
    for (const auto& channel : FChannels)
        if (channel->isOpen())
            return channel->streamId();
    return -1;
}

std::string PeerConnection::descriptionText(bool local) const {
    std::lock_guard guard(FLock);
    return local ? FLocalText : FRemoteText;
}

void PeerConnection::postToDispatch(std::function<void()> job) {
    std::lock_guard guard(FDispatchLock);
    if (FDispatch)
        FDispatch->post(std::move(job));
}

bool PeerConnection::splitsMessages() const {
    std::lock_guard guard(FLock);
    return FRemote.fromOurLibrary;
}

std::size_t PeerConnection::wireLimit() const {
    std::lock_guard guard(FLock);
    if (FRemote.maxMessageSize == 0 || FRemote.maxMessageSize > AdvertisedMaxMessageSize)
        return AdvertisedMaxMessageSize;
    return static_cast<std::size_t>(FRemote.maxMessageSize);
}

void PeerConnection::peerHeard() { FLastHeard->store(ticks(Clock::now())); }

void PeerConnection::watchInbound() {
    {
        std::lock_guard guard(FLock);
        if (FInboundWatched || FClosed || !FPipeline)
            return;
    }
    bool watched = false;
    forEachElementMadeBy(FPipeline, "nicesrc", [&](GstElement* source) {
        GstPad* pad = gst_element_get_static_pad(source, "src");
        if (!pad)
            return;
        gst_pad_add_probe(
            pad, static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST),
            [](GstPad*, GstPadProbeInfo*, gpointer data) {
                (*static_cast<std::shared_ptr<std::atomic<std::int64_t>>*>(data))->store(ticks(Clock::now()));
                return GST_PAD_PROBE_OK;
            },
            new std::shared_ptr<std::atomic<std::int64_t>>(FLastHeard),
            [](gpointer data) { delete static_cast<std::shared_ptr<std::atomic<std::int64_t>>*>(data); });
        gst_object_unref(pad);
        watched = true;
    });
    std::lock_guard guard(FLock);
    FInboundWatched = watched;
}

void PeerConnection::channelClosed(const std::shared_ptr<DataChannel>& channel) {
    if ((channel->role() == DataChannel::Role::Remote || channel->role() == DataChannel::Role::Local) &&
        channel->firstCloseHeard())
        ++FChannelsClosed;
    // A channel the program closed gave its handle up already. One the peer closed keeps it in
    // the table until rtc_close, which forgets the handles of the peer's channels.
    const bool handleGone = channel->handle() == 0 ||
                            !HandleTable::instance().find<DataChannel>(channel->handle(), HandleKind::DataChannel);
    if (handleGone) {
        std::lock_guard guard(FLock);
        std::erase(FChannels, channel);
    }
    // Another of our libraries closes its keep-alive channel only when it closes the connection;
    // its stream reset is carried reliably, unlike the single DTLS close alert after it.
    if (channel->role() == DataChannel::Role::PeerKeepAlive)
        peerEnded("closed its channels");
}

void PeerConnection::onIceCandidate(GstElement*, guint mlineIndex, const gchar* candidate, gpointer data) {
    shielded("PeerConnection.onIceCandidate", [&] {
        const auto self = ownerOf<PeerConnection>(data);
        if (!self || !candidate || !*candidate)
            return;
        IceCandidate made;
        made.mlineIndex = static_cast<int>(mlineIndex);
        made.text = candidate;
        if (made.text.rfind("a=", 0) == 0)
            made.text.erase(0, 2);
        const std::string address = SdpRules::candidateAddress(made.text);
        if (!self->settings().addressAllowed(address))
            return;
        {
            std::lock_guard guard(self->FLock);
            if (mlineIndex < self->FLocal.mediaIds.size())
                made.mid = self->FLocal.mediaIds[mlineIndex];
        }
        self->postToDispatch([observer = self->FObserver, made] {
            // The handle lives for the call only: the program copies the candidate inside it.
            const Handle handle = HandleTable::instance().add(HandleKind::IceCandidate, std::make_shared<IceCandidate>(made));
            if (observer.iceCandidate)
                observer.iceCandidate(handle);
            HandleTable::instance().take<IceCandidate>(handle, HandleKind::IceCandidate);
        });
    });
}

void PeerConnection::onDataChannel(GstElement*, GstWebRTCDataChannel* gstChannel, gpointer data) {
    shielded("PeerConnection.onDataChannel", [&] {
        const auto self = ownerOf<PeerConnection>(data);
        if (!self || !gstChannel)
            return;
        bool keepAlive;
        {
            std::lock_guard guard(self->FLock);
            keepAlive = self->FRemote.fromOurLibrary && DataChannel::labelOf(gstChannel) == KeepAliveLabel;
        }
        auto channel = DataChannel::wrap(gstChannel, self, keepAlive ? DataChannel::Role::PeerKeepAlive : DataChannel::Role::Remote,
                                         nullptr);
        if (!channel)
            return;
        const Handle handle = HandleTable::instance().add(HandleKind::DataChannel, channel);
        channel->setHandle(handle);
        {
            std::lock_guard guard(self->FLock);
            if (self->FClosed) {
                HandleTable::instance().take<DataChannel>(handle, HandleKind::DataChannel);
                channel->detach();
                return;
            }
            self->FChannels.push_back(channel);
        }
        channel->checkReady();
    });
}

void PeerConnection::onPadAdded(GstElement*, GstPad* pad, gpointer data) {
    shielded("PeerConnection.onPadAdded", [&] {
        const auto self = ownerOf<PeerConnection>(data);
        if (self && self->FVideo)
            self->FVideo->padAdded(pad);
    });
}

GstBusSyncReply PeerConnection::onBusMessage(GstBus*, GstMessage* message, gpointer data) {
    shielded("PeerConnection.onBusMessage", [&] {
        // Every streaming thread of the peer ends with its pipeline (see joined_task_pool.h).
        UseJoinedTaskPool(message);
        logBusMessage(message);
        // The SCTP encoder's only word that the association ended (an ABORT from the peer, or
        // the association lost): webrtcbin's SCTP transport keeps saying connected.
        if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR && GST_IS_ELEMENT(GST_MESSAGE_SRC(message))) {
            GstElementFactory* factory = gst_element_get_factory(GST_ELEMENT(GST_MESSAGE_SRC(message)));
            if (factory && std::string(gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory))) == "sctpenc")
                if (const auto self = ownerOf<PeerConnection>(data))
                    self->peerEnded("ended the SCTP association");
        }
    });
    // Nobody reads this bus: every message ends here, and a dropped message is ours to release
    // (it holds a reference to the element that posted it).
    gst_message_unref(message);
    return GST_BUS_DROP;
}

void PeerConnection::logBusMessage(GstMessage* message) {
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR || GST_MESSAGE_TYPE(message) == GST_MESSAGE_WARNING) {
        GError* error = nullptr;
        gchar* detail = nullptr;
        const bool isError = GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR;
        if (isError)
            gst_message_parse_error(message, &error, &detail);
        else
            gst_message_parse_warning(message, &error, &detail);
        const std::string text = std::string("[PeerConnection.onBusMessage] ") + GST_OBJECT_NAME(GST_MESSAGE_SRC(message)) +
                                  ": " + (error ? error->message : "") + (detail ? std::string(" (") + detail + ")" : "");
        isError ? logWarning(text) : logDebug(text);
        g_clear_error(&error);
        g_free(detail);
    }
}

}  // namespace quol
