#include "foundation/cursor_serializer.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

bool Opaque(const CursorBitmap& bitmap, int x, int y) { return bitmap.argb[size_t(y * bitmap.width + x)] == 0xFF000000u; }

TEST(CursorSerializerTest, TheCustomIBeamOf32HasItsStemAndSerifsExactly) {
    const CursorBitmap ibeam = TCursorSerializer::CreateCustomIBeamCursorImage(32, 32);
    ASSERT_EQ(ibeam.width, 32);
    ASSERT_EQ(ibeam.height, 32);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const bool stem = x == 16 && y >= 8 && y <= 23;
            const bool serif = (y == 8 || y == 23) && x >= 11 && x <= 21;
            const uint32_t pixel = ibeam.argb[size_t(y * 32 + x)];
            EXPECT_EQ(pixel, stem || serif ? 0xFF000000u : 0u) << x << "," << y;
        }
    }
}

TEST(CursorSerializerTest, TinyIBeamsStayInside) {
    for (int size : {1, 2, 3}) {
        const CursorBitmap ibeam = TCursorSerializer::CreateCustomIBeamCursorImage(size, size);
        EXPECT_EQ(ibeam.argb.size(), size_t(size * size));
        EXPECT_TRUE(Opaque(ibeam, size / 2, (size - size / 2) / 2));
    }
    EXPECT_TRUE(TCursorSerializer::CreateCustomIBeamCursorImage(0, 32).argb.empty());
}

TEST(CursorSerializerTest, PremultipliedPixelsComeOutStraightInThePng) {
    CursorImage cursor;
    cursor.width = 4;
    cursor.height = 1;
    // Opaque red; half-transparent white (premultiplied 0x80 each); a quarter-alpha blue;
    // fully transparent.
    cursor.pixels = {0xFFFF0000u, 0x80808080u, 0x40000040u, 0x00000000u};
    const CursorBitmap bitmap = TCursorSerializer::CreateCursorImage(cursor);
    ASSERT_EQ(bitmap.argb.size(), 4u);
    EXPECT_EQ(bitmap.argb[0], 0xFFFF0000u);
    EXPECT_EQ(bitmap.argb[1], 0x80FFFFFFu);
    EXPECT_EQ(bitmap.argb[2], 0x400000FFu);
    EXPECT_EQ(bitmap.argb[3], 0u);

    const QImage png = QImage::fromData(EncodeCursorPng(bitmap), "PNG").convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(png.size(), QSize(4, 1));
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(png.pixel(x, 0), bitmap.argb[size_t(x)]) << x;
}

TEST(CursorSerializerTest, AnImageThatDoesNotMatchItsSizeGivesNothing) {
    CursorImage cursor;
    cursor.width = 3;
    cursor.height = 3;
    cursor.pixels.assign(8, 0xFFFFFFFFu);
    EXPECT_TRUE(TCursorSerializer::CreateCursorImage(cursor).argb.empty());
    EXPECT_TRUE(EncodeCursorPng({}).isEmpty());
    EXPECT_TRUE(EncodeCursorPng(CursorBitmap{2, 2, {1, 2, 3}}).isEmpty());
}

}  // namespace
