#include "native/quol/video_source.h"

#include "native/quol/gobject_glue.h"

#include <algorithm>
#include <chrono>

namespace quol {
namespace {

constexpr int MaxFps = 60;

}  // namespace

VideoSource::VideoSource(int fps)
    : FFps(std::clamp(fps, 1, MaxFps)),
      FRenderThread("zrquol-render"),
      FRenderers(std::make_shared<FrameRenderers>([this](std::function<void()> job) { FRenderThread.post(std::move(job)); })) {}

VideoSource::~VideoSource() { stop(); }

void VideoSource::start() {
    std::lock_guard guard(FLock);
    if (!FStopped && !FThread.joinable())
        FThread = std::jthread([this](std::stop_token stop) { run(stop); });
}

bool VideoSource::setFps(int fps) {
    if (fps <= 0)
        return false;
    FFps = std::min(fps, MaxFps);
    return true;
}

bool VideoSource::setMonitor(int) { return false; }

void VideoSource::addSink(const std::shared_ptr<IFrameSink>& sink) {
    std::lock_guard guard(FLock);
    std::erase_if(FSinks, [](const auto& weak) { return weak.expired(); });
    FSinks.push_back(sink);
    FSinkAdded = true;
}

void VideoSource::addRenderer(VideoRenderer renderer) { FRenderers->add(std::move(renderer)); }

void VideoSource::stop() {
    std::jthread thread;
    {
        std::lock_guard guard(FLock);
        if (FStopped)
            return;
        FStopped = true;
        thread = std::move(FThread);
    }
    if (thread.joinable()) {
        thread.request_stop();
        // A thread cannot join itself: called from the capture thread, it ends once this returns.
        if (thread.get_id() == std::this_thread::get_id())
            thread.detach();
        else
            thread.join();
    }
    FRenderThread.close();
}

void VideoSource::deliver(GstSample* sample, GstSample* shown) {
    std::vector<std::shared_ptr<IFrameSink>> sinks;
    {
        std::lock_guard guard(FLock);
        if (FStopped)
            return;
        for (const auto& weak : FSinks)
            if (auto sink = weak.lock())
                sinks.push_back(std::move(sink));
    }
    for (const auto& sink : sinks)
        sink->pushFrame(sample);
    FRenderers->offer(shown);
}

GstCaps* VideoSource::sourceCaps(const char* format, int width, int height, int fps) {
    return gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, format, "width", G_TYPE_INT, width, "height",
                               G_TYPE_INT, height, "framerate", GST_TYPE_FRACTION, fps, 1, nullptr);
}

GstBuffer* VideoSource::newFrameBuffer(gsize size) const {
    GstBuffer* buffer = gst_buffer_new_allocate(nullptr, size, nullptr);
    if (buffer)
        GST_BUFFER_DURATION(buffer) = GST_SECOND / std::max(1, FFps.load());
    return buffer;
}

void VideoSource::run(std::stop_token stop) {
    bool ready = false;
    shielded("VideoSource.run", [&] { ready = beginCapture(); });
    if (!ready)
        return;
    // One frame per tick; a slow frame delays the next one instead of making them come in a
    // burst, and the sleep goes in short steps so a stop is noticed at once.
    using Clock = std::chrono::steady_clock;
    auto next = Clock::now();
    while (!stop.stop_requested()) {
        shielded("VideoSource.run", [&] { captureFrame(); });
        next += std::chrono::microseconds(1000000 / std::max(1, FFps.load()));
        const auto now = Clock::now();
        if (next < now)
            next = now;
        while (!stop.stop_requested() && Clock::now() < next)
            std::this_thread::sleep_for(std::min<Clock::duration>(next - Clock::now(), std::chrono::milliseconds(5)));
    }
    shielded("VideoSource.run", [&] { endCapture(); });
}

}  // namespace quol
