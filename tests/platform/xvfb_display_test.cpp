#include "tests/support/xvfb_display.h"

#include "tests/support/finished_child_process.h"

#include <gtest/gtest.h>

TEST(XvfbDisplay, StartsAPrivateDisplayThatAcceptsClients) {
    XvfbDisplay display(800, 600);
    ASSERT_TRUE(display.started());
    const FinishedChild xrandr = RunChildToEnd(QStringLiteral("xrandr"), {QStringLiteral("--current")},
                                               {.environment = {{"DISPLAY", display.name().toStdString()}}});
    EXPECT_EQ(xrandr.exitCode, 0) << xrandr.errors;
    EXPECT_NE(xrandr.output.find("800 x 600"), std::string::npos) << xrandr.output;
}
