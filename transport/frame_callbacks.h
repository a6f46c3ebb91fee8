#pragma once
// The two frame callbacks the library calls for every rendered video frame. Neither makes the
// library's thread wait: a frame is copied into its buffer only when that buffer's lock is free
// (frame_buffer.h), and a local frame's notification is handed to a pool task at once.

#include <cstdint>

class IWebrtcClient;

// render_frame of a peer's remote renderer (arg = the peer, as an IPeer): copies the frame into
// the peer's RemoteFrame (4 bytes per pixel, packed rows) when no reader holds it, skips the copy
// otherwise, and in both cases raises the client's RenderFrame (not local) for a peer with an
// identifier.
void RemoteRenderFrameCallback(void* arg, const uint8_t* frame, int32_t width, int32_t height);

// render_frame of the client's local renderer (arg = the client's TLocalFrameFeed): copies the
// frame as the latest local frame and queues RenderLocalFrame, then returns.
void LocalRenderFrameCallback(void* arg, const uint8_t* frame, int32_t width, int32_t height);

// set_size of both renderers: nothing to do.
void IgnoreFrameSize(void* arg, int32_t width, int32_t height);

// The pool task of a local frame: puts the thread on the session's display and raises the
// client's RenderFrame (local). A handler's error is logged and goes no further.
void RenderLocalFrame(IWebrtcClient& Client, int32_t width, int32_t height);
