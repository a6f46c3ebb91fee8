#include "foundation/bitmap_streams.h"

#include "foundation/global_vars.h"
#include "tests/support/qt_gtest_printers.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

// A 3 x 2 source whose blue channel is the pixel's x * 40 + y * 100, green 255 - that, red 7.
TBitmap24 Gradient() {
    TBitmap24 b{3, 2, {}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            const int v = x * 40 + y * 100;
            b.Bgr.insert(b.Bgr.end(), {uint8_t(v), uint8_t(255 - v), 7});
        }
    return b;
}

QImage ReadBmp(const QByteArray& file) { return QImage::fromData(file, "BMP"); }

}  // namespace

TEST(BitmapStreams, BilinearResizeMatchesHandComputedPixels) {
    // Target 4 x 3 from 3 x 2: sx = 4 / 2 = 2, sy = 3 / 1 = 3; target (x, y) reads (x / 2, y / 3).
    // Blue at (x, y) = 40 * x / 2 + 100 * y / 3 (the source is linear, so bilinear is exact):
    //   y 0: 0, 20, 40, 60;  y 1: 33.33 -> 33, 53.33 -> 53, 73.33 -> 73, 93.33 -> 93;
    //   y 2: 66.67 -> 67, 86.67 -> 87, 106.67 -> 107, 126.67 -> 127.
    TBitmap24 b = Gradient();
    ASSERT_TRUE(GF_ResizeBitmapBilinear(b, 4, 3));
    ASSERT_EQ(b.Width, 4);
    ASSERT_EQ(b.Height, 3);
    const int blue[3][4] = {{0, 20, 40, 60}, {33, 53, 73, 93}, {67, 87, 107, 127}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            const uint8_t* p = &b.Bgr[(size_t(y) * 4 + x) * 3];
            EXPECT_EQ(p[0], blue[y][x]) << x << "," << y;
            EXPECT_EQ(p[1], 255 - blue[y][x]) << x << "," << y;
            EXPECT_EQ(p[2], 7) << x << "," << y;
        }
}

TEST(BitmapStreams, NonLinearSourceWeighsFourNeighbours) {
    // 2 x 2 with one bright corner; target 3 x 3: sx = sy = 3, target (1, 1) reads (1/3, 1/3):
    // 200 * (1/3) * (1/3) = 22.2 -> 22; (2, 2) reads (2/3, 2/3): 200 * 4/9 = 88.9 -> 89.
    TBitmap24 b{2, 2, {0, 0, 0, 0, 0, 0, 0, 0, 0, 200, 200, 200}};
    ASSERT_TRUE(GF_ResizeBitmapBilinear(b, 3, 3));
    EXPECT_EQ(b.Bgr[(1 * 3 + 1) * 3], 22);
    EXPECT_EQ(b.Bgr[(2 * 3 + 2) * 3], 89);
    EXPECT_EQ(b.Bgr[(2 * 3 + 1) * 3], 44);  // (1/3, 2/3): 200 * 2/9 = 44.4
    EXPECT_EQ(b.Bgr[0], 0);
}

TEST(BitmapStreams, SourceOnePixelWideOrHighCannotBeScaled) {
    for (const auto& [w, h] : {std::pair{1, 5}, std::pair{5, 1}, std::pair{1, 1}}) {
        TBitmap24 b{w, h, std::vector<uint8_t>(size_t(w) * h * 3, 9)};
        EXPECT_FALSE(GF_ResizeBitmapBilinear(b, 4, 4)) << w << "x" << h;
        EXPECT_EQ(b.Width, w);
        const std::vector<uint8_t> bgra(size_t(w) * h * 4, 9);
        EXPECT_TRUE(GF_BitmapStreamFromBGRA(bgra.data(), w, h).isEmpty()) << w << "x" << h;
    }
    TBitmap24 b = Gradient();
    EXPECT_FALSE(GF_ResizeBitmapBilinear(b, 0, 4));
}

TEST(BitmapStreams, RgbStreamReadsBackAsA24BitBmp) {
    // 3 x 2, red first; a width of 3 pads every row of 9 bytes to 12.
    const uint8_t rgb[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30, 40, 50, 60, 70, 80, 90};
    const QByteArray file = GF_BitmapStreamFromRGB(rgb, sizeof rgb, 3, 2);
    ASSERT_EQ(file.size(), 54 + 2 * 12);
    EXPECT_EQ(file.mid(28, 2), QByteArray("\x18\x00", 2));  // 24 bits per pixel
    const QImage image = ReadBmp(file);
    ASSERT_FALSE(image.isNull());
    ASSERT_EQ(image.size(), QSize(3, 2));
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(2, 0), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(1, 1), qRgb(40, 50, 60));
    EXPECT_TRUE(GF_BitmapStreamFromRGB(rgb, sizeof rgb - 1, 3, 2).isEmpty());  // one byte short
    EXPECT_TRUE(GF_BitmapStreamFromRGB(rgb, sizeof rgb, 0, 2).isEmpty());
}

TEST(BitmapStreams, BgraStreamIsTheThumbnailSize) {
    GV_ThumbnailWidth = 4;
    GV_ThumbnailHeight = 3;
    // The gradient as BGRA (alpha ignored).
    const TBitmap24 source = Gradient();
    std::vector<uint8_t> bgra;
    for (size_t i = 0; i < source.Bgr.size(); i += 3)
        bgra.insert(bgra.end(), {source.Bgr[i], source.Bgr[i + 1], source.Bgr[i + 2], 0x80});
    const QImage image = ReadBmp(GF_BitmapStreamFromBGRA(bgra.data(), 3, 2));
    ASSERT_EQ(image.size(), QSize(4, 3));
    EXPECT_EQ(image.pixel(1, 1), qRgb(7, 255 - 53, 53));
    EXPECT_EQ(image.pixel(3, 2), qRgb(7, 255 - 127, 127));
    EXPECT_EQ(qAlpha(image.pixel(3, 2)), 255);
}
