#pragma once
// One recording: appsrc -> videorate -> videoconvert -> avenc_wmv2 -> asfmux -> filesink.
//
// The muxer is GStreamer's own: the encoder stamps its output 1000 hours into a segment that
// starts there, and libav's ASF muxer ignores segments, so its files claimed a length of 1000
// hours and carried an index entry for every second of it (megabytes for a few seconds).
//
// Frames carry time stamps from the recording's own clock (the moment they were appended), so a
// recording plays back at the pace it was watched; videorate turns that into the constant frame
// rate asked for, repeating a still picture and dropping frames that came too fast.

#include <gst/gst.h>

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>

namespace videorec {

class WmvRecorder {
public:
    using Clock = std::chrono::steady_clock;

    WmvRecorder() = default;
    ~WmvRecorder();
    WmvRecorder(const WmvRecorder&) = delete;
    WmvRecorder& operator=(const WmvRecorder&) = delete;

    // 0 or one of the VIDEOREC_* codes. Any thread; calls on one recorder are serialised.
    int32_t start(const std::string& fileName, int32_t width, int32_t height, int32_t fps, int32_t bitrate);
    int32_t append(const uint8_t* pixels);
    int32_t stop();

    // Frames of the last finished recording that did not make it into the file: more than the
    // frame rate asked for in some instant (the latest frame is kept).
    uint64_t droppedFrames() const;

private:
    void teardown();
    bool waitForEndOfStream();

    mutable std::mutex FLock;
    GstElement* FPipeline = nullptr;
    GstElement* FSource = nullptr;
    GstElement* FRate = nullptr;
    size_t FFrameBytes = 0;
    int32_t FFps = 0;
    Clock::time_point FStarted;
    GstClockTime FLastStamp = GST_CLOCK_TIME_NONE;
    uint64_t FDropped = 0;
};

}  // namespace videorec
