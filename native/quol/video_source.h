#pragma once
// A source of local video frames (the screen, or the program's own capture callback): a capture
// thread of its own produces frames at the source's rate and hands them to the senders of the
// peer connections that carry its track, and to the local renderers, which run on a second
// thread of the source's own.
//
// The rate is a ceiling. A source that can tell when it changes (the screen, through X DAMAGE)
// has its capture thread sleep until it does, or until the source wants a frame anyway, and
// capture at once unless that would go over the rate (frame_pacing.h; a look that handed no
// frame on does not count): a change reaches the encoder without waiting for a tick, and a still
// screen costs no capture work at all.

#include "native/quol/dispatch_thread.h"
#include "native/quol/frame_renderers.h"

#include <gst/gst.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace quol {

class FrameMemory;

// Takes frames from a source. Any thread; never blocks.
class IFrameSink {
public:
    virtual ~IFrameSink() = default;
    // A sample of raw video; the sink takes its own reference when it keeps it.
    virtual void pushFrame(GstSample* sample) = 0;
};

class VideoSource {
public:
    virtual ~VideoSource();

    // Starts the capture thread. Any thread.
    void start();
    // Frames per second from now on (at most 60); false for a rate that is not positive.
    bool setFps(int fps);
    // Captures monitor `monitor` (numbered as platform/x_monitor_list.h numbers them); false
    // when there is no such monitor or the source captures no screen.
    virtual bool setMonitor(int monitor);
    // The privacy screen over the local display (texts in UTF-8), which only a screen source
    // has: elsewhere ignored, and never on. Any thread; returns at once.
    virtual void activatePrivacy(std::string /*message*/, std::string /*title*/) {}
    virtual void deactivatePrivacy() {}
    virtual bool privacyOn() const { return false; }

    // Any thread. The sink is held weakly: a closed peer simply stops receiving.
    void addSink(const std::shared_ptr<IFrameSink>& sink);
    // Any thread. Local frames reach the renderer on the source's render thread.
    void addRenderer(VideoRenderer renderer);
    // Stops the capture; no frame and no renderer call follows once it returns. Any thread;
    // a derived class calls it first in its destructor. On the capture thread itself it returns
    // at once: the thread ends when the current frame returns, and the library's worker joins it
    // (the source must outlive that frame).
    void stop();
    // True on the source's capture thread (inside the program's capture callback).
    bool onCaptureThread() const;

protected:
    // What the capture thread waits for after the rate's pause: `descriptor` turns readable when
    // the source changed, and `until` is the latest moment to capture anyway.
    struct ChangeWait {
        int descriptor = -1;
        std::chrono::steady_clock::time_point until{};
    };

    explicit VideoSource(int fps);
    // On the capture thread: set-up before the first frame (false ends the thread), one frame
    // per tick, clean-up after the last.
    virtual bool beginCapture() = 0;
    virtual void captureFrame() = 0;
    virtual void endCapture() {}
    // On the capture thread, after the rate's pause: what to wait for before the next frame;
    // none captures at once (a source that cannot tell when it changes captures on every tick).
    virtual std::optional<ChangeWait> changeWait() { return std::nullopt; }
    // Ends the capture thread's wait for a change: something besides the picture wants a frame
    // (a sink added, another monitor chosen). Any thread.
    void wakeCapture();

    int fps() const { return FFps; }
    // Hands a captured frame to every sink and renderer. Called on the capture thread.
    void deliver(GstSample* sample) { deliver(sample, sample); }
    // The same picture in two forms: `sample` for the sinks, `shown` for the local renderers.
    void deliver(GstSample* sample, GstSample* shown);
    // True when local renderers take the frames.
    bool rendered() const { return !FRenderers->empty(); }
    // True once after a sink was added: a source that hands on frames only when its picture
    // changes gives that sink its last frame at once.
    bool takeSinkAdded() { return FSinkAdded.exchange(false); }
    // Caps of raw frames. They carry the rate: an encoder given a variable rate holds each frame
    // until the next one arrives to learn its duration, a whole frame of delay.
    static GstCaps* sourceCaps(const char* format, int width, int height, int fps);
    // A buffer for one frame (contents undefined), its duration set from the rate; nullptr when
    // memory runs out. Capture thread. The memory is used again per size (frame_memory.h).
    GstBuffer* newFrameBuffer(gsize size);

private:
    void run(std::stop_token stop);
    void waitForChange(const ChangeWait& wait);

    std::atomic<int> FFps;
    std::map<gsize, std::shared_ptr<FrameMemory>> FMemory;  // capture thread
    std::atomic<bool> FSinkAdded{false};
    bool FDelivered = false;  // capture thread: the current look handed a frame on
    const int FWakeDescriptor;  // an eventfd: wakeCapture() counts up, the capture thread reads it
    DispatchThread FRenderThread;
    std::shared_ptr<FrameRenderers> FRenderers;
    mutable std::mutex FLock;  // guards FSinks, FStopped and FThread
    std::vector<std::weak_ptr<IFrameSink>> FSinks;
    bool FStopped = false;
    // An operating-system thread of its own: it paces capture at the source's rate and sleeps in
    // poll() until the picture changes, so no frame waits behind other work; stopped from inside
    // its own frame, it is handed to the library's worker to be joined (a task group cannot).
    std::jthread FThread;
};

}  // namespace quol
