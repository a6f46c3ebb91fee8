#include "native/quol/still_frame_shortcut.h"

#include "native/quol/quol_log.h"
#include "native/quol/vp8_skip_frame.h"

#include <gst/video/video.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace quol {
namespace {

// Repeats of one picture that always go through the encoder: the first puts right a frame the
// link lost just before.
constexpr int EncodedRepeats = 2;
// A repeat that came out under this share of a frame's part of the bit rate: the encoder found
// little left to refine (a converged 1080p repeat is a few hundred bytes of a 12 kB share at
// 3 Mbit/s). On a small budget every repeat is a refining step that fills its share, and they
// all keep going through the encoder.
constexpr std::uint64_t RefinedShareDivisor = 4;
constexpr GstClockTime AssumedFrameDuration = GST_SECOND / 30;

using SharedShortcut = std::shared_ptr<struct Shortcut>;

// What the probes on the bin's sink pad and on the encoder's source pad know. Their calls come
// from the streaming thread (frames, caps, the encoder's output) and from whoever sends a
// key-frame event.
struct Shortcut {
    Shortcut(GstElement* encoderElement, GstPad* encoderSource) : encoder(encoderElement), encoded(encoderSource) {}
    ~Shortcut() {
        if (lastFrame)
            gst_buffer_unref(lastFrame);
        gst_object_unref(encoded);
        gst_object_unref(encoder);
    }

    // Whether `frame` goes to the encoder; when not, the skip frame has gone out in its place.
    bool encodes(GstBuffer* frame) {
        // Read before the lock: the encoder's property takes the encoder's own lock.
        const std::uint64_t share = shareOfBitrate(frame);
        std::unique_lock guard(lock);
        const bool repeat = lastFrame && gst_buffer_n_memory(frame) > 0 && gst_buffer_n_memory(lastFrame) > 0 &&
                            gst_buffer_peek_memory(frame, 0) == gst_buffer_peek_memory(lastFrame, 0);
        if (!repeat) {
            gst_buffer_replace(&lastFrame, frame);
            repeatsEncoded = 0;
            lastRepeatSmall = false;
            skipping = false;
        }
        if (!repeat || keyFrameDue || repeatsEncoded < EncodedRepeats || !lastRepeatSmall || !skipFrameReady(guard)) {
            awaitedRepeatBudget = repeat ? share : 0;
            repeatsEncoded += repeat ? 1 : 0;
            keyFrameDue = false;
            return true;
        }
        GstBuffer* skip = gst_buffer_new_memdup(skipFrame.data(), skipFrame.size());
        const bool first = !skipping;
        skipping = true;
        guard.unlock();
        if (first && QuolLog::enabled(LogLevel::Debug))
            logDebug("[StillFrameShortcut] repeats of the still picture go as a skip frame of " +
                     std::to_string(gst_buffer_get_size(skip)) + " bytes");
        gst_buffer_copy_into(skip, frame, GST_BUFFER_COPY_TIMESTAMPS, 0, 0);
        GST_BUFFER_FLAG_SET(skip, GST_BUFFER_FLAG_DELTA_UNIT);
        // On the thread the encoder itself pushes from, which is waiting here.
        gst_pad_push(encoded, skip);
        return false;
    }

    // The encoder made `frame` (its output follows its input on the same thread).
    void madeFrame(GstBuffer* frame) {
        std::lock_guard guard(lock);
        if (awaitedRepeatBudget > 0)
            lastRepeatSmall = gst_buffer_get_size(frame) * RefinedShareDivisor < awaitedRepeatBudget;
        if (awaitedRepeatBudget > 0 && QuolLog::enabled(LogLevel::Debug))
            logDebug("[StillFrameShortcut] a repeat encoded in " + std::to_string(gst_buffer_get_size(frame)) +
                     " bytes of a share of " + std::to_string(awaitedRepeatBudget));
        awaitedRepeatBudget = 0;
    }

    // A frame's part of the encoder's bit rate, in bytes.
    std::uint64_t shareOfBitrate(GstBuffer* frame) const {
        gint bitrate = 0;
        g_object_get(encoder, "target-bitrate", &bitrate, nullptr);
        const GstClockTime duration =
            GST_BUFFER_DURATION_IS_VALID(frame) ? GST_BUFFER_DURATION(frame) : AssumedFrameDuration;
        return gst_util_uint64_scale(static_cast<std::uint64_t>(std::max(0, bitrate)), duration, 8 * GST_SECOND);
    }

    // The skip frame for the current size, made the first time it is needed: without the lock,
    // which a key frame's event would wait for (only this, the streaming thread, changes it).
    bool skipFrameReady(std::unique_lock<std::mutex>& guard) {
        if (skipWidth != width || skipHeight != height) {
            const int madeWidth = width;
            const int madeHeight = height;
            guard.unlock();
            std::vector<std::uint8_t> made = MakeVp8SkipFrame(madeWidth, madeHeight);
            guard.lock();
            skipFrame = std::move(made);
            skipWidth = madeWidth;
            skipHeight = madeHeight;
        }
        return !skipFrame.empty() && !keyFrameDue;
    }

    void sizeFrom(GstCaps* caps) {
        GstVideoInfo info;
        if (!caps || !gst_video_info_from_caps(&info, caps))
            return;
        std::lock_guard guard(lock);
        width = GST_VIDEO_INFO_WIDTH(&info);
        height = GST_VIDEO_INFO_HEIGHT(&info);
    }

    void keyFrameAsked() {
        std::lock_guard guard(lock);
        keyFrameDue = true;
    }

    GstElement* const encoder;
    GstPad* const encoded;  // the encoder's source pad
    std::mutex lock;        // guards everything below
    GstBuffer* lastFrame = nullptr;
    int repeatsEncoded = 0;
    std::uint64_t awaitedRepeatBudget = 0;  // a repeat is in the encoder, with this share; 0 for none
    bool lastRepeatSmall = false;
    bool skipping = false;  // the skip frame stands in for this picture's repeats
    bool keyFrameDue = false;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> skipFrame;  // for skipWidth x skipHeight; empty when none could be made
    int skipWidth = 0;
    int skipHeight = 0;
};

GstPadProbeReturn watchFrames(GstPad*, GstPadProbeInfo* info, gpointer data) {
    Shortcut& shortcut = **static_cast<SharedShortcut*>(data);
    // The data is a frame or an event, as the type says (the accessors only cast).
    if ((GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER) != 0) {
        GstBuffer* frame = GST_PAD_PROBE_INFO_BUFFER(info);
        return !frame || shortcut.encodes(frame) ? GST_PAD_PROBE_OK : GST_PAD_PROBE_DROP;
    }
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    if (event && gst_video_event_is_force_key_unit(event)) {
        shortcut.keyFrameAsked();
    } else if (event && GST_EVENT_TYPE(event) == GST_EVENT_CAPS) {
        GstCaps* caps = nullptr;
        gst_event_parse_caps(event, &caps);
        shortcut.sizeFrom(caps);
    }
    return GST_PAD_PROBE_OK;
}

GstPadProbeReturn watchOutput(GstPad*, GstPadProbeInfo* info, gpointer data) {
    if (GstBuffer* frame = GST_PAD_PROBE_INFO_BUFFER(info))
        (*static_cast<SharedShortcut*>(data))->madeFrame(frame);
    return GST_PAD_PROBE_OK;
}

void forget(gpointer data) { delete static_cast<SharedShortcut*>(data); }

}  // namespace

void StillFrameShortcut::attach(GstElement* encoderBin) {
    GstElement* encoder = gst_bin_get_by_name(GST_BIN(encoderBin), "encoder");
    if (!encoder)
        return;
    GstPad* encoded = gst_element_get_static_pad(encoder, "src");
    GstPad* entry = gst_element_get_static_pad(encoderBin, "sink");
    if (!encoded || !entry) {
        for (GstPad* pad : {encoded, entry})
            if (pad)
                gst_object_unref(pad);
        gst_object_unref(encoder);
        return;
    }
    const auto shortcut = std::make_shared<Shortcut>(encoder, static_cast<GstPad*>(gst_object_ref(encoded)));
    gst_pad_add_probe(encoded, GST_PAD_PROBE_TYPE_BUFFER, watchOutput, new SharedShortcut(shortcut), forget);
    gst_pad_add_probe(entry, static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
                      watchFrames, new SharedShortcut(shortcut), forget);
    gst_object_unref(encoded);
    gst_object_unref(entry);
}

}  // namespace quol
