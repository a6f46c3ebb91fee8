#pragma once
// The client's local video frames on their way from the library's render thread: the pixels are
// copied into the latest local frame (skipped when a reader holds it), and the client's
// RenderFrame (local) is raised on a pool thread, so the render thread returns at once and no
// address of the library's bytes outlives its call.

#include "native/quol/rtc.h"
#include "transport/bounded_task_pool.h"
#include "transport/frame_buffer.h"

#include <cstdint>

class IWebrtcClient;

class TLocalFrameFeed {
public:
    explicit TLocalFrameFeed(IWebrtcClient& Client);
    TLocalFrameFeed(const TLocalFrameFeed&) = delete;
    TLocalFrameFeed& operator=(const TLocalFrameFeed&) = delete;

    // The renderer record to add to the local video track (arg = this feed).
    VideoRendererCallback* Renderer() { return &FRenderer; }
    // One frame of 4 bytes per pixel, packed rows, valid only during this call. Library thread.
    void Deliver(const uint8_t* Frame, int32_t Width, int32_t Height);
    // The latest local frame, read under its own lock.
    const TFrameBuffer& Latest() const { return FLatest; }
    // Runs the notifications already queued and ends the pool; none runs afterwards.
    void WaitForDone() { FPool.WaitForDone(); }

private:
    IWebrtcClient& FClient;
    VideoRendererCallback FRenderer{};
    TFrameBuffer FLatest;
    BoundedTaskPool FPool{4};
};
