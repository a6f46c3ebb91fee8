// Memory of captured frames used again: a block comes back only once every buffer sharing it is
// gone (an encoder may still read a frame the capture has long replaced), from whichever thread
// lets it go, and also after the capture dropped its store.

#include "native/quol/frame_memory.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using quol::FrameMemory;

const void* pixelsOf(GstBuffer* buffer) {
    GstMapInfo map;
    EXPECT_TRUE(gst_buffer_map(buffer, &map, GST_MAP_READ));
    const void* data = map.data;
    gst_buffer_unmap(buffer, &map);
    return data;
}

TEST(FrameMemory, ABlockComesBackOnlyWhenTheLastBufferSharingItIsGone) {
    gst_init(nullptr, nullptr);
    const auto memory = FrameMemory::create(1920 * 1080 * 3 / 2);
    GstBuffer* frame = memory->newBuffer();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(gst_buffer_get_size(frame), 1920u * 1080 * 3 / 2);
    const void* block = pixelsOf(frame);
    // A sender's copy shares the pixels and outlives the capture's own buffer.
    GstBuffer* sent = gst_buffer_copy(frame);
    gst_buffer_unref(frame);
    GstBuffer* next = memory->newBuffer();
    EXPECT_NE(pixelsOf(next), block) << "a block still read by an encoder was handed out again";
    gst_buffer_unref(sent);
    GstBuffer* again = memory->newBuffer();
    EXPECT_EQ(pixelsOf(again), block) << "the block did not come back for the next frame";
    gst_buffer_unref(next);
    gst_buffer_unref(again);
}

TEST(FrameMemory, BuffersLetGoOnOtherThreadsAndAfterTheStoreWasDropped) {
    gst_init(nullptr, nullptr);
    auto memory = FrameMemory::create(64 * 1024);
    for (int round = 0; round < 20; ++round) {
        std::vector<GstBuffer*> out;
        for (int index = 0; index < 8; ++index)
            out.push_back(memory->newBuffer());
        if (round == 19)
            memory.reset();  // the capture ended: the buffers still out free their blocks themselves
        std::vector<std::thread> encoders;
        for (int half = 0; half < 2; ++half)
            encoders.emplace_back([&out, half] {
                for (std::size_t index = half; index < out.size(); index += 2)
                    gst_buffer_unref(out[index]);
            });
        if (memory)
            gst_buffer_unref(memory->newBuffer());  // the capture goes on meanwhile
        for (auto& encoder : encoders)
            encoder.join();
    }
}

}  // namespace
