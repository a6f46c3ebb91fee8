#include "foundation/mouse_cursor_info.h"

#include "tests/support/x_cursor_display.h"

#include <QImage>

namespace {

// A 16 x 16 cursor no theme has: opaque on the left half, half transparent on the right, in
// colours that change along both axes. Pixels as X takes them (premultiplied).
std::vector<uint32_t> PatternPixels() {
    std::vector<uint32_t> pixels;
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 16; ++x) {
            const uint32_t alpha = x < 8 ? 0xFF : 0x80;
            const uint32_t red = x * 16, green = y * 16, blue = 0xFF;
            auto pre = [&](uint32_t channel) { return (channel * alpha + 127) / 255; };
            pixels.push_back(alpha << 24 | pre(red) << 16 | pre(green) << 8 | pre(blue));
        }
    return pixels;
}

const std::vector<uint32_t> kBlank(16 * 16, 0);

class MouseCursorInfoTest : public XCursorDisplayTest {
protected:
    void SetUp() override {
        XCursorDisplayTest::SetUp();
        Info = CurrentCursorTable()->DefaultCursor;  // how the cursor feed starts
    }
    // One reading that must succeed.
    void Read() {
        QString error;
        ASSERT_TRUE(UT_GetMouseCursorInfo2(Info, error));
        EXPECT_TRUE(error.isEmpty());
        EXPECT_EQ(Info.cbSize, 24);
    }
    TScreenInfoIcon Info;
};

TEST_F(MouseCursorInfoTest, StandardShapesAreNamedFromTheTable) {
    const struct {
        const char* themeName;
        const char* name;
        int32_t idx;
    } cases[] = {{"left_ptr", "OCR_NORMAL", 0}, {"hand2", "OCR_HAND", 11}, {"xterm", "OCR_IBEAM", 1},
                 {"default", "OCR_NORMAL", 0},  {"watch", "OCR_WAIT", 2},  {"fleur", "OCR_SIZEALL", 9}};
    ASSERT_TRUE(Client->showThemed("hand2"));  // something other than the first case to start from
    Read();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.themeName);
        ASSERT_TRUE(Client->showThemed(c.themeName));
        Read();
        EXPECT_EQ(Info.Name, QString::fromLatin1(c.name));
        EXPECT_EQ(Info.idx, c.idx);
        EXPECT_FALSE(Info.Custom);
        EXPECT_FALSE(Info.hidden);
        EXPECT_EQ(Info.Img, FindScreenInfoIcon(Info.Name).Img);
        // Still the same cursor: nothing to tell.
        Read();
        EXPECT_FALSE(Info.Changed);
        EXPECT_EQ(Info.Name, QString::fromLatin1(c.name));
    }
}

TEST_F(MouseCursorInfoTest, AnUnnamedCursorIsCustomWithItsImageOnce) {
    const std::vector<uint32_t> pixels = PatternPixels();
    Client->showImage(16, 16, 3, 5, pixels);
    Read();
    EXPECT_EQ(Info.Name, QStringLiteral("CUSTOM"));
    EXPECT_EQ(Info.idx, -1);
    EXPECT_TRUE(Info.Custom);
    EXPECT_TRUE(Info.Changed);
    EXPECT_TRUE(Info.IconChanged);
    EXPECT_FALSE(Info.HIconCreated);
    EXPECT_EQ(Info.IconInfo.xHotspot, 3u);
    EXPECT_EQ(Info.IconInfo.yHotspot, 5u);
    const QImage image = QImage::fromData(Info.Img, "PNG").convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(image.size(), QSize(16, 16));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const QRgb got = image.pixel(x, y);
            EXPECT_EQ(qAlpha(got), x < 8 ? 0xFF : 0x80);
            EXPECT_NEAR(qRed(got), x * 16, 1) << x << "," << y;
            EXPECT_NEAR(qGreen(got), y * 16, 1) << x << "," << y;
            EXPECT_NEAR(qBlue(got), 0xFF, 1) << x << "," << y;
        }

    Read();
    EXPECT_FALSE(Info.Custom);
    EXPECT_FALSE(Info.Changed);
    EXPECT_EQ(Info.Name, QStringLiteral("CUSTOM"));
}

TEST_F(MouseCursorInfoTest, ABlankCursorIsHiddenAndShowingItAgainIsAChangeWithItsName) {
    Read();  // the arrow the feed starts from
    ASSERT_TRUE(Client->showThemed("left_ptr"));
    Read();
    ASSERT_EQ(Info.Name, QStringLiteral("OCR_NORMAL"));

    Client->showImage(16, 16, 0, 0, kBlank);
    Read();
    EXPECT_TRUE(Info.hidden);
    EXPECT_EQ(Info.Name, QStringLiteral("OCR_NONE"));
    EXPECT_TRUE(Info.Changed);
    EXPECT_TRUE(Info.IconChanged);
    EXPECT_FALSE(Info.Custom);
    // Still hidden: nothing to tell.
    Read();
    EXPECT_TRUE(Info.hidden);
    EXPECT_FALSE(Info.Changed);
    EXPECT_EQ(Info.Name, QStringLiteral("OCR_NONE"));

    // The same arrow as the default entry the hidden record was copied from.
    ASSERT_TRUE(Client->showThemed("left_ptr"));
    Read();
    EXPECT_FALSE(Info.hidden);
    EXPECT_TRUE(Info.Changed);
    EXPECT_TRUE(Info.IconChanged);
    EXPECT_EQ(Info.Name, QStringLiteral("OCR_NORMAL"));
}

// One cursor identity (a name an application gave) that goes blank and comes back.
TEST_F(MouseCursorInfoTest, TheSameCursorHiddenAndShownAgainChangesBothWays) {
    const std::vector<uint32_t> pixels = PatternPixels();
    Client->showImage(16, 16, 0, 0, pixels, "app-pen");
    Read();
    ASSERT_EQ(Info.Name, QStringLiteral("CUSTOM"));

    Client->showImage(16, 16, 0, 0, kBlank, "app-pen");
    Read();
    EXPECT_TRUE(Info.hidden);
    EXPECT_EQ(Info.Name, QStringLiteral("OCR_NONE"));
    EXPECT_TRUE(Info.Changed);
    EXPECT_TRUE(Info.IconChanged);

    Client->showImage(16, 16, 0, 0, pixels, "app-pen");
    Read();
    EXPECT_FALSE(Info.hidden);
    EXPECT_TRUE(Info.Changed);
    EXPECT_TRUE(Info.IconChanged);
    EXPECT_EQ(Info.Name, QStringLiteral("CUSTOM"));
    EXPECT_TRUE(Info.Custom);
    EXPECT_FALSE(Info.Img.isEmpty());
}

TEST_F(MouseCursorInfoTest, AMoveAloneSetsOnlyChanged) {
    ASSERT_TRUE(Client->showThemed("hand2"));
    Read();
    Client->movePointer(321, 123);
    Read();
    EXPECT_TRUE(Info.Changed);
    EXPECT_FALSE(Info.IconChanged);
    EXPECT_FALSE(Info.Custom);
    EXPECT_EQ(Info.Position, QPoint(321, 123));
    EXPECT_EQ(Info.Name, QStringLiteral("OCR_HAND"));
    Read();
    EXPECT_FALSE(Info.Changed);
}

TEST(MouseCursorInfoWithoutDisplayTest, FailsWithItsTextAndClearsOnlyTheFlags) {
    ScopedEnvironment display("DISPLAY", ":64999");
    TScreenInfoIcon info;
    info.Name = QStringLiteral("OCR_HAND");
    info.Changed = info.IconChanged = info.Custom = true;
    info.Position = QPoint(5, 6);
    QString error;
    EXPECT_FALSE(UT_GetMouseCursorInfo2(info, error));
    EXPECT_EQ(error, QStringLiteral("CursorInfo Failed"));
    EXPECT_FALSE(info.Changed || info.IconChanged || info.Custom);
    EXPECT_EQ(info.Name, QStringLiteral("OCR_HAND"));
    EXPECT_EQ(info.Position, QPoint(5, 6));
}

}  // namespace
