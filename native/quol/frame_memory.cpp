#include "native/quol/frame_memory.h"

#include <cstdlib>

namespace quol {
namespace {

// Rows start on cache lines, where the converters and encoders read them fastest.
constexpr std::size_t Alignment = 64;
// Blocks kept for use again: the frame being captured, the one an encoder works on, the one it
// keeps to repeat, and one in a queue. More are handed back to the system.
constexpr std::size_t MostKept = 4;

struct Lent {
    std::shared_ptr<FrameMemory> owner;
    void* block;
};

}  // namespace

std::shared_ptr<FrameMemory> FrameMemory::create(std::size_t size) {
    return std::shared_ptr<FrameMemory>(new FrameMemory(size));
}

FrameMemory::~FrameMemory() {
    for (void* block : FFree)
        std::free(block);
}

GstBuffer* FrameMemory::newBuffer() {
    void* block = nullptr;
    {
        std::lock_guard guard(FLock);
        if (!FFree.empty()) {
            block = FFree.back();
            FFree.pop_back();
        }
    }
    if (!block)
        block = std::aligned_alloc(Alignment, (FSize + Alignment - 1) / Alignment * Alignment);
    if (!block)
        return nullptr;
    return gst_buffer_new_wrapped_full(static_cast<GstMemoryFlags>(0), block, FSize, 0, FSize,
                                       new Lent{shared_from_this(), block}, [](gpointer data) {
                                           auto* lent = static_cast<Lent*>(data);
                                           lent->owner->takeBack(lent->block);
                                           delete lent;
                                       });
}

void FrameMemory::takeBack(void* block) {
    {
        std::lock_guard guard(FLock);
        if (FFree.size() < MostKept) {
            FFree.push_back(block);
            return;
        }
    }
    std::free(block);
}

}  // namespace quol
