#include "native/quol/video_source.h"

#include "native/quol/frame_memory.h"
#include "native/quol/frame_pacing.h"
#include "native/quol/gobject_glue.h"
#include "native/quol/library_worker.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace quol {
namespace {

constexpr int MaxFps = 60;
// The least time between two looks of a source that waits for changes when the first look found
// nothing to hand on.
constexpr std::chrono::milliseconds EmptyLookPause{2};

}  // namespace

VideoSource::VideoSource(int fps)
    : FFps(std::clamp(fps, 1, MaxFps)),
      FWakeDescriptor(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)),
      FRenderThread("zrquol-render"),
      FRenderers(std::make_shared<FrameRenderers>([this](std::function<void()> job) { FRenderThread.post(std::move(job)); })) {}

VideoSource::~VideoSource() {
    stop();
    if (FWakeDescriptor >= 0)
        close(FWakeDescriptor);
}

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
    wakeCapture();  // the new sink's first frame goes at once, not at the next change
}

void VideoSource::wakeCapture() {
    if (FWakeDescriptor >= 0)
        eventfd_write(FWakeDescriptor, 1);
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
        wakeCapture();
        if (thread.get_id() == std::this_thread::get_id()) {
            // A thread cannot join itself: it ends once the current frame returns.
            LibraryWorker::instance().post([ending = std::make_shared<std::jthread>(std::move(thread))] { ending->join(); });
        } else {
            thread.join();
        }
    }
    FRenderThread.close();
}

bool VideoSource::onCaptureThread() const {
    std::lock_guard guard(FLock);
    return FThread.get_id() == std::this_thread::get_id();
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
    // The capture itself is shown only to renderers there are: a frame offered without one
    // would wait for the first, which gets its own picture (packed) from the next repeat.
    if (!FRenderers->empty())
        FRenderers->offer(shown);
    FDelivered = true;
}

GstCaps* VideoSource::sourceCaps(const char* format, int width, int height, int fps) {
    return gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, format, "width", G_TYPE_INT, width, "height",
                               G_TYPE_INT, height, "framerate", GST_TYPE_FRACTION, fps, 1, nullptr);
}

GstBuffer* VideoSource::newFrameBuffer(gsize size) {
    std::shared_ptr<FrameMemory>& memory = FMemory[size];
    if (!memory)
        memory = FrameMemory::create(size);
    GstBuffer* buffer = memory->newBuffer();
    if (!buffer)
        return nullptr;
    GST_BUFFER_DURATION(buffer) = GST_SECOND / std::max(1, FFps.load());
    // Sizes of monitors left behind are not kept for ever (a block still out holds its store
    // until it comes back).
    if (FMemory.size() > 4) {
        auto kept = FMemory.extract(size);
        FMemory.clear();
        FMemory.insert(std::move(kept));
    }
    return buffer;
}

void VideoSource::run(std::stop_token stop) {
    bool ready = false;
    shielded("VideoSource.run", [&] { ready = beginCapture(); });
    if (!ready)
        return;
    // At most one frame per period on average (frame_pacing.h). The pause ends at its end or at a
    // stop, nothing in between; then the source's own wait for a change, if it has one. A look
    // that found nothing to hand on is no frame: the change that follows it goes at once, not at
    // the frame's slot (the looks of a still screen, its repeats and checks, would otherwise hold
    // a change back by up to a period each time).
    using Clock = std::chrono::steady_clock;
    std::mutex lock;
    std::condition_variable_any stopped;
    FramePacing pacing;
    bool changeDriven = false;  // the last wait was for a change
    while (!stop.stop_requested()) {
        const auto lookedAt = Clock::now();
        FDelivered = false;
        shielded("VideoSource.run", [&] { captureFrame(); });
        const auto period = std::chrono::microseconds(1000000 / std::max(1, FFps.load()));
        // A short pause after an empty look all the same: a descriptor that stayed readable with
        // nothing to capture must not turn the loop into a spin.
        const auto pauseEnd = FDelivered || !changeDriven ? pacing.framed(lookedAt, period)
                                                          : std::max(pacing.earliest(), lookedAt + EmptyLookPause);
        {
            std::unique_lock guard(lock);
            if (stopped.wait_until(guard, stop, pauseEnd, [] { return false; }) || stop.stop_requested())
                break;
        }
        std::optional<ChangeWait> wait;
        shielded("VideoSource.run", [&] { wait = changeWait(); });
        changeDriven = wait.has_value();
        if (wait)
            waitForChange(*wait);
    }
    shielded("VideoSource.run", [&] { endCapture(); });
    FMemory.clear();
}

void VideoSource::waitForChange(const ChangeWait& wait) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(wait.until - std::chrono::steady_clock::now());
    if (left.count() <= 0)
        return;
    pollfd watched[2] = {{.fd = wait.descriptor, .events = POLLIN, .revents = 0},
                         {.fd = FWakeDescriptor, .events = POLLIN, .revents = 0}};
    // Interrupted by a signal, it simply returns: the capture that follows is one frame early.
    poll(watched, FWakeDescriptor >= 0 ? 2 : 1, static_cast<int>(std::min<long long>(left.count(), 60000)));
    eventfd_t count = 0;
    if (watched[1].revents & POLLIN)
        eventfd_read(FWakeDescriptor, &count);
}

}  // namespace quol
