// The busy bar: its frames (right end out, then left end after it, restart after 500 frames), one
// bar however often it is shown, a harmless hide, and the orange drawn on the strip.

#include "tests/support/qt_pump_until.h"
#include "ui/busy_indicator.h"

#include <QApplication>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

TEST(BusyBarAnimation, TheRightEndRunsOutThenTheLeftEndFollowsAndBothStartAgain) {
    BusyBarAnimation animation(148);
    ASSERT_EQ(animation.step(), 2);
    // Phase 0: 75 frames take the right end past 148, where it stops at the end.
    for (int frame = 0; frame < 74; ++frame)
        animation.advance();
    EXPECT_EQ(animation.right(), 148);
    EXPECT_EQ(animation.left(), 0);
    animation.advance();
    EXPECT_EQ(animation.right(), 148);
    // Phase 1: the left end follows by a step a frame until it reaches the right end.
    animation.advance();
    EXPECT_EQ(animation.left(), 2);
    for (int frame = 0; frame < 73; ++frame)
        animation.advance();
    EXPECT_EQ(animation.left(), 0);
    EXPECT_EQ(animation.right(), 0);
    animation.advance();
    EXPECT_EQ(animation.right(), 2);

    // The 500th frame starts everything again.
    while (animation.frames() != 0)
        animation.advance();
    EXPECT_EQ(animation.left(), 0);
    EXPECT_EQ(animation.right(), 0);
}

TEST(BusyBarAnimation, ANarrowStripStillMoves) {
    BusyBarAnimation animation(20);
    animation.advance();
    EXPECT_EQ(animation.right(), 1);
}

TEST(BusyIndicator, ShowingTwiceRunsOneBarAndHidingTwiceIsHarmless) {
    QWidget window;
    QWidget container(&window);
    BusyIndicator busy(&container);
    window.show();
    busy.HideThreadBar();
    EXPECT_FALSE(busy.bar()->running());

    busy.ShowThreadBar();
    ASSERT_TRUE(busy.bar()->running());
    EXPECT_TRUE(busy.message()->isVisible());
    ASSERT_TRUE(PumpQtUntil([&] { return busy.bar()->animation().frames() > 0; }, std::chrono::seconds(10)));
    const int frames = busy.bar()->animation().frames();
    busy.ShowThreadBar();
    // Still the same animation: a second show does not restart it.
    EXPECT_GE(busy.bar()->animation().frames(), frames);
    EXPECT_EQ(window.findChildren<QWidget*>(QStringLiteral("pnlThreadBar")).size(), 1);

    // The strip shows the orange between the bar's ends.
    const QImage picture = busy.bar()->grab().toImage();
    const QRect area = busy.bar()->paintRect();
    const int x = area.left() + (busy.bar()->animation().left() + busy.bar()->animation().right()) / 2;
    if (busy.bar()->animation().right() > busy.bar()->animation().left())
        EXPECT_EQ(picture.pixelColor(x, area.center().y()), QColor(0xF4, 0x43, 0x0C));

    busy.HideThreadBar();
    busy.HideThreadBar();
    EXPECT_FALSE(busy.bar()->running());
    EXPECT_TRUE(busy.bar()->isHidden());
    EXPECT_TRUE(busy.message()->isHidden());
}

}  // namespace
