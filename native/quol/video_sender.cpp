#include "native/quol/video_sender.h"

#include "native/quol/library_worker.h"
#include "native/quol/quol_log.h"

#include <gst/app/gstappsrc.h>
#include <gst/video/video.h>
#include <gst/webrtc/webrtc.h>

#include <algorithm>
#include <chrono>

namespace quol {
namespace {

// Without any limit from the program: enough for a 1080p desktop in motion.
constexpr int DefaultBitrate = 3000000;
constexpr int LowestBitrate = 50000;

}  // namespace

std::shared_ptr<VideoSender> VideoSender::attach(GstElement* pipeline, GstElement* webrtc) {
    GstElement* filter = gst_element_factory_make("capsfilter", nullptr);
    if (!filter)
        return nullptr;
    GstCaps* caps = VideoCodecs::offerCaps();
    g_object_set(filter, "caps", caps, nullptr);
    gst_caps_unref(caps);
    gst_bin_add(GST_BIN(pipeline), filter);
    GstPad* pad = gst_element_request_pad_simple(webrtc, "sink_%u");
    GstPad* source = gst_element_get_static_pad(filter, "src");
    const bool linked = pad && gst_pad_link(source, pad) == GST_PAD_LINK_OK;
    gst_object_unref(source);
    GObject* transceiver = nullptr;
    if (linked)
        g_object_get(pad, "transceiver", &transceiver, nullptr);
    if (pad)
        gst_object_unref(pad);
    if (!transceiver) {
        logError("[VideoSender.attach] webrtcbin gave no video transceiver");
        gst_element_set_state(filter, GST_STATE_NULL);
        gst_bin_remove(GST_BIN(pipeline), filter);
        return nullptr;
    }
    // This side only sends its screen; the other side's answer may not ask to send back.
    g_object_set(transceiver, "direction", GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_SENDONLY, nullptr);
    gst_element_sync_state_with_parent(filter);
    return std::shared_ptr<VideoSender>(new VideoSender(pipeline, filter, transceiver));
}

VideoSender::VideoSender(GstElement* pipeline, GstElement* filter, GObject* transceiver)
    : FPipeline(pipeline), FRtpFilter(filter), FTransceiver(transceiver) {}

VideoSender::~VideoSender() {
    g_object_unref(FTransceiver);
    if (FKeptFrame)
        gst_sample_unref(FKeptFrame);
    if (FEncoded)
        gst_object_unref(FEncoded);
    if (FLastCaps)
        gst_caps_unref(FLastCaps);
}

void VideoSender::negotiated(const std::string& answer) {
    guint mline = G_MAXUINT;
    g_object_get(FTransceiver, "mlineindex", &mline, nullptr);
    const VideoCodec* codec = nullptr;
    int payload = 0;
    if (mline == G_MAXUINT || !VideoCodecs::firstSupported(answer, static_cast<int>(mline), codec, payload)) {
        logWarning("[VideoSender.negotiated] the answer accepts none of our video codecs: no video is sent");
        return;
    }
    std::unique_lock guard(FLock);
    if (FCodec || FDetached)
        return;
    GstElement* encoder = VideoCodecs::makeEncoder(*codec, payload, computeTarget());
    GstElement* source = gst_element_factory_make("appsrc", nullptr);
    if (!encoder || !source) {
        for (GstElement* element : {encoder, source})
            if (element)
                gst_object_unref(element);
        return;
    }
    // A live source that keeps only the newest frame: a slow encoder skips frames rather than
    // falling behind the screen, and a new frame never waits behind an old one.
    g_object_set(source, "is-live", TRUE, "format", GST_FORMAT_TIME, "do-timestamp", TRUE, "max-buffers",
                 static_cast<guint64>(1), "leaky-type", 2 /* downstream: drop the oldest */, nullptr);
    GstCaps* caps = VideoCodecs::rtpCaps(*codec, payload);
    g_object_set(FRtpFilter, "caps", caps, nullptr);
    gst_caps_unref(caps);
    gst_bin_add_many(GST_BIN(FPipeline), source, encoder, nullptr);
    if (!gst_element_link_many(source, encoder, FRtpFilter, nullptr))
        logError("[VideoSender.negotiated] the encoder of " + std::string(codec->name) + " does not link");
    watchKeyFrameRequests(encoder);
    watchTransport();
    for (GstElement* element : {encoder, source})
        gst_element_sync_state_with_parent(element);
    FSource = source;
    FEncoder = encoder;
    FCodec = codec;
    FEncoderBitrate = computeTarget();
    logInfo("[VideoSender.negotiated] sending " + std::string(codec->name) + " as payload " + std::to_string(payload) +
            " at " + std::to_string(computeTarget()) + " bit/s");
    // A still screen hands on no new frame: the encoder starts from the last one it missed.
    gst_object_ref(source);
    guard.unlock();
    pushLastFrame(source);
    gst_object_unref(source);
}

void VideoSender::setSenderLimits(int minBitrate, int maxBitrate, int maxFramerate) {
    std::lock_guard guard(FLock);
    FSenderMin = std::max(0, minBitrate);
    FSenderMax = std::max(0, maxBitrate);
    FMaxFramerate = std::max(0, maxFramerate);
    applyLimits();
}

void VideoSender::setConnectionLimits(const BitrateLimits& limits) {
    std::lock_guard guard(FLock);
    FConnection = limits;
    applyLimits();
}

int VideoSender::targetBitrate() const {
    std::lock_guard guard(FLock);
    return computeTarget();
}

std::string VideoSender::codecName() const {
    std::lock_guard guard(FLock);
    return FCodec ? FCodec->name : "";
}

int VideoSender::computeTarget() const {
    // No congestion control in between: the encoder runs at the start rate, kept inside the
    // narrowest of the limits given (the sender's own over the connection's).
    int target = FConnection.start > 0 ? FConnection.start : DefaultBitrate;
    const int low = FSenderMin > 0 ? FSenderMin : FConnection.min;
    const int high = FSenderMax > 0 ? FSenderMax : FConnection.max;
    if (low > 0)
        target = std::max(target, low);
    if (high > 0)
        target = std::min(target, high);
    return std::max(target, LowestBitrate);
}

void VideoSender::applyLimits() {
    const int target = computeTarget();
    if (!FEncoder || target == FEncoderBitrate.load())
        return;
    VideoCodecs::setBitrate(FEncoder, target);
    FEncoderBitrate = target;
    FKeyFrameDue = true;
}

bool VideoSender::tooSoon() {
    const auto now = std::chrono::steady_clock::now();
    if (FMaxFramerate > 0) {
        // A little slack, so a source at exactly the maximum rate is not halved by jitter.
        const auto interval = std::chrono::microseconds(1000000 / FMaxFramerate) * 9 / 10;
        if (now - FLastFrame < interval)
            return true;
    }
    FLastFrame = now;
    return false;
}

namespace {

using WeakSender = std::weak_ptr<VideoSender>;

}  // namespace

void VideoSender::watchKeyFrameRequests(GstElement* encoder) {
    GstElement* element = gst_bin_get_by_name(GST_BIN(encoder), "encoder");
    if (!element)
        return;
    GstPad* pad = gst_element_get_static_pad(element, "src");
    // The request passes on to the encoder, which makes the next frame it gets a key frame.
    FEncoded = static_cast<GstPad*>(gst_object_ref(pad));
    countEncodedFrames(pad);
    stampEncoderInput(element);
    gst_pad_add_probe(
        pad, GST_PAD_PROBE_TYPE_EVENT_UPSTREAM,
        [](GstPad*, GstPadProbeInfo* info, gpointer data) {
            GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
            if (!event || !gst_video_event_is_force_key_unit(event))
                return GST_PAD_PROBE_OK;
            const auto sender = static_cast<WeakSender*>(data)->lock();
            if (!sender)
                return GST_PAD_PROBE_OK;
            // A key frame of a desktop is a large frame: how often one is asked for shows.
            logInfo("[VideoSender.keyFrame] a key frame is asked for");
            // Answered by the last frame again, marked as a key frame in the stream ahead of it.
            // Passed on, the request would reach the encoder after that frame (it may be
            // encoding it already) and make a key frame of the next one: on a still screen the
            // next repeat, up to most of a second later. Without a frame to repeat it goes on.
            return sender->repeatSoon(FrameKind::Key) ? GST_PAD_PROBE_DROP : GST_PAD_PROBE_OK;
        },
        new WeakSender(weak_from_this()), [](gpointer data) { delete static_cast<WeakSender*>(data); });
    gst_object_unref(pad);
    gst_object_unref(element);
}

void VideoSender::countEncodedFrames(GstPad* pad) {
    gst_pad_add_probe(
        pad, GST_PAD_PROBE_TYPE_BUFFER,
        [](GstPad*, GstPadProbeInfo* info, gpointer data) {
            GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
            if (auto sender = static_cast<WeakSender*>(data)->lock(); sender && buffer) {
                const int frame = ++sender->FFramesEncoded;
                if (frame == 1)
                    sender->firstFrameLeft();
                // No look-ahead: a frame leaves the encoder on the thread that gave it, before the next.
                if (QuolLog::enabled(LogLevel::Debug)) {
                    const std::chrono::steady_clock::time_point took{
                        std::chrono::steady_clock::duration(sender->FEncoderTookAt.load())};
                    logDebug("[VideoSender.encoded] frame " + std::to_string(frame) + " taken at " +
                             monotonicMicroseconds(took) + ", encoded at " +
                             monotonicMicroseconds(std::chrono::steady_clock::now()) +
                             " (microseconds of the monotonic clock)");
                }
                if (!GST_BUFFER_FLAG_IS_SET(buffer, GST_BUFFER_FLAG_DELTA_UNIT)) {
                    sender->FLastKeyFrameBitrate = sender->FEncoderBitrate.load();
                    sender->FLastKeyFrame = frame;
                    // A key frame of a desktop is a large frame: when one goes out shows.
                    logInfo("[VideoSender.keyFrame] key frame made: frame " + std::to_string(frame) + ", " +
                            std::to_string(gst_buffer_get_size(buffer)) + " bytes");
                }
            }
            return GST_PAD_PROBE_OK;
        },
        new WeakSender(weak_from_this()), [](gpointer data) { delete static_cast<WeakSender*>(data); });
}

void VideoSender::stampEncoderInput(GstElement* element) {
    GstPad* pad = gst_element_get_static_pad(element, "sink");
    gst_pad_add_probe(
        pad, GST_PAD_PROBE_TYPE_BUFFER,
        [](GstPad*, GstPadProbeInfo*, gpointer data) {
            if (auto sender = static_cast<WeakSender*>(data)->lock())
                sender->FEncoderTookAt = std::chrono::steady_clock::now().time_since_epoch().count();
            return GST_PAD_PROBE_OK;
        },
        new WeakSender(weak_from_this()), [](gpointer data) { delete static_cast<WeakSender*>(data); });
    gst_object_unref(pad);
}

VideoSender::EncodedFrames VideoSender::encodedFrames() const {
    return EncodedFrames{FFramesEncoded.load(), FLastKeyFrame.load(), FLastKeyFrameBitrate.load()};
}

void VideoSender::watchTransport() {
    GstWebRTCRTPSender* rtpSender = nullptr;
    g_object_get(FTransceiver, "sender", &rtpSender, nullptr);
    if (!rtpSender)
        return;
    GstWebRTCDTLSTransport* transport = nullptr;
    g_object_get(rtpSender, "transport", &transport, nullptr);
    gst_object_unref(rtpSender);
    if (!transport)
        return;
    // Frames pushed before DTLS is up are dropped on the way out, the key frame the encoder
    // started with among them: the receiver can decode nothing before the next key frame, so the
    // last frame goes again as one. (The receiver may still be installing its own keys and drop
    // it: receiverReady() covers that.)
    g_signal_connect_data(
        transport, "notify::state", G_CALLBACK(+[](GObject* object, GParamSpec*, gpointer data) {
            GstWebRTCDTLSTransportState state = GST_WEBRTC_DTLS_TRANSPORT_STATE_NEW;
            g_object_get(object, "state", &state, nullptr);
            if (state == GST_WEBRTC_DTLS_TRANSPORT_STATE_CONNECTED)
                if (auto sender = static_cast<WeakSender*>(data)->lock())
                    sender->repeatSoon(FrameKind::Key);
        }),
        new WeakSender(weak_from_this()), [](gpointer data, GClosure*) { delete static_cast<WeakSender*>(data); },
        static_cast<GConnectFlags>(0));
    gst_object_unref(transport);
}

bool VideoSender::repeatSoon(FrameKind kind) {
    {
        std::lock_guard guard(FLock);
        if (!FSource || !FKeptFrame || FDetached)
            return false;
    }
    if (oweUntilFirstFrame(kind))
        return true;
    LibraryWorker::instance().post([weak = weak_from_this(), kind] {
        if (const auto sender = weak.lock())
            sender->repeatLastFrame(kind);
    });
    return true;
}

bool VideoSender::oweUntilFirstFrame(FrameKind kind) {
    if (FFramesEncoded.load() > 0)
        return false;
    const int owed = kind == FrameKind::Key ? kOwedKey : kOwedDelta;
    int before = FRepeatOwed.load();
    while (before < owed && !FRepeatOwed.compare_exchange_weak(before, owed)) {
    }
    // The first frame may have left meanwhile, its look at the debt made before this one was
    // written: whoever takes the debt back repeats.
    if (FFramesEncoded.load() == 0)
        return true;
    return FRepeatOwed.exchange(kNothingOwed) == kNothingOwed;
}

void VideoSender::firstFrameLeft() {
    const int owed = FRepeatOwed.exchange(kNothingOwed);
    if (owed != kNothingOwed)
        repeatSoon(owed == kOwedKey ? FrameKind::Key : FrameKind::Delta);
}

void VideoSender::repeatLastFrame(FrameKind kind) {
    GstElement* source;
    {
        std::lock_guard guard(FLock);
        if (!FSource || !FKeptFrame || FDetached)
            return;
        if (kind == FrameKind::Key)
            FKeyFrameDue = true;
        source = static_cast<GstElement*>(gst_object_ref(FSource));
    }
    pushLastFrame(source);
    gst_object_unref(source);
}

void VideoSender::receiverReady() { repeatSoon(FrameKind::Delta); }

void VideoSender::pushLastFrame(GstElement* source) {
    GstPad* keyFrameAt = nullptr;
    {
        std::lock_guard guard(FLock);
        if (FKeyFrameDue && FEncoder && FKeptFrame) {
            FKeyFrameDue = false;
            keyFrameAt = gst_element_get_static_pad(FEncoder, "sink");
        }
    }
    if (keyFrameAt) {
        // In the stream, ahead of the frame pushed below: the encoder makes it a key frame. (A
        // request upstream of the encoder would come back here as a receiver's request.)
        gst_pad_send_event(keyFrameAt, gst_video_event_new_downstream_force_key_unit(GST_CLOCK_TIME_NONE, GST_CLOCK_TIME_NONE,
                                                                                    GST_CLOCK_TIME_NONE, TRUE, 0));
        gst_object_unref(keyFrameAt);
    }
    // One push at a time from taking the frame to the queue: a repeat taken just before a new
    // frame arrived must not land behind it (the queue keeps the newest only, which would then
    // be the older picture).
    std::lock_guard pushing(FPushLock);
    GstBuffer* buffer = nullptr;
    GstCaps* newCaps = nullptr;
    {
        std::lock_guard guard(FLock);
        if (!FKeptFrame)
            return;
        // A buffer of its own (the pixels are shared): the source stamps what it is given.
        buffer = gst_buffer_copy(gst_sample_get_buffer(FKeptFrame));
        GstCaps* caps = gst_sample_get_caps(FKeptFrame);
        if (!FLastCaps || !gst_caps_is_equal(FLastCaps, caps)) {
            gst_caps_replace(&FLastCaps, caps);
            newCaps = gst_caps_ref(caps);
        }
    }
    if (newCaps) {
        gst_app_src_set_caps(GST_APP_SRC(source), newCaps);
        gst_caps_unref(newCaps);
    }
    gst_app_src_push_buffer(GST_APP_SRC(source), buffer);
}

void VideoSender::requestKeyFrame() {
    GstPad* pad;
    {
        std::lock_guard guard(FLock);
        if (!FEncoded || FDetached)
            return;
        pad = static_cast<GstPad*>(gst_object_ref(FEncoded));
    }
    gst_pad_send_event(pad, gst_video_event_new_upstream_force_key_unit(GST_CLOCK_TIME_NONE, TRUE, 0));
    gst_object_unref(pad);
}

void VideoSender::detach() {
    std::lock_guard guard(FLock);
    FDetached = true;
    FSource = nullptr;
}

void VideoSender::pushFrame(GstSample* sample) {
    GstCaps* caps = gst_sample_get_caps(sample);
    if (!caps)
        return;
    // Same pixels, times of this pipeline: the appsrc stamps the copy as it arrives (the duration
    // stays, set by the source from its rate).
    GstBuffer* buffer = gst_buffer_copy(gst_sample_get_buffer(sample));
    GST_BUFFER_PTS(buffer) = GST_CLOCK_TIME_NONE;
    GST_BUFFER_DTS(buffer) = GST_CLOCK_TIME_NONE;
    GstSample* frame = gst_sample_new(buffer, caps, nullptr, nullptr);
    gst_buffer_unref(buffer);
    GstElement* source = nullptr;
    {
        std::lock_guard guard(FLock);
        if (FDetached || (FSource && tooSoon())) {
            gst_sample_unref(frame);
            return;
        }
        // Kept before the encoder exists too: it is the first frame the encoder gets.
        std::swap(FKeptFrame, frame);
        if (FSource)
            source = static_cast<GstElement*>(gst_object_ref(FSource));
    }
    if (frame)
        gst_sample_unref(frame);
    if (!source)
        return;
    pushLastFrame(source);
    gst_object_unref(source);
}

}  // namespace quol
