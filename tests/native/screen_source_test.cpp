// The screen source on a private Xvfb display: the capture follows what changed on the screen
// (through each grabber: shared memory, the socket, and the composing one), monitor and frame-rate
// changes, and what happens when that display goes away while the capture runs.

#include "native/quol/rtc_factory.h"
#include "native/quol/screen_source.h"
#include "platform/x_monitor_list.h"
#include "tests/support/x_command.h"
#include "tests/support/xvfb_display.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr int ScreenWidth = 320;
constexpr int ScreenHeight = 240;

struct Rgb {
    int red, green, blue;
    bool operator==(const Rgb&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Rgb& colour) {
    return out << colour.red << "," << colour.green << "," << colour.blue;
}

using SteadyClock = std::chrono::steady_clock;

// Every frame a renderer of the source gets: how many, when, and a copy of the last one.
struct FrameRecorder {
    std::mutex lock;
    std::condition_variable changed;
    int frames = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> last;
    std::vector<SteadyClock::time_point> arrivals;

    quol::VideoRenderer renderer() {
        quol::VideoRenderer renderer;
        renderer.frame = [this](const std::uint8_t* frame, int w, int h) {
            std::lock_guard guard(lock);
            arrivals.push_back(SteadyClock::now());
            ++frames;
            width = w;
            height = h;
            last.assign(frame, frame + static_cast<std::size_t>(w) * h * 4);
            changed.notify_all();
        };
        return renderer;
    }
    int count() {
        std::lock_guard guard(lock);
        return frames;
    }
    // Under the lock, on the last frame.
    Rgb at(int x, int y) const {
        if (x >= width || y >= height)
            return {-1, -1, -1};
        const std::uint8_t* pixel = last.data() + (static_cast<std::size_t>(y) * width + x) * 4;
        return {pixel[2], pixel[1], pixel[0]};
    }
    bool waitFor(const std::function<bool()>& condition) {
        std::unique_lock guard(lock);
        return changed.wait_for(guard, 20s, condition);
    }
    // When the first frame from now on that satisfies `condition` (under the lock, on the last
    // frame) arrived; nullopt when none did within the time. A frame missed by a late wake-up
    // only makes the time later.
    std::optional<SteadyClock::time_point> arrivalOf(const std::function<bool()>& condition) {
        std::unique_lock guard(lock);
        const int before = frames;
        if (!changed.wait_for(guard, 20s, [&] { return frames > before && condition(); }))
            return std::nullopt;
        return arrivals.back();
    }
    // The frames from `from` on, as the gaps between them (the first from `from`) and up to `to`.
    std::vector<std::chrono::milliseconds> gapsBetween(SteadyClock::time_point from, SteadyClock::time_point to) {
        std::lock_guard guard(lock);
        std::vector<std::chrono::milliseconds> gaps;
        auto previous = from;
        for (const auto at : arrivals)
            if (at >= from && at < to) {
                gaps.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(at - previous));
                previous = at;
            }
        gaps.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(to - previous));
        return gaps;
    }
    int framesOver(std::chrono::milliseconds window) {
        const int before = count();
        std::this_thread::sleep_for(window);
        return count() - before;
    }
};

// A window of one colour on the test display whose colour can change in place: the change
// redraws the window only, as an application drawing into its window does.
class ColourPatch {
public:
    ColourPatch(const QString& display, int x, int y, int width, int height, Rgb colour)
        : FDisplay(XOpenDisplay(display.toLocal8Bit().constData())) {
        if (!FDisplay)
            return;
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        attributes.background_pixel = pixel(colour);
        FWindow = XCreateWindow(FDisplay, DefaultRootWindow(FDisplay), x, y, static_cast<unsigned>(width),
                                static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                                CWOverrideRedirect | CWBackPixel, &attributes);
        XMapRaised(FDisplay, FWindow);
        XSync(FDisplay, False);
    }
    ~ColourPatch() {
        if (FDisplay)
            XCloseDisplay(FDisplay);
    }
    bool opened() const { return FDisplay != nullptr; }
    unsigned long window() const { return FWindow; }
    void recolour(Rgb colour) {
        XSetWindowBackground(FDisplay, FWindow, pixel(colour));
        XClearWindow(FDisplay, FWindow);
        XSync(FDisplay, False);
    }
    void raise() {
        XRaiseWindow(FDisplay, FWindow);
        XSync(FDisplay, False);
    }

private:
    static unsigned long pixel(Rgb colour) {
        return (static_cast<unsigned long>(colour.red) << 16) | (colour.green << 8) | colour.blue;
    }
    Display* FDisplay;
    Window FWindow = 0;
};

constexpr Rgb Grey{90, 90, 90};
constexpr Rgb Red{230, 30, 30};
constexpr Rgb Blue{20, 40, 220};
constexpr Rgb Magenta{200, 0, 200};

enum class Capture { SharedMemory, Socket, Composed };

class ScreenSourceChanges : public ::testing::TestWithParam<Capture> {
protected:
    void SetUp() override {
        ASSERT_TRUE(quol::RtcFactory::initGStreamer());
        ASSERT_TRUE(display.started());
        ASSERT_TRUE(background.opened() && patch.opened() && cover.opened());
    }
    std::shared_ptr<quol::ScreenSource> startSource(int fps = 30) {
        quol::ScreenCaptureOptions options;
        options.forceGdi = GetParam() == Capture::Socket;
        // A window kept out of the stream makes the source compose each frame from the windows.
        if (GetParam() == Capture::Composed)
            options.excludedWindow = cover.window();
        auto source = quol::ScreenSource::create(display.name().toStdString(), fps, options);
        if (source) {
            source->addRenderer(recorder.renderer());
            source->start();
        }
        return source;
    }

    XvfbDisplay display{ScreenWidth, ScreenHeight};
    ColourPatch background{display.name(), 0, 0, ScreenWidth, ScreenHeight, Grey};
    ColourPatch patch{display.name(), 100, 100, 40, 20, Grey};
    // Over part of the patch; left out of the stream when composing.
    ColourPatch cover{display.name(), 120, 90, 60, 60, Magenta};
    FrameRecorder recorder;
};

TEST_P(ScreenSourceChanges, AStillScreenSendsNoFramesAndAChangeArrivesWithItsPixels) {
    const auto source = startSource();
    ASSERT_TRUE(source);
    // Under the cover when it is left out, the patch itself otherwise.
    const Rgb underCover = GetParam() == Capture::Composed ? Grey : Magenta;
    ASSERT_TRUE(recorder.waitFor([&] { return recorder.frames > 0 && recorder.at(10, 10) == Grey; }));
    {
        std::lock_guard guard(recorder.lock);
        EXPECT_EQ(recorder.width, ScreenWidth);
        EXPECT_EQ(recorder.at(150, 120), underCover);
    }

    // Nothing changes: only the repeats of the last frame (under two a second), against 30 asked.
    std::this_thread::sleep_for(300ms);
    EXPECT_LE(recorder.framesOver(2500ms), 5);

    patch.recolour(Red);
    ASSERT_TRUE(recorder.waitFor([&] { return recorder.at(101, 101) == Red; })) << recorder.at(101, 101);
    {
        std::lock_guard guard(recorder.lock);
        EXPECT_EQ(recorder.at(139, 119), GetParam() == Capture::Composed ? Red : Magenta) << "under the cover";
        EXPECT_EQ(recorder.at(119, 119), Red) << "the patch's corner";
        EXPECT_EQ(recorder.at(99, 101), Grey) << "left of the patch";
        EXPECT_EQ(recorder.at(101, 120), Grey) << "below the patch";
        EXPECT_EQ(recorder.at(150, 140), underCover);
        EXPECT_EQ(recorder.at(300, 200), Grey);
    }
    std::this_thread::sleep_for(300ms);
    EXPECT_LE(recorder.framesOver(2500ms), 5) << "still again";

    // Windows restacked: nothing is drawn anew under a composing capture, yet the picture changes.
    patch.raise();
    ASSERT_TRUE(recorder.waitFor([&] { return recorder.at(139, 119) == Red; }));
    patch.recolour(Blue);
    ASSERT_TRUE(recorder.waitFor([&] { return recorder.at(101, 101) == Blue && recorder.at(139, 119) == Blue; }));
    source->stop();
}

// A screen nobody touches keeps its last frame going at a slow, steady pace: never a gap a
// receiver takes for a stopped stream (a standard engine asks for a key frame after about three
// seconds without a frame, our viewer's watchdog calls a picture frozen after six), and never more
// than a few frames a second.
TEST_P(ScreenSourceChanges, AStillScreenRepeatsItsLastFrameAtASteadySlowPace) {
    const auto source = startSource();
    ASSERT_TRUE(source);
    ASSERT_TRUE(recorder.waitFor([&] { return recorder.frames > 0; }));
    std::this_thread::sleep_for(1500ms);  // past the quicker repeats that follow a change
    const auto from = SteadyClock::now();
    std::this_thread::sleep_for(4500ms);
    const auto gaps = recorder.gapsBetween(from, SteadyClock::now());
    const auto longest = *std::max_element(gaps.begin(), gaps.end());
    EXPECT_LE(longest, 2000ms) << "the longest time without a frame";
    EXPECT_GE(gaps.size() - 1, 3u) << "frames in 4.5 s";
    EXPECT_LE(gaps.size() - 1, 10u) << "frames in 4.5 s";
    source->stop();
}

// A change on a still screen is captured when X reports it, not at the rate's next tick. At two
// frames a second, a change made 600 ms after a frame would wait for the tick at 1000 ms in a
// capture that looks on every tick (the looks of a still screen, its repeats and monitor checks,
// count as ticks), 400 ms and more after the change; taken when reported, it shows within a few
// milliseconds (220 ms at the worst seen, under the address sanitizer with every core of the
// machine busy). The quickest of three tries is the figure: load on the machine only ever delays.
TEST_P(ScreenSourceChanges, AChangeOnAStillScreenIsCapturedWithoutWaitingForTheNextTick) {
    if (GetParam() == Capture::Composed)
        GTEST_SKIP() << "the composing capture looks on every tick";
    const auto source = startSource(2);
    ASSERT_TRUE(source);
    ASSERT_TRUE(recorder.waitFor([&] { return recorder.frames > 0; }));
    std::this_thread::sleep_for(1500ms);
    const Rgb colours[] = {Red, Blue, Grey};
    std::chrono::milliseconds quickest = 10s;
    for (const Rgb colour : colours) {
        const auto frameAt = recorder.arrivalOf([] { return true; });
        ASSERT_TRUE(frameAt);
        std::this_thread::sleep_until(*frameAt + 600ms);
        const auto changedAt = SteadyClock::now();
        patch.recolour(colour);
        const auto shownAt = recorder.arrivalOf([&] { return recorder.at(101, 101) == colour; });
        ASSERT_TRUE(shownAt) << colour;
        quickest = std::min(quickest, std::chrono::duration_cast<std::chrono::milliseconds>(*shownAt - changedAt));
    }
    EXPECT_LT(quickest, 300ms) << "from the change to its frame";
    source->stop();
}

INSTANTIATE_TEST_SUITE_P(Capture, ScreenSourceChanges,
                         ::testing::Values(Capture::SharedMemory, Capture::Socket, Capture::Composed),
                         [](const auto& info) {
                             switch (info.param) {
                             case Capture::SharedMemory:
                                 return "SharedMemory";
                             case Capture::Socket:
                                 return "Socket";
                             default:
                                 return "Composed";
                             }
                         });

TEST_P(ScreenSourceChanges, AMonitorSwitchOnAStillScreenSendsTheOtherMonitor) {
    ASSERT_TRUE(RunXCommand(display.name(), "xrandr", {"--setmonitor", "left", "160/100x240/100+0+0", "none"}));
    ASSERT_TRUE(RunXCommand(display.name(), "xrandr", {"--setmonitor", "right", "160/100x240/100+160+0", "none"}));
    ColourPatch rightHalf{display.name(), 160, 0, 160, 240, Blue};
    const auto monitors = ListXMonitors(display.name().toStdString());
    const auto indexOf = [&](MonitorArea area) {
        return static_cast<int>(std::find(monitors.begin(), monitors.end(), area) - monitors.begin());
    };
    const int left = indexOf({0, 0, 160, 240});
    const int right = indexOf({160, 0, 160, 240});
    ASSERT_LT(std::max(left, right), static_cast<int>(monitors.size()));
    const auto source = startSource();
    ASSERT_TRUE(source);
    ASSERT_TRUE(source->setMonitor(left));
    ASSERT_TRUE(recorder.waitFor([&] { return recorder.width == 160 && recorder.at(10, 10) == Grey; }));
    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(source->setMonitor(right));
    ASSERT_TRUE(recorder.waitFor([&] { return recorder.width == 160 && recorder.at(150, 200) == Blue; }));
    ASSERT_TRUE(source->setMonitor(left));
    ASSERT_TRUE(recorder.waitFor([&] { return recorder.at(150, 200) == Grey; }));
    source->stop();
}

TEST_P(ScreenSourceChanges, TheFrameRateOfAChangingScreenFollowsTheSource) {
    const auto source = startSource(5);
    ASSERT_TRUE(source);
    ASSERT_TRUE(recorder.waitFor([&] { return recorder.frames > 0; }));
    std::atomic<bool> painting{true};
    std::thread painter([&] {
        for (int step = 0; painting; ++step) {
            patch.recolour(step % 2 ? Red : Blue);
            std::this_thread::sleep_for(5ms);
        }
    });
    std::this_thread::sleep_for(300ms);
    const int slow = recorder.framesOver(2s);
    ASSERT_TRUE(source->setFps(30));
    std::this_thread::sleep_for(300ms);
    const int fast = recorder.framesOver(2s);
    painting = false;
    painter.join();
    EXPECT_LE(slow, 14) << "at 5 fps";
    EXPECT_GE(fast, 25) << "at 30 fps";
    source->stop();
}

// A mode switch shrinks the screen and another grows it back, with nothing else drawn: each
// size is captured whole, down to a patch in its bottom-right corner (growing leaves the old area
// readable, so no failed copy tells the capture).
TEST_P(ScreenSourceChanges, TheCaptureFollowsTheScreenSizeBothWays) {
    ASSERT_TRUE(RunXCommand(display.name(), "xrandr",
                            {"--newmode", "zrhalf", "10", "160", "168", "176", "184", "120", "121", "122", "123"}));
    ASSERT_TRUE(RunXCommand(display.name(), "xrandr", {"--addmode", "screen", "zrhalf"}));
    ColourPatch smallCorner{display.name(), 150, 110, 10, 10, Blue};
    ColourPatch largeCorner{display.name(), 310, 230, 10, 10, Red};
    const auto source = startSource();
    ASSERT_TRUE(source);
    const auto shows = [&](int width, int height) {
        return recorder.waitFor([&] {
            return recorder.width == width && recorder.height == height && recorder.at(width - 2, height - 2) ==
                                                                               (width == ScreenWidth ? Red : Blue);
        });
    };
    ASSERT_TRUE(shows(ScreenWidth, ScreenHeight));
    const struct {
        const char* mode;
        int width, height;
    } steps[] = {{"zrhalf", 160, 120}, {"320x240", ScreenWidth, ScreenHeight}, {"zrhalf", 160, 120},
                 {"320x240", ScreenWidth, ScreenHeight}};
    for (const auto& step : steps) {
        ASSERT_TRUE(RunXCommand(display.name(), "xrandr", {"--output", "screen", "--mode", step.mode}));
        EXPECT_TRUE(shows(step.width, step.height))
            << step.mode << ": captured " << recorder.width << "x" << recorder.height;
    }
    source->stop();
}

TEST(ScreenSource, AnXServerThatGoesAwayWhileCapturingEndsTheFramesNotTheProcess) {
    ASSERT_TRUE(quol::RtcFactory::initGStreamer());
    std::optional<XvfbDisplay> display(std::in_place, 320, 240);
    ASSERT_TRUE(display->started());
    const auto source = quol::ScreenSource::create(display->name().toStdString(), 30);
    ASSERT_TRUE(source);
    FrameRecorder counter;
    source->addRenderer(counter.renderer());
    source->start();
    ASSERT_TRUE(counter.waitFor([&] { return counter.frames > 0; }));

    // Xlib's default answer to a lost connection is exit() on the capture thread, with every
    // other thread of the program still running.
    display.reset();
    std::this_thread::sleep_for(300ms);
    const int afterLoss = counter.count();
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(counter.count(), afterLoss) << "no frame, not even the repeat of the last one";
    source->stop();
}

}  // namespace
