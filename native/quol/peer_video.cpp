#include "native/quol/peer_video.h"

#include "native/quol/gobject_glue.h"
#include "native/quol/quol_log.h"

#include <gst/app/gstappsink.h>

namespace quol {
namespace {

HandleTable& table() { return HandleTable::instance(); }

GstFlowReturn onRemoteSample(GstAppSink* sink, gpointer data) {
    GstSample* sample = gst_app_sink_pull_sample(sink);
    if (!sample)
        return GST_FLOW_OK;
    shielded("PeerVideo.onRemoteSample", [&] { (*static_cast<std::shared_ptr<FrameRenderers>*>(data))->offer(sample); });
    gst_sample_unref(sample);
    return GST_FLOW_OK;
}

}  // namespace

PeerVideo::PeerVideo(GstElement* pipeline, GstElement* webrtc, Poster poster, std::function<void(Handle)> streamAdded)
    : FPipeline(pipeline), FWebrtc(webrtc), FPoster(std::move(poster)), FStreamAdded(std::move(streamAdded)) {}

PeerVideo::~PeerVideo() { close(); }

bool PeerVideo::addStream(const MediaStream& stream) {
    std::vector<Handle> tracks;
    {
        std::lock_guard guard(stream.lock);
        tracks = stream.tracks;
    }
    bool added = true;
    for (const Handle trackHandle : tracks) {
        const auto track = table().find<VideoTrack>(trackHandle, HandleKind::VideoTrack);
        const auto source = track ? track->source.lock() : nullptr;
        if (!source)
            continue;
        std::lock_guard guard(FLock);
        if (FClosed || FSenders.count(trackHandle))
            continue;
        auto sender = VideoSender::attach(FPipeline, FWebrtc);
        if (!sender) {
            added = false;
            continue;
        }
        sender->setConnectionLimits(FLimits);
        source->addSink(sender);
        FSenders[trackHandle] = sender;
        FUsed = true;
    }
    return added;
}

Handle PeerVideo::senderFor(Handle track) {
    std::lock_guard guard(FLock);
    const auto found = FSenders.find(track);
    if (FClosed || found == FSenders.end())
        return 0;
    const Handle handle = table().add(HandleKind::RtpSender, std::make_shared<RtpSender>(RtpSender{found->second}));
    FOwnHandles.push_back(handle);
    return handle;
}

void PeerVideo::setConnectionLimits(const BitrateLimits& limits) {
    std::lock_guard guard(FLock);
    FLimits = limits;
    for (const auto& [track, sender] : FSenders)
        sender->setConnectionLimits(limits);
}

std::vector<std::shared_ptr<VideoSender>> PeerVideo::openSenders() {
    std::lock_guard guard(FLock);
    std::vector<std::shared_ptr<VideoSender>> senders;
    if (!FClosed)
        for (const auto& [track, sender] : FSenders)
            senders.push_back(sender);
    return senders;
}

void PeerVideo::negotiated(const std::string& answer) {
    for (const auto& sender : openSenders())
        sender->negotiated(answer);
}

void PeerVideo::receiverReady() {
    for (const auto& sender : openSenders())
        sender->receiverReady();
}

void PeerVideo::padAdded(GstPad* pad) {
    if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC)
        return;
    GstCaps* caps = gst_pad_get_current_caps(pad);
    if (!caps)
        caps = gst_pad_query_caps(pad, nullptr);
    const GstStructure* structure = caps && !gst_caps_is_empty(caps) ? gst_caps_get_structure(caps, 0) : nullptr;
    const gchar* media = structure ? gst_structure_get_string(structure, "media") : nullptr;
    const gchar* name = structure ? gst_structure_get_string(structure, "encoding-name") : nullptr;
    const VideoCodec* codec = name ? VideoCodecs::byName(name) : nullptr;
    const std::string described = name ? name : "?";
    if (caps)
        gst_caps_unref(caps);
    if (!media || std::string(media) != "video" || !codec) {
        logWarning("[PeerVideo.padAdded] a received stream we cannot decode (" + described + ") is dropped");
        GstElement* sink = gst_element_factory_make("fakesink", nullptr);
        gst_bin_add(GST_BIN(FPipeline), sink);
        gst_element_sync_state_with_parent(sink);
        GstPad* sinkPad = gst_element_get_static_pad(sink, "sink");
        gst_pad_link(pad, sinkPad);
        gst_object_unref(sinkPad);
        return;
    }
    if (!receive(pad, *codec))
        logError("[PeerVideo.padAdded] the received " + described + " video cannot be decoded");
}

bool PeerVideo::receive(GstPad* pad, const VideoCodec& codec) {
    {
        std::lock_guard guard(FLock);
        if (FClosed)
            return true;
        FUsed = true;
    }
    GstElement* decoder = VideoCodecs::makeDecoder(codec);
    GstElement* sink = gst_element_factory_make("appsink", nullptr);
    if (!decoder || !sink) {
        for (GstElement* element : {decoder, sink})
            if (element)
                gst_object_unref(element);
        return false;
    }
    // Frames are handed on as they are decoded; only the newest waits.
    g_object_set(sink, "sync", FALSE, "max-buffers", 1u, "drop", TRUE, "enable-last-sample", FALSE, nullptr);
    auto renderers = std::make_shared<FrameRenderers>(FPoster);
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = onRemoteSample;
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, new std::shared_ptr<FrameRenderers>(renderers),
                               [](gpointer data) { delete static_cast<std::shared_ptr<FrameRenderers>*>(data); });
    gst_bin_add_many(GST_BIN(FPipeline), decoder, sink, nullptr);
    if (!gst_element_link(decoder, sink))
        return false;
    for (GstElement* element : {sink, decoder})
        gst_element_sync_state_with_parent(element);
    GstPad* sinkPad = gst_element_get_static_pad(decoder, "sink");
    const bool linked = gst_pad_link(pad, sinkPad) == GST_PAD_LINK_OK;
    gst_object_unref(sinkPad);
    if (!linked)
        return false;
    logInfo(std::string("[PeerVideo.receive] receiving ") + codec.name + " video");
    announce(renderers);
    return true;
}

void PeerVideo::announce(const std::shared_ptr<FrameRenderers>& renderers) {
    const Handle track = table().add(HandleKind::VideoTrack, std::make_shared<VideoTrack>(VideoTrack{"ARDAMSv0", {}, renderers}));
    auto stream = std::make_shared<MediaStream>();
    stream->label = "ARDAMS";
    stream->tracks.push_back(track);
    const Handle streamHandle = table().add(HandleKind::MediaStream, stream);
    {
        std::lock_guard guard(FLock);
        FOwnHandles.push_back(track);
        FOwnHandles.push_back(streamHandle);
    }
    FPoster([added = FStreamAdded, streamHandle] {
        if (added)
            added(streamHandle);
    });
}

bool PeerVideo::close() {
    std::map<Handle, std::shared_ptr<VideoSender>> senders;
    std::vector<Handle> handles;
    bool used;
    {
        std::lock_guard guard(FLock);
        FClosed = true;
        senders.swap(FSenders);
        handles.swap(FOwnHandles);
        used = FUsed;
    }
    for (const auto& [track, sender] : senders)
        sender->detach();
    for (const Handle handle : handles)
        for (const HandleKind kind : {HandleKind::RtpSender, HandleKind::VideoTrack, HandleKind::MediaStream})
            table().take<void>(handle, kind);
    return used;
}

}  // namespace quol
