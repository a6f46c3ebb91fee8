#pragma once
// Memory for captured frames of one size, used again once the last buffer that shares a block
// lets it go. A frame's worth of fresh memory each time costs page faults and zeroing in the
// kernel, more than the copy into it; and a buffer pool of the framework takes a buffer back
// only when nobody else holds its memory, which the senders' own references to a frame (copies
// that share the pixels) always do at that moment, so the pool made a new frame every time.

#include <gst/gst.h>

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace quol {

class FrameMemory : public std::enable_shared_from_this<FrameMemory> {
public:
    static std::shared_ptr<FrameMemory> create(std::size_t size);
    ~FrameMemory();
    FrameMemory(const FrameMemory&) = delete;
    FrameMemory& operator=(const FrameMemory&) = delete;

    // A buffer of the size over a block of its own (contents undefined); nullptr when memory runs
    // out. Any thread; the block comes back here from whichever thread frees the last buffer
    // holding it, also after the creator dropped this object.
    GstBuffer* newBuffer();

private:
    explicit FrameMemory(std::size_t size) : FSize(size) {}
    void takeBack(void* block);

    const std::size_t FSize;
    std::mutex FLock;
    std::vector<void*> FFree;  // guarded by FLock
};

}  // namespace quol
