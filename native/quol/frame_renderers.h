#pragma once
// The renderers of one video track. The newest frame waits in a single slot and a job on the
// owner's thread (a peer's dispatch thread, a source's render thread) hands it to every renderer
// as packed 4-byte pixels, top-down rows; a renderer slower than the frame rate makes frames be
// skipped, never queued, and GStreamer's threads never wait for the program.

#include <gst/gst.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace quol {

struct VideoRenderer {
    std::function<void(int width, int height)> setSize;
    // The bytes are valid only during the call.
    std::function<void(const std::uint8_t* frame, int width, int height)> frame;
};

class FrameRenderers : public std::enable_shared_from_this<FrameRenderers> {
public:
    using Poster = std::function<void(std::function<void()>)>;
    explicit FrameRenderers(Poster poster);
    ~FrameRenderers();

    // The newest frame offered before (if any) goes to every renderer then.
    void add(VideoRenderer renderer);
    bool empty() const;
    // Any thread: keeps a reference to a sample of 4-byte packed video (BGRA or BGRx) or of
    // planar I420 until it is rendered or replaced by a newer one; with no renderer yet, until
    // the first is added.
    void offer(GstSample* sample);

private:
    void postRender();
    void renderPending();

    const Poster FPoster;
    mutable std::mutex FLock;  // guards everything below
    std::vector<VideoRenderer> FRenderers;
    GstSample* FPending = nullptr;
    bool FPosted = false;
    int FWidth = 0;
    int FHeight = 0;
    std::vector<std::uint8_t> FPacked;  // only on the owner's thread: the frame as the renderers get it
};

}  // namespace quol
