#include "ui/viewer/host_cursor_images.h"

#include "tests/ui/viewer/picture_probe.h"

#include <QPixmap>
#include <gtest/gtest.h>

namespace {

using picture_probe::SolidPng;

TScreenInfoIcon Cursor(const char* Name, bool Custom, const QByteArray& Img) {
    TScreenInfoIcon info;
    info.Name = QString::fromLatin1(Name);
    info.Custom = Custom;
    info.Img = Img;
    info.IconInfo = TIconInfo{.xHotspot = 2, .yHotspot = 7};
    return info;
}

TEST(HostCursorImages, AStandardCursorIsDecodedOnceByNameACustomOneWheneverItsImageChanges) {
    THostCursorImages images;
    EXPECT_EQ(images.Picture(Cursor("OCR_HAND", false, SolidPng(Qt::red, 32))).pixelColor(1, 1), QColor(Qt::red));
    // The name stands for the shape: a later image under the same name is not decoded again.
    EXPECT_EQ(images.Picture(Cursor("OCR_HAND", false, SolidPng(Qt::blue, 32))).pixelColor(1, 1), QColor(Qt::red));
    EXPECT_EQ(images.Picture(Cursor("CUSTOM", true, SolidPng(Qt::green, 24))).size(), QSize(24, 24));
    EXPECT_EQ(images.Picture(Cursor("CUSTOM", true, SolidPng(Qt::blue, 16))).pixelColor(1, 1), QColor(Qt::blue));
    EXPECT_TRUE(images.Picture(Cursor("OCR_IBEAM", false, {})).isNull());
    EXPECT_TRUE(images.Picture(Cursor("OCR_CROSS", false, QByteArray("not a png"))).isNull());
}

TEST(HostCursorImages, ACustomLocalCursorKeepsItsHotSpotAndTheLastGoodImage) {
    THostCursorImages images;
    EXPECT_FALSE(images.CustomCursor(Cursor("CUSTOM", true, QByteArray("not a png"))));
    const auto first = images.CustomCursor(Cursor("CUSTOM", true, SolidPng(Qt::cyan, 20)));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->hotSpot(), QPoint(2, 7));
    EXPECT_EQ(first->pixmap().size(), QSize(20, 20));
    const auto kept = images.CustomCursor(Cursor("CUSTOM", true, QByteArray("broken")));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->pixmap().size(), QSize(20, 20));
}

TEST(HostCursorImages, EveryStandardKindHasItsQtShape) {
    const std::pair<int32_t, Qt::CursorShape> cases[] = {
        {0, Qt::ArrowCursor},        {-2, Qt::ArrowCursor},       {-3, Qt::CrossCursor},
        {-4, Qt::IBeamCursor},       {-6, Qt::SizeBDiagCursor},   {-7, Qt::SizeVerCursor},
        {-8, Qt::SizeFDiagCursor},   {-9, Qt::SizeHorCursor},     {-10, Qt::UpArrowCursor},
        {-11, Qt::WaitCursor},       {-18, Qt::ForbiddenCursor},  {-19, Qt::BusyCursor},
        {-20, Qt::WhatsThisCursor},  {-21, Qt::PointingHandCursor}, {-22, Qt::SizeAllCursor},
        {42, Qt::ArrowCursor},
    };
    for (const auto& [kind, shape] : cases)
        EXPECT_EQ(CursorShapeOfKind(kind), shape) << kind;
}

}  // namespace
