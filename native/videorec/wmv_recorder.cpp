#include "native/videorec/wmv_recorder.h"

#include "native/videorec/recorder_log.h"
#include "native/videorec/videorec.h"

#include <gst/app/gstappsrc.h>

#include <limits>

namespace videorec {

namespace {

// The encoder may fall this many frames behind before the oldest waiting frame is dropped.
constexpr guint64 QueuedFramesLimit = 4;
// How long Stop waits for the muxer to write the file's index after end-of-stream.
constexpr GstClockTime EndOfStreamWait = 30 * GST_SECOND;
// Frames larger than this are refused: the source would copy gigabytes per frame.
constexpr int64_t LargestFrameBytes = 16384LL * 16384 * 4;

GstElement* makeElement(const char* factory, const char* name, GstElement* bin) {
    GstElement* element = gst_element_factory_make(factory, name);
    if (!element)
        return nullptr;
    gst_bin_add(GST_BIN(bin), element);
    return element;
}

}  // namespace

WmvRecorder::~WmvRecorder() {
    std::lock_guard guard(FLock);
    if (FPipeline) {
        gst_app_src_end_of_stream(GST_APP_SRC(FSource));
        waitForEndOfStream();
        teardown();
    }
}

int32_t WmvRecorder::start(const std::string& fileName, int32_t width, int32_t height, int32_t fps,
                           int32_t bitrate) {
    std::lock_guard guard(FLock);
    if (FPipeline)
        return VIDEOREC_OUT_OF_ORDER;
    if (fileName.empty() || width <= 0 || height <= 0 || fps <= 0 || bitrate <= 0 ||
        int64_t(width) * height * 4 > LargestFrameBytes)
        return VIDEOREC_BAD_ARGUMENT;

    FPipeline = gst_pipeline_new("videorec");
    FSource = makeElement("appsrc", "source", FPipeline);
    FRate = makeElement("videorate", "rate", FPipeline);
    GstElement* rateCaps = makeElement("capsfilter", "ratecaps", FPipeline);
    GstElement* convert = makeElement("videoconvert", "convert", FPipeline);
    GstElement* encoder = makeElement("avenc_wmv2", "encoder", FPipeline);
    GstElement* muxer = makeElement("asfmux", "muxer", FPipeline);
    GstElement* sink = makeElement("filesink", "sink", FPipeline);
    if (!FSource || !FRate || !rateCaps || !convert || !encoder || !muxer || !sink) {
        logLine("[StartRecordingVideo] a GStreamer element is missing (gstreamer1.0-libav?)");
        teardown();
        return VIDEOREC_PIPELINE_FAILED;
    }

    GstCaps* sourceCaps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRx", "width", G_TYPE_INT,
                                              width, "height", G_TYPE_INT, height, "framerate", GST_TYPE_FRACTION,
                                              0, 1, nullptr);
    FFrameBytes = size_t(width) * size_t(height) * 4;
    g_object_set(FSource, "caps", sourceCaps, "format", GST_FORMAT_TIME, "is-live", TRUE, "block", FALSE,
                 "max-bytes", guint64(FFrameBytes * QueuedFramesLimit), "leaky-type", 2 /* downstream: keep the newest */,
                 nullptr);
    gst_caps_unref(sourceCaps);
    GstCaps* outputCaps = gst_caps_new_simple("video/x-raw", "framerate", GST_TYPE_FRACTION, fps, 1, nullptr);
    g_object_set(rateCaps, "caps", outputCaps, nullptr);
    gst_caps_unref(outputCaps);
    g_object_set(encoder, "bitrate", gint(bitrate), nullptr);
    g_object_set(sink, "location", fileName.c_str(), nullptr);

    if (!gst_element_link_many(FSource, FRate, rateCaps, convert, encoder, muxer, sink, nullptr)) {
        logLine("[StartRecordingVideo] the elements do not link");
        teardown();
        return VIDEOREC_PIPELINE_FAILED;
    }
    if (gst_element_set_state(FPipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        logLine("[StartRecordingVideo] can not start writing " + fileName);
        teardown();
        return VIDEOREC_PIPELINE_FAILED;
    }
    FFps = fps;
    FStarted = Clock::now();
    FLastStamp = GST_CLOCK_TIME_NONE;
    return 0;
}

int32_t WmvRecorder::append(const uint8_t* pixels) {
    std::lock_guard guard(FLock);
    if (!FPipeline)
        return VIDEOREC_OUT_OF_ORDER;
    if (!pixels)
        return VIDEOREC_BAD_ARGUMENT;
    GstClockTime stamp = GstClockTime(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - FStarted).count());
    // Two frames in the same instant would go backwards after rounding in videorate: keep order.
    if (GST_CLOCK_TIME_IS_VALID(FLastStamp) && stamp <= FLastStamp)
        stamp = FLastStamp + 1;
    FLastStamp = stamp;
    GstBuffer* buffer = gst_buffer_new_memdup(pixels, FFrameBytes);
    GST_BUFFER_PTS(buffer) = stamp;
    GST_BUFFER_DURATION(buffer) = gst_util_uint64_scale_int(GST_SECOND, 1, FFps);
    return gst_app_src_push_buffer(GST_APP_SRC(FSource), buffer) == GST_FLOW_OK ? 0 : VIDEOREC_PIPELINE_FAILED;
}

int32_t WmvRecorder::stop() {
    std::lock_guard guard(FLock);
    if (!FPipeline)
        return VIDEOREC_OUT_OF_ORDER;
    gst_app_src_end_of_stream(GST_APP_SRC(FSource));
    const bool finished = waitForEndOfStream();
    teardown();
    return finished ? 0 : VIDEOREC_PIPELINE_FAILED;
}

uint64_t WmvRecorder::droppedFrames() const {
    std::lock_guard guard(FLock);
    return FDropped;
}

// The muxer writes the file's header and index only when end-of-stream reaches it.
bool WmvRecorder::waitForEndOfStream() {
    GstBus* bus = gst_element_get_bus(FPipeline);
    GstMessage* message = gst_bus_timed_pop_filtered(bus, EndOfStreamWait,
                                                     GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    bool finished = false;
    if (!message) {
        logLine("[StopRecordingVideo] end of stream did not arrive");
    } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
        GError* error = nullptr;
        gst_message_parse_error(message, &error, nullptr);
        logLine(std::string("[StopRecordingVideo] ") + (error ? error->message : "pipeline error"));
        g_clear_error(&error);
    } else {
        finished = true;
    }
    if (message)
        gst_message_unref(message);
    gst_object_unref(bus);
    return finished;
}

void WmvRecorder::teardown() {
    if (FRate) {
        guint64 dropped = 0;
        g_object_get(FRate, "drop", &dropped, nullptr);
        FDropped = dropped;
    }
    if (FPipeline) {
        gst_element_set_state(FPipeline, GST_STATE_NULL);
        gst_object_unref(FPipeline);
    }
    FPipeline = nullptr;
    FSource = nullptr;
    FRate = nullptr;
    FFrameBytes = 0;
}

}  // namespace videorec
