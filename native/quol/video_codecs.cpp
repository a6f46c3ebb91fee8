#include "native/quol/video_codecs.h"

#include "native/quol/quol_log.h"

#include <gst/sdp/sdp.h>

#include <algorithm>
#include <memory>
#include <strings.h>
#include <thread>

namespace quol {
namespace {

// A key frame at least this often, so a decoder that lost its way recovers by itself.
constexpr int KeyFrameInterval = 300;
// Limited range, BT.601 matrix.
constexpr const char* PinnedColorimetry = "bt601";

bool installed(const char* element) {
    GstElementFactory* factory = gst_element_factory_find(element);
    if (!factory)
        return false;
    gst_object_unref(factory);
    return true;
}

std::string encoderDescription(const VideoCodec& codec, int payload, int bitrate) {
    const std::string pt = std::to_string(payload);
    const std::string bits = std::to_string(bitrate);
    const std::string key = std::to_string(KeyFrameInterval);
    // The encoders take planar 4:2:0; videoconvert is a pass-through when the source gives it.
    // The matrix is BT.601 whatever the size: VP8 defines it, VP9 and H.264 receivers assume it
    // when the stream names none, and x264 names it in the stream. Left open, the framework
    // picks BT.709 for frames taller than 576 lines and every colour shifts at the receiver.
    const std::string threads = std::to_string(VideoCodecs::codingThreads());
    std::string chain = "videoconvert n-threads=" + threads + " dither=none ! video/x-raw,format=I420,colorimetry=" +
                        PinnedColorimetry + " ! ";
    const std::string name = codec.name;
    if (name == "VP8" || name == "VP9") {
        const std::string element = name == "VP8" ? "vp8enc" : "vp9enc";
        // The fastest real-time settings: no look-ahead, the real-time deadline and speed, and a
        // frame decodable after a lost one (error resilience). A screen is mostly still between
        // frames: blocks that barely changed are skipped, not re-coded. (A rate buffer shorter
        // than the default made VP8 drop a whole 1080p picture: the default stays.)
        // VP8's speed is fixed (a negative cpu-used): a positive one lets libvpx pick the speed
        // from how long its last frames took, so on a busy machine the same solid-colour
        // picture came out at 100 bytes or at 80 kB depending on what else ran at that moment.
        // VP8 encodes on one thread: libvpx's VP8 threads wait for each other's rows in busy
        // loops, and on a machine with other work running 1080p then fell from 30 to 3-13 frames
        // a second while burning more than a core; one thread keeps 30 at less CPU. VP9's
        // row-based threads do not suffer from it (nor did two VP8 threads: the spinning doubled
        // the CPU time of a frame and its p95 on a busy machine).
        // VP8's tokens go in four partitions: a receiver's decoder works on rows in parallel only
        // across partitions (one partition decodes on one thread whatever it was given), and a
        // 1080p frame is where that counts. Our one encoding thread is no slower for it. ("4" is
        // the enumeration's nick for four; its value 2 would be read as the nick "2".)
        chain += element + " name=encoder deadline=1 end-usage=cbr lag-in-frames=0 error-resilient=default threads=" +
                 (name == "VP8" ? "1" : threads) + " keyframe-max-dist=" + key + " target-bitrate=" + bits +
                 " static-threshold=1" +
                 (name == "VP9" ? " cpu-used=9 row-mt=true tile-columns=2 aq-mode=3" : " cpu-used=-16 token-partitions=4");
        chain += std::string(" ! ") + (name == "VP8" ? "rtpvp8pay" : "rtpvp9pay") + " picture-id-mode=15-bit pt=" + pt;
        return chain;
    }
    if (installed("x264enc"))
        chain += "x264enc name=encoder tune=zerolatency speed-preset=ultrafast key-int-max=" + key +
                 " bitrate=" + std::to_string(std::max(1, bitrate / 1000));
    else
        chain += "openh264enc name=encoder usage-type=screen complexity=low rate-control=bitrate gop-size=" + key +
                 " bitrate=" + bits;
    // Constrained baseline: what every WebRTC peer decodes.
    chain += " ! video/x-h264,profile=constrained-baseline ! rtph264pay config-interval=-1 aggregate-mode=zero-latency pt=" + pt;
    return chain;
}

std::string decoderDescription(const VideoCodec& codec) {
    const std::string name = codec.name;
    if (name == "VP8")
        return "rtpvp8depay request-keyframe=true wait-for-keyframe=true ! vp8dec name=decoder threads=1";  // busy waits as in the encoder
    if (name == "VP9")
        return "rtpvp9depay request-keyframe=true wait-for-keyframe=true ! vp9dec name=decoder threads=4";
    return std::string("rtph264depay request-keyframe=true wait-for-keyframe=true ! h264parse ! ") +
                      // Frame threads would hold frames back: slices only.
           (installed("avdec_h264") ? "avdec_h264 name=decoder thread-type=slice max-threads=4" : "openh264dec name=decoder");
}

// The decoders leave the matrix open unless the stream names one, and the conversion after them
// would then guess by frame size. VP8 has one matrix only; for the others the stream's word holds
// and BT.601 stands in for silence, as the standard engines read such streams.
GstPadProbeReturn pinDecodedColorimetry(GstPad*, GstPadProbeInfo* info, gpointer data) {
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    if (!event || GST_EVENT_TYPE(event) != GST_EVENT_CAPS)
        return GST_PAD_PROBE_OK;
    const bool codecHasOneMatrix = GPOINTER_TO_INT(data) != 0;
    GstCaps* caps = nullptr;
    gst_event_parse_caps(event, &caps);
    if (!caps || gst_caps_is_empty(caps))
        return GST_PAD_PROBE_OK;
    const gchar* named = gst_structure_get_string(gst_caps_get_structure(caps, 0), "colorimetry");
    if (named && (!codecHasOneMatrix || std::string(named) == PinnedColorimetry))
        return GST_PAD_PROBE_OK;
    GstCaps* pinned = gst_caps_copy(caps);
    gst_caps_set_simple(pinned, "colorimetry", G_TYPE_STRING, PinnedColorimetry, nullptr);
    GST_PAD_PROBE_INFO_DATA(info) = gst_event_new_caps(pinned);
    gst_caps_unref(pinned);
    gst_event_unref(event);
    return GST_PAD_PROBE_OK;
}

GstElement* makeBin(const std::string& description, const char* what) {
    GError* error = nullptr;
    GstElement* bin = gst_parse_bin_from_description(description.c_str(), TRUE, &error);
    if (!bin) {
        logError(std::string("[VideoCodecs.") + what + "] " + (error ? error->message : "no element") + ": " + description);
        g_clear_error(&error);
        return nullptr;
    }
    g_clear_error(&error);
    return bin;
}

}  // namespace

// More threads than that only spin waiting for each other (libvpx's threads wait on one another
// row by row), and the other half of the machine is the user's.
int VideoCodecs::codingThreads() {
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    return std::clamp(cores / 2, 1, 4);
}

const char* VideoCodecs::colorimetry() { return PinnedColorimetry; }

const std::vector<VideoCodec>& VideoCodecs::all() {
    // Never destroyed: streaming threads of GStreamer may still read a codec while the process's
    // static objects go at exit.
    static const auto* codecs = new std::vector<VideoCodec>{{"VP8", 96}, {"VP9", 98}, {"H264", 102}};
    return *codecs;
}

const VideoCodec* VideoCodecs::byName(const std::string& encodingName) {
    for (const auto& codec : all())
        if (strcasecmp(codec.name, encodingName.c_str()) == 0)
            return &codec;
    return nullptr;
}

GstCaps* VideoCodecs::rtpCaps(const VideoCodec& codec, int payload) {
    return gst_caps_new_simple("application/x-rtp", "media", G_TYPE_STRING, "video", "encoding-name", G_TYPE_STRING,
                               codec.name, "payload", G_TYPE_INT, payload, "clock-rate", G_TYPE_INT, 90000, nullptr);
}

GstCaps* VideoCodecs::offerCaps() {
    GstCaps* caps = gst_caps_new_empty();
    for (const auto& codec : all()) {
        GstCaps* one = rtpCaps(codec, codec.payload);
        GstStructure* structure = gst_caps_get_structure(one, 0);
        // Loss recovery: the receiver asks for a key frame, or for the lost packets again.
        gst_structure_set(structure, "rtcp-fb-nack-pli", G_TYPE_BOOLEAN, TRUE, "rtcp-fb-nack", G_TYPE_BOOLEAN, TRUE,
                          "rtcp-fb-ccm-fir", G_TYPE_BOOLEAN, TRUE, nullptr);
        if (std::string(codec.name) == "H264")
            gst_structure_set(structure, "packetization-mode", G_TYPE_STRING, "1", "profile-level-id", G_TYPE_STRING,
                              "42e01f", "level-asymmetry-allowed", G_TYPE_STRING, "1", nullptr);
        gst_caps_append(caps, one);
    }
    return caps;
}

GstElement* VideoCodecs::makeEncoder(const VideoCodec& codec, int payload, int bitrate) {
    return makeBin(encoderDescription(codec, payload, bitrate), "makeEncoder");
}

void VideoCodecs::setBitrate(GstElement* encoder, int bitrate) {
    GstElement* element = gst_bin_get_by_name(GST_BIN(encoder), "encoder");
    if (!element)
        return;
    const std::string factory = GST_OBJECT_NAME(gst_element_get_factory(element));
    if (factory == "x264enc")
        g_object_set(element, "bitrate", static_cast<guint>(std::max(1, bitrate / 1000)), nullptr);
    else if (factory == "openh264enc")
        g_object_set(element, "bitrate", static_cast<guint>(bitrate), nullptr);
    else
        g_object_set(element, "target-bitrate", bitrate, nullptr);
    gst_object_unref(element);
}

namespace {

// The jitter buffer announces each lost packet with an event. The VP9 depayloader of GStreamer
// 1.22 mishandles one that arrives in the middle of a picture (it edits a stored event it never
// stored: a critical assertion per loss). A loss also shows as a gap in the sequence numbers,
// on which every depayloader drops the broken picture and asks for a key frame all the same.
GstPadProbeReturn dropLossEvents(GstPad*, GstPadProbeInfo* info, gpointer) {
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    if (event && GST_EVENT_TYPE(event) == GST_EVENT_CUSTOM_DOWNSTREAM &&
        gst_event_has_name(event, "GstRTPPacketLost"))
        return GST_PAD_PROBE_DROP;
    return GST_PAD_PROBE_OK;
}

}  // namespace

GstElement* VideoCodecs::makeDecoder(const VideoCodec& codec) {
    GstElement* bin =
        makeBin(decoderDescription(codec) + " ! videoconvert n-threads=4 ! capsfilter caps=video/x-raw,format=I420",
                "makeDecoder");
    if (!bin)
        return nullptr;
    GstElement* decoder = gst_bin_get_by_name(GST_BIN(bin), "decoder");
    GstPad* decoded = gst_element_get_static_pad(decoder, "src");
    gst_pad_add_probe(decoded, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, pinDecodedColorimetry,
                      GINT_TO_POINTER(std::string(codec.name) == "VP8" ? 1 : 0), nullptr);
    gst_object_unref(decoded);
    GstPad* received = gst_element_get_static_pad(bin, "sink");
    gst_pad_add_probe(received, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, dropLossEvents, nullptr, nullptr);
    gst_object_unref(received);
    gst_object_unref(decoder);
    return bin;
}

bool VideoCodecs::firstSupported(const std::string& sdp, int mline, const VideoCodec*& codec, int& payload) {
    GstSDPMessage* message = nullptr;
    if (gst_sdp_message_new_from_text(sdp.c_str(), &message) != GST_SDP_OK || !message)
        return false;
    std::unique_ptr<GstSDPMessage, decltype(&gst_sdp_message_free)> owned(message, gst_sdp_message_free);
    if (mline < 0 || static_cast<guint>(mline) >= gst_sdp_message_medias_len(message))
        return false;
    const GstSDPMedia* media = gst_sdp_message_get_media(message, static_cast<guint>(mline));
    if (gst_sdp_media_get_port(media) == 0)
        return false;
    for (guint index = 0; index < gst_sdp_media_formats_len(media); ++index) {
        const int pt = std::atoi(gst_sdp_media_get_format(media, index));
        GstCaps* caps = gst_sdp_media_get_caps_from_media(media, pt);
        if (!caps)
            continue;
        const gchar* name = gst_structure_get_string(gst_caps_get_structure(caps, 0), "encoding-name");
        const VideoCodec* found = name ? byName(name) : nullptr;
        gst_caps_unref(caps);
        if (found) {
            codec = found;
            payload = pt;
            return true;
        }
    }
    return false;
}

}  // namespace quol
