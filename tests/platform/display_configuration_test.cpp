// The monitors of a real X server with their display modes, mode switches through RandR, the
// monitors' power, and the notifications of display changes, on Xvfb.
#include "platform/display_change_watch.h"
#include "platform/display_configuration.h"
#include "tests/support/platform_log_capture.h"
#include "tests/support/x_server_cutter.h"
#include "tests/support/xvfb_display.h"
#include "tests/support/xvfb_test_modes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>
// Xlib last: its macros clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

namespace {

using namespace std::chrono_literals;

struct ModeSeen {
    int width;
    int height;
    int refreshHz;
    bool operator==(const ModeSeen&) const = default;
};

std::vector<ModeSeen> Seen(const std::vector<DisplayMode>& modes) {
    std::vector<ModeSeen> seen;
    for (const DisplayMode& mode : modes)
        seen.push_back({mode.width, mode.height, mode.refreshHz});
    return seen;
}

template <class Pred>
bool WaitFor(Pred&& done, std::chrono::seconds limit = 20s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

class DisplayConfigurationTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Xvfb.started());
        ASSERT_TRUE(AddTestModes(Xvfb.name()));
    }
    // The mode of that size and rate of that monitor.
    DisplayMode ModeOf(int width, int height, int refreshHz, std::size_t monitor = 0) {
        const std::vector<MonitorModes> monitors = Displays->monitors();
        for (const DisplayMode& mode : monitors.at(monitor).modes)
            if (mode.width == width && mode.height == height && mode.refreshHz == refreshHz)
                return mode;
        ADD_FAILURE() << "no mode " << width << "x" << height << "@" << refreshHz;
        return {};
    }
    bool SetMonitor(const char* name, const char* geometry) {
        return RunXCommand(Xvfb.name(), QStringLiteral("xrandr"),
                           {QStringLiteral("--setmonitor"), QLatin1String(name), QLatin1String(geometry),
                            QStringLiteral("none")});
    }
    int ScreenSaverState() {
        Display* display = XOpenDisplay(Xvfb.name().toLocal8Bit().constData());
        XScreenSaverInfo* info = XScreenSaverAllocInfo();
        XScreenSaverQueryInfo(display, DefaultRootWindow(display), info);
        const int state = info->state;
        XFree(info);
        XCloseDisplay(display);
        return state;
    }

    XvfbDisplay Xvfb{1920, 1080};
    std::shared_ptr<IDisplayConfiguration> Displays = IDisplayConfiguration::create(Xvfb.name());
};

TEST_F(DisplayConfigurationTest, TheMonitorListsItsOutputsModesWithTheirRatesAndTheRootDepth) {
    const std::vector<MonitorModes> monitors = Displays->monitors();
    ASSERT_EQ(monitors.size(), 1u);
    EXPECT_EQ(monitors[0].area.name, "screen");
    EXPECT_EQ(monitors[0].area.width, 1920);
    EXPECT_EQ(monitors[0].area.outputs.size(), 1u);
    // Xvfb's start mode has no timing, hence no rate.
    const std::vector<ModeSeen> expected{{1920, 1080, 0}, {1920, 1080, 60}, {1920, 1080, 59}, {1280, 720, 60}};
    EXPECT_EQ(Seen(monitors[0].modes), expected);
    for (const DisplayMode& mode : monitors[0].modes) {
        EXPECT_EQ(mode.depth, 24);
        EXPECT_EQ(mode.output, monitors[0].area.outputs[0]);
    }
}

TEST_F(DisplayConfigurationTest, VirtualMonitorsComeInTheProgramsNumberingWithoutModes) {
    ASSERT_TRUE(SetMonitor("left", "960/100x1080/100+0+0"));
    ASSERT_TRUE(SetMonitor("right", "960/100x1080/100+960+0"));
    const std::vector<MonitorModes> monitors = Displays->monitors();
    const std::vector<MonitorArea> areas = ListXMonitors(Xvfb.name().toStdString());
    ASSERT_EQ(monitors.size(), areas.size());
    ASSERT_EQ(monitors.size(), 3u);
    for (std::size_t i = 0; i < areas.size(); ++i) {
        EXPECT_EQ(monitors[i].area, areas[i]);
        EXPECT_EQ(monitors[i].area.name, areas[i].name);
        EXPECT_EQ(monitors[i].modes.empty(), areas[i].outputs.empty()) << areas[i].name;
    }
    EXPECT_EQ(areas[0].name, "left");
    EXPECT_EQ(areas[1].name, "right");
    EXPECT_EQ(areas[1].x, 960);
    EXPECT_TRUE(areas[1].outputs.empty());
    EXPECT_EQ(Displays->areas(), areas);
}

TEST_F(DisplayConfigurationTest, AModeIsShownOnTheMonitorsCrtcAndTheScreenFollows) {
    ASSERT_TRUE(Displays->applyMode(0, ModeOf(1280, 720, 60)));
    EXPECT_EQ(CurrentScreenSize(Xvfb.name()), QSize(1280, 720));
    EXPECT_EQ(Displays->areas().at(0).width, 1280);

    ASSERT_TRUE(Displays->applyMode(0, ModeOf(1920, 1080, 59)));
    EXPECT_EQ(CurrentScreenSize(Xvfb.name()), QSize(1920, 1080));
}

TEST_F(DisplayConfigurationTest, AModeOfAnotherMonitorOrNoLongerListedIsNotApplied) {
    ASSERT_TRUE(SetMonitor("left", "960/100x1080/100+0+0"));
    const int screenMonitor = 1;  // after the virtual one
    ASSERT_EQ(Displays->areas().at(screenMonitor).name, "screen");
    const DisplayMode small = ModeOf(1280, 720, 60, screenMonitor);
    EXPECT_FALSE(Displays->applyMode(0, small));  // the virtual monitor has no output
    EXPECT_FALSE(Displays->applyMode(7, small));
    EXPECT_FALSE(Displays->applyMode(-1, small));
    DisplayMode unknown = small;
    unknown.mode = 0x7fffff;
    EXPECT_FALSE(Displays->applyMode(screenMonitor, unknown));
    EXPECT_EQ(CurrentScreenSize(Xvfb.name()), QSize(1920, 1080));
    EXPECT_TRUE(Displays->applyMode(screenMonitor, small));
}

// Xvfb has no DPMS: the screen saver stands for the monitors' power.
TEST_F(DisplayConfigurationTest, PowerOffForcesTheScreenSaverOnAndPowerOnResetsIt) {
    ASSERT_EQ(ScreenSaverState(), ScreenSaverOff);
    ASSERT_TRUE(Displays->setMonitorPower(true));
    EXPECT_EQ(ScreenSaverState(), ScreenSaverOn);
    ASSERT_TRUE(Displays->setMonitorPower(false));
    EXPECT_EQ(ScreenSaverState(), ScreenSaverOff);
}

TEST_F(DisplayConfigurationTest, AKilledServerFailsEveryCall) {
    const DisplayMode small = ModeOf(1280, 720, 60);
    ASSERT_EQ(Displays->areas().size(), 1u);  // the connection kept for the areas is open now
    Xvfb.kill();
    EXPECT_TRUE(Displays->monitors().empty());
    EXPECT_TRUE(Displays->areas().empty());
    EXPECT_FALSE(Displays->applyMode(0, small));
    EXPECT_FALSE(Displays->setMonitorPower(true));
}

// The server goes away in the middle of the power call's extension query: the call fails, the
// loss is logged, the test program lives on.
TEST_F(DisplayConfigurationTest, AServerLostInsideThePowerCallFailsItAndIsLogged) {
    PlatformLogCapture log;
    XServerCutter cutter(Xvfb, XServerCutter::onExtensionQuery("DPMS"));
    ASSERT_TRUE(cutter.listening());
    EXPECT_FALSE(IDisplayConfiguration::create(cutter.displayName())->setMonitorPower(true));
    EXPECT_TRUE(cutter.serverKilled());
    EXPECT_TRUE(log.text().contains(QStringLiteral("went away"))) << log.text().toStdString();
}

class DisplayChangeWatchTest : public DisplayConfigurationTest {
protected:
    int Changes() {
        std::lock_guard lock(SeenLock);
        return int(Sizes.size());
    }
    QSize LastSize() {
        std::lock_guard lock(SeenLock);
        return Sizes.empty() ? QSize() : Sizes.back();
    }
    std::mutex SeenLock;
    std::vector<QSize> Sizes;
};

// Each switch raises more than one RandR notification; the watch tells each switch once, and the
// second switch's report being the second one shows the first was told only once.
TEST_F(DisplayChangeWatchTest, EachModeSwitchIsToldOnceWithTheNewSize) {
    DisplayChangeWatch watch(Xvfb.name(), [this](int width, int height) {
        std::lock_guard lock(SeenLock);
        Sizes.emplace_back(width, height);
    });
    ASSERT_TRUE(WaitFor([&] { return watch.watching() || watch.ended(); }));
    ASSERT_TRUE(watch.watching());

    ASSERT_TRUE(RunXCommand(Xvfb.name(), QStringLiteral("xrandr"),
                            {QStringLiteral("--output"), QStringLiteral("screen"), QStringLiteral("--mode"),
                             QStringLiteral("zr720p60")}));
    ASSERT_TRUE(WaitFor([&] { return Changes() >= 1; }));
    EXPECT_EQ(LastSize(), QSize(1280, 720));

    ASSERT_TRUE(Displays->applyMode(0, ModeOf(1920, 1080, 60)));
    ASSERT_TRUE(WaitFor([&] { return Changes() >= 2 && LastSize() == QSize(1920, 1080); }));
    EXPECT_EQ(Changes(), 2);
}

TEST_F(DisplayChangeWatchTest, AKilledServerEndsTheWatchWithALogLine) {
    PlatformLogCapture log;
    DisplayChangeWatch watch(Xvfb.name(), [](int, int) {});
    ASSERT_TRUE(WaitFor([&] { return watch.watching(); }));
    Xvfb.kill();
    ASSERT_TRUE(WaitFor([&] { return watch.ended(); }));
    EXPECT_TRUE(log.text().contains(QStringLiteral("[DisplayChangeWatch] display \"%1\" went away").arg(Xvfb.name())))
        << log.text().toStdString();
}

TEST_F(DisplayChangeWatchTest, ADisplayThatCannotBeOpenedEndsTheWatchAtOnce) {
    PlatformLogCapture log;
    DisplayChangeWatch watch(QStringLiteral(":9876"), [](int, int) {});
    ASSERT_TRUE(WaitFor([&] { return watch.ended(); }));
    EXPECT_FALSE(watch.watching());
    EXPECT_TRUE(log.text().contains(QStringLiteral("cannot be watched")));
}

}  // namespace
