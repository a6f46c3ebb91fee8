#include "foundation/cursor_table.h"

#include "tests/support/x_cursor_display.h"

#include <QImage>

namespace {

using CursorTableTest = XCursorDisplayTest;

TEST_F(CursorTableTest, FifteenShapesInTheirOrderWithTheirKindsAndImages) {
    const struct {
        const char* name;
        int32_t kind;
    } expected[] = {{"OCR_NORMAL", 0},       {"OCR_IBEAM", -4},       {"OCR_WAIT", -11},   {"OCR_CROSS", -3},
                    {"OCR_UP", -10},         {"OCR_SIZENWSE", -8},    {"OCR_SIZENESW", -6}, {"OCR_SIZEWE", -9},
                    {"OCR_SIZENS", -7},      {"OCR_SIZEALL", -22},    {"OCR_NO", -18},     {"OCR_HAND", -21},
                    {"OCR_APPSTARTING", -19}, {"OCR_HELP", -20},      {"OCR_ARROW", -2}};
    const auto table = CurrentCursorTable();
    ASSERT_EQ(table->CursorTable.size(), 15u);
    for (size_t i = 0; i < 15; ++i) {
        const TScreenInfoIcon& entry = table->CursorTable[i];
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(entry.Name, QString::fromLatin1(expected[i].name));
        EXPECT_EQ(CursorNameToOCR(entry.Name), expected[i].kind);
        EXPECT_FALSE(entry.Custom);
        const QImage image = QImage::fromData(entry.Img, "PNG");
        EXPECT_FALSE(image.isNull());
    }
    EXPECT_EQ(table->CursorTable[0].Cur.name, QStringLiteral("left_ptr"));
    EXPECT_EQ(table->CursorTable[14].Cur, table->CursorTable[0].Cur);
}

TEST_F(CursorTableTest, TheDefaultIsTheArrowAtIndexZeroStandingStill) {
    const auto table = CurrentCursorTable();
    const TScreenInfoIcon& standard = table->DefaultCursor;
    EXPECT_EQ(standard.Name, QStringLiteral("OCR_NORMAL"));
    EXPECT_EQ(standard.idx, 0);
    EXPECT_EQ(standard.Position, QPoint(0, 0));
    EXPECT_TRUE(standard.Changed);
    EXPECT_FALSE(standard.IconChanged);
    EXPECT_FALSE(standard.Custom);
    EXPECT_EQ(standard.Img, table->CursorTable[0].Img);
}

TEST_F(CursorTableTest, TheSystemIBeamIsAlwaysTheCustomIBeam) {
    const TScreenInfoIcon ibeam = FindScreenInfoIcon(QStringLiteral("OCR_IBEAM"));
    const QImage image = QImage::fromData(ibeam.Img, "PNG").convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(image.size(), QSize(32, 32));
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const bool drawn = (x == 16 && y >= 8 && y <= 23) || ((y == 8 || y == 23) && x >= 11 && x <= 21);
            EXPECT_EQ(image.pixel(x, y), drawn ? 0xFF000000u : 0u) << x << "," << y;
        }
}

TEST_F(CursorTableTest, LookupsByNameAreCaseSensitiveAndFallBackToTheDefault) {
    EXPECT_EQ(FindScreenInfoIcon(QStringLiteral("OCR_HAND")).Name, QStringLiteral("OCR_HAND"));
    for (const char* name : {"ocr_hand", "OCR_NONE", "CUSTOM", ""}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(FindScreenInfoIcon(QString::fromLatin1(name)).Name, QStringLiteral("OCR_NORMAL"));
        EXPECT_EQ(FindScreenInfoIcon(QString::fromLatin1(name)).idx, 0);
        EXPECT_EQ(CursorNameToOCR(QString::fromLatin1(name)), 0);
    }
}

}  // namespace
