// The idle nudge on a real X server: the pointer stays where it is and the server counts the user
// active again; a server that is gone makes it a nudge that did not happen.

#include "tests/support/poll_until.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/xvfb_display.h"
#include "ui/idle_nudge.h"

#include <gtest/gtest.h>
#include <thread>

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

namespace {

using namespace std::chrono_literals;

unsigned long IdleMs(Display* x) {
    XScreenSaverInfo info{};
    XScreenSaverQueryInfo(x, DefaultRootWindow(x), &info);
    return info.idle;
}

std::pair<int, int> Pointer(Display* x) {
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, winX = 0, winY = 0;
    unsigned int mask = 0;
    XQueryPointer(x, DefaultRootWindow(x), &root, &child, &rootX, &rootY, &winX, &winY, &mask);
    return {rootX, rootY};
}

TEST(IdleNudge, ThePointerStaysWhereItIsAndTheServerCountsTheUserActive) {
    XvfbDisplay xvfb(800, 600);
    ASSERT_TRUE(xvfb.started());
    ScopedEnvironment display("DISPLAY", xvfb.name().toStdString());
    Display* x = XOpenDisplay(xvfb.name().toLocal8Bit().constData());
    ASSERT_NE(x, nullptr);
    XWarpPointer(x, 0, DefaultRootWindow(x), 0, 0, 0, 0, 321, 123);
    XSync(x, False);
    ASSERT_TRUE(PollUntil([&] { return IdleMs(x) >= 1500; }, [] { std::this_thread::sleep_for(50ms); }, 20s));

    IdleNudge nudge;
    EXPECT_TRUE(nudge.Nudge());
    EXPECT_LT(IdleMs(x), 1000u) << "the server still counts the user idle";
    EXPECT_EQ(Pointer(x), std::make_pair(321, 123));
    XCloseDisplay(x);

    xvfb.kill();
    EXPECT_FALSE(nudge.Nudge());
}

}  // namespace
