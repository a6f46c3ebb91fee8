#include "transport/frame_buffer.h"

#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <tuple>

namespace {

std::vector<uint8_t> Counting(size_t size) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = uint8_t(i);
    return bytes;
}

const uint8_t* Address(const TFrameBuffer& buffer) {
    return buffer.Read([](const TFrameView& frame) { return frame.Bytes; });
}

TEST(FrameBufferTest, TheBufferGrowsButNeverShrinksAndCopiesOnlyTheRows) {
    TFrameBuffer buffer;
    const std::vector<uint8_t> large = Counting(8 * 4 * 6), small(2 * 4 * 3, 9);
    buffer.Store(large.data(), 8, 6, 4, 0);
    TFrameCopy copy = buffer.Copy();
    EXPECT_EQ(copy.Bytes, large);
    EXPECT_EQ(std::tie(copy.Width, copy.Height, copy.Bpp, copy.Stride), std::make_tuple(8, 6, 4, 32));
    EXPECT_EQ(buffer.Capacity(), 192);

    const uint8_t* address = Address(buffer);
    buffer.Store(small.data(), 2, 3, 4, 0);
    EXPECT_EQ(Address(buffer), address);
    EXPECT_EQ(buffer.Capacity(), 192);
    copy = buffer.Copy();
    EXPECT_EQ(copy.Bytes, small);
    EXPECT_EQ(std::tie(copy.Width, copy.Height, copy.Stride), std::make_tuple(2, 3, 8));

    // Rows further apart than their length: only the rows are copied.
    buffer.Store(large.data(), 2, 3, 4, 32);
    copy = buffer.Copy();
    EXPECT_EQ(std::vector<uint8_t>(copy.Bytes.begin() + 8, copy.Bytes.begin() + 16),
              std::vector<uint8_t>(large.begin() + 32, large.begin() + 40));
}

TEST(FrameBufferTest, WhatIsNotAFrameLeavesTheHeldFrameAlone) {
    TFrameBuffer buffer;
    const std::vector<uint8_t> frame = Counting(2 * 4 * 3);
    buffer.Store(frame.data(), 2, 3, 4, 0);
    for (const auto& [source, w, h, bpp, stride] :
         {std::tuple{frame.data(), 0, 3, 4, 0}, {frame.data(), 2, -1, 4, 0}, {frame.data(), 2, 3, 0, 0},
          {static_cast<const uint8_t*>(nullptr), 2, 3, 4, 0}, {frame.data(), 2, 3, 4, 4},
          {frame.data(), 1 << 30, 1, 4, 0}}) {
        buffer.Store(source, w, h, bpp, stride);
        EXPECT_EQ(buffer.Copy().Bytes, frame);
    }
}

TEST(FrameBufferTest, ClearingAndAdoptingForgetTheFrame) {
    TFrameBuffer buffer;
    const std::vector<uint8_t> frame(16, 7);
    buffer.Store(frame.data(), 2, 2, 4, 0);
    buffer.Clear();
    EXPECT_EQ(Address(buffer), nullptr);
    EXPECT_EQ(buffer.Capacity(), 0);
    EXPECT_TRUE(buffer.Copy().Bytes.empty());

    buffer.Adopt(std::make_unique<uint8_t[]>(64), 64);
    EXPECT_EQ(buffer.Capacity(), 64);
    EXPECT_EQ(buffer.Copy().Width, 0);
    buffer.Store(frame.data(), 2, 2, 4, 0);
    EXPECT_EQ(buffer.Capacity(), 64);  // the adopted bytes are used
}

TEST(FrameBufferTest, TheRenderPathSkipsAFrameWhileAReaderHoldsTheBuffer) {
    TFrameBuffer buffer;
    const std::vector<uint8_t> first(16, 1), second(64, 2);
    ASSERT_TRUE(buffer.TryStore(first.data(), 2, 2, 4, 0));
    buffer.Read([&](const TFrameView& frame) {
        bool stored = true;
        std::thread([&] { stored = buffer.TryStore(second.data(), 4, 4, 4, 0); }).join();
        EXPECT_FALSE(stored);
        EXPECT_EQ(frame.Width, 2);
        EXPECT_EQ(frame.Bytes[0], 1);
    });
    EXPECT_TRUE(buffer.TryStore(second.data(), 4, 4, 4, 0));
    EXPECT_EQ(buffer.Copy().Bytes, second);
}

// A render thread storing frames of changing size while readers copy: every copy is one whole
// frame (all its bytes the same value, its length its size), never a mix of two.
TEST(FrameBufferTest, ReadersNeverSeeATornFrame) {
    TFrameBuffer buffer;
    std::atomic<bool> stop{false};
    std::thread render([&] {
        for (uint8_t n = 1; !stop; ++n) {
            const int side = 2 + n % 7;
            const std::vector<uint8_t> frame(size_t(side * side * 4), n);
            buffer.TryStore(frame.data(), side, side, 4, 0);
        }
    });
    for (int i = 0; i < 2000; ++i) {
        const TFrameCopy copy = buffer.Copy();
        if (copy.Bytes.empty())
            continue;
        ASSERT_EQ(copy.Bytes.size(), size_t(copy.Width) * copy.Height * 4);
        ASSERT_EQ(std::count(copy.Bytes.begin(), copy.Bytes.end(), copy.Bytes[0]), ptrdiff_t(copy.Bytes.size()));
    }
    stop = true;
    render.join();
}

}  // namespace
