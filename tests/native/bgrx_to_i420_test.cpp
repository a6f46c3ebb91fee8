// The one-pass conversion of captured frames for the encoders, against BT.601's own definition
// (limited range) computed in floating point, and against itself: what only the changed
// rectangles give must equal a whole conversion of the same image.

#include "native/quol/bgrx_to_i420.h"

#include <gst/video/video.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>

namespace {

using quol::BgrxToI420;
using quol::ChangedRect;
using quol::I420Image;

struct Image {
    int width, height, stride;
    std::vector<std::uint8_t> pixels;
    Image(int w, int h) : width(w), height(h), stride(w * 4 + 16), pixels(static_cast<std::size_t>(stride) * h) {}
    void fill(const ChangedRect& rect, int red, int green, int blue) {
        for (int y = rect.y; y < rect.y + rect.height; ++y)
            for (int x = rect.x; x < rect.x + rect.width; ++x) {
                std::uint8_t* pixel = pixels.data() + static_cast<std::size_t>(y) * stride + x * 4;
                pixel[0] = static_cast<std::uint8_t>(blue);
                pixel[1] = static_cast<std::uint8_t>(green);
                pixel[2] = static_cast<std::uint8_t>(red);
                pixel[3] = 0;
            }
    }
    void noise(unsigned seed) {
        std::mt19937 random(seed);
        for (auto& byte : pixels)
            byte = static_cast<std::uint8_t>(random());
    }
};

struct Yuv {
    int y, u, v;
};

Yuv bt601(int red, int green, int blue) {
    const double r = red / 255.0, g = green / 255.0, b = blue / 255.0;
    const double y = 0.299 * r + 0.587 * g + 0.114 * b;
    return {static_cast<int>(std::lround(16 + 219 * y)), static_cast<int>(std::lround(128 + 224 * (b - y) / 1.772)),
            static_cast<int>(std::lround(128 + 224 * (r - y) / 1.402))};
}

TEST(BgrxToI420, AColourConvertsAsBt601LimitedRangeDefinesIt) {
    const int colours[][3] = {{0, 0, 0},     {255, 255, 255}, {255, 0, 0},     {0, 255, 0},   {0, 0, 255},
                              {200, 40, 40}, {40, 180, 60},   {30, 60, 200},   {128, 128, 128}, {235, 220, 10}};
    BgrxToI420 converter(1);
    for (const auto& colour : colours) {
        Image image(6, 4);
        image.fill({0, 0, 6, 4}, colour[0], colour[1], colour[2]);
        I420Image picture;
        converter.convert(image.pixels.data(), image.stride, image.width, image.height, {}, picture);
        const Yuv expected = bt601(colour[0], colour[1], colour[2]);
        SCOPED_TRACE(::testing::Message() << colour[0] << "," << colour[1] << "," << colour[2]);
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 6; ++column)
                EXPECT_NEAR(picture.luma()[row * picture.lumaStride() + column], expected.y, 1);
        for (int index = 0; index < picture.chromaStride() * 2; ++index)
            if (index % picture.chromaStride() < picture.chromaWidth()) {
                EXPECT_NEAR(picture.u()[index], expected.u, 1);
                EXPECT_NEAR(picture.v()[index], expected.v, 1);
            }
    }
}

TEST(BgrxToI420, ThePictureIsLaidOutAsTheFrameworkLaysOutI420) {
    for (const auto& [width, height] : {std::pair{1920, 1080}, {1366, 768}, {1921, 1081}, {7, 5}, {2, 1}}) {
        GstVideoInfo info;
        ASSERT_TRUE(gst_video_info_set_format(&info, GST_VIDEO_FORMAT_I420, width, height));
        I420Image picture;
        picture.width = width;
        picture.height = height;
        picture.bytes.resize(picture.size());
        SCOPED_TRACE(::testing::Message() << width << "x" << height);
        EXPECT_EQ(picture.size(), GST_VIDEO_INFO_SIZE(&info));
        EXPECT_EQ(picture.lumaStride(), GST_VIDEO_INFO_PLANE_STRIDE(&info, 0));
        EXPECT_EQ(picture.chromaStride(), GST_VIDEO_INFO_PLANE_STRIDE(&info, 1));
        EXPECT_EQ(picture.chromaStride(), GST_VIDEO_INFO_PLANE_STRIDE(&info, 2));
        EXPECT_EQ(picture.u() - picture.luma(), static_cast<std::ptrdiff_t>(GST_VIDEO_INFO_PLANE_OFFSET(&info, 1)));
        EXPECT_EQ(picture.v() - picture.luma(), static_cast<std::ptrdiff_t>(GST_VIDEO_INFO_PLANE_OFFSET(&info, 2)));
    }
}

// Chroma is the average of each 2x2 block; an odd last row or column averages with itself.
TEST(BgrxToI420, ChromaAveragesEachBlockAndOddEdgesStandAlone) {
    Image image(3, 3);
    image.fill({0, 0, 3, 3}, 0, 0, 0);
    image.fill({0, 0, 1, 1}, 255, 255, 255);  // one of four in the first block
    image.fill({2, 2, 1, 1}, 0, 0, 255);      // the corner block alone
    I420Image picture;
    BgrxToI420(1).convert(image.pixels.data(), image.stride, 3, 3, {}, picture);
    EXPECT_EQ(picture.luma()[0], 235);
    EXPECT_EQ(picture.luma()[1], 16);
    EXPECT_EQ(picture.u()[0], 128);
    EXPECT_EQ(picture.u()[picture.chromaStride() + 1], bt601(0, 0, 255).u);
    EXPECT_EQ(picture.v()[picture.chromaStride() + 1], bt601(0, 0, 255).v);
    EXPECT_EQ(picture.luma()[picture.lumaStride() * 2 + 2], bt601(0, 0, 255).y);
}

// Sizes with odd edges and with rows that GStreamer pads; rectangles that start on odd
// coordinates; a frame large enough to be split over threads.
TEST(BgrxToI420, ChangedRectanglesGiveWhatAWholeConversionGives) {
    struct Case {
        int width, height;
        std::vector<ChangedRect> changed;
    };
    const Case cases[] = {
        {1366, 768, {{1, 1, 3, 3}, {700, 301, 201, 33}, {1365, 767, 1, 1}}},
        {1921, 1081, {{0, 0, 1921, 1081}}},
        {1920, 1080, {{861, 525, 200, 30}, {0, 1079, 1920, 1}}},
        {7, 5, {{5, 3, 2, 2}}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(::testing::Message() << test.width << "x" << test.height);
        Image image(test.width, test.height);
        image.noise(1);
        BgrxToI420 threaded(4), single(1);
        I420Image updated, whole;
        threaded.convert(image.pixels.data(), image.stride, test.width, test.height, {}, updated);
        Image changed = image;
        changed.noise(2);
        // Only the rectangles take the new pixels.
        for (const auto& rect : test.changed)
            for (int y = rect.y; y < rect.y + rect.height; ++y)
                std::copy_n(changed.pixels.begin() + y * image.stride + rect.x * 4, rect.width * 4,
                            image.pixels.begin() + y * image.stride + rect.x * 4);
        threaded.convert(image.pixels.data(), image.stride, test.width, test.height, test.changed, updated);
        single.convert(image.pixels.data(), image.stride, test.width, test.height, {}, whole);
        EXPECT_TRUE(updated.bytes == whole.bytes);
    }
}

}  // namespace
