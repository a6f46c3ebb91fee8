// The privacy screen on a private Xvfb: black windows with the message over every monitor of the
// host, while the stream keeps showing the desktop underneath; its texts, its life with the
// source, and a lost X server.

#include "native/quol/library_worker.h"
#include "native/quol/privacy_screen.h"
#include "native/quol/rtc_factory.h"
#include "native/quol/screen_source.h"
#include "native/quol/utf16_text.h"
#include "native/quol/video_engine.h"
#include "platform/x_monitor_list.h"
#include "tests/native/engine_peer_pair.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/x_command.h"
#include "tests/support/xvfb_display.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <optional>
#include <thread>

using namespace quol_test;
using quol::VideoEngine;
using namespace std::chrono_literals;

namespace {

constexpr int MonitorWidth = 320;
constexpr int MonitorHeight = 240;

struct Rgb {
    int red, green, blue;
    bool near(const Rgb& other, int tolerance) const {
        return std::abs(red - other.red) <= tolerance && std::abs(green - other.green) <= tolerance &&
               std::abs(blue - other.blue) <= tolerance;
    }
};

const Rgb Black{0, 0, 0};
const Rgb KnownColour{200, 40, 40};

bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds timeout = SanitizerScaled(10s)) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// What anyone at the host sees: the root window's pixels, read on a connection of the test's
// own, and the windows' names.
class HostScreen {
public:
    explicit HostScreen(const QString& display) : FDisplay(XOpenDisplay(display.toLocal8Bit().constData())) {}
    ~HostScreen() {
        if (FDisplay)
            XCloseDisplay(FDisplay);
    }
    bool opened() const { return FDisplay != nullptr; }

    // A solid window of a known colour, above everything; its id.
    Window paint(int x, int y, int width, int height, Rgb colour) {
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        attributes.background_pixel = (static_cast<unsigned long>(colour.red) << 16) | (colour.green << 8) | colour.blue;
        const Window window = XCreateWindow(FDisplay, DefaultRootWindow(FDisplay), x, y, static_cast<unsigned>(width),
                                            static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                                            CWOverrideRedirect | CWBackPixel, &attributes);
        XMapRaised(FDisplay, window);
        XSync(FDisplay, False);
        return window;
    }

    // Pixel counts of an area as the root window shows it.
    struct Look {
        Rgb centre{-1, -1, -1};
        Rgb corner{-1, -1, -1};
        int light = 0;  // pixels of the message's light colour
        int known = 0;  // pixels of the known colour
    };
    Look look(const MonitorArea& area) {
        Look result;
        XImage* image = XGetImage(FDisplay, DefaultRootWindow(FDisplay), area.x, area.y, static_cast<unsigned>(area.width),
                                  static_cast<unsigned>(area.height), AllPlanes, ZPixmap);
        if (!image)
            return result;
        const auto at = [&](int x, int y) {
            const unsigned long pixel = XGetPixel(image, x, y);
            return Rgb{static_cast<int>((pixel >> 16) & 0xff), static_cast<int>((pixel >> 8) & 0xff),
                       static_cast<int>(pixel & 0xff)};
        };
        for (int y = 0; y < area.height; ++y)
            for (int x = 0; x < area.width; ++x) {
                const Rgb pixel = at(x, y);
                result.light += pixel.red > 150 && pixel.near(Rgb{pixel.red, pixel.red, pixel.red}, 8);
                result.known += pixel.near(KnownColour, 4);
            }
        result.centre = at(area.width / 2, area.height / 4);
        result.corner = at(2, 2);
        XDestroyImage(image);
        return result;
    }

    // The top-level windows whose name (WM_NAME and _NET_WM_NAME alike) is `title`, in UTF-8.
    int windowsNamed(const std::string& title) {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        int found = 0;
        const Atom netName = XInternAtom(FDisplay, "_NET_WM_NAME", False);
        // No window may go between the list and the questions about it (Xlib's answer to that
        // error would end the test).
        XGrabServer(FDisplay);
        if (XQueryTree(FDisplay, DefaultRootWindow(FDisplay), &root, &parent, &children, &count))
            for (unsigned index = 0; index < count; ++index)
                found += property(children[index], XA_WM_NAME) == title && property(children[index], netName) == title;
        XUngrabServer(FDisplay);
        XSync(FDisplay, False);
        if (children)
            XFree(children);
        return found;
    }

private:
    std::string property(Window window, Atom name) {
        Atom type = None;
        int format = 0;
        unsigned long length = 0, remaining = 0;
        unsigned char* data = nullptr;
        std::string value;
        if (XGetWindowProperty(FDisplay, window, name, 0, 1024, False, AnyPropertyType, &type, &format, &length, &remaining,
                               &data) == Success &&
            data && format == 8)
            value.assign(reinterpret_cast<char*>(data), length);
        if (data)
            XFree(data);
        return value;
    }

    Display* FDisplay;
};

// What a renderer saw last: the pixel a quarter down the middle of the frame, and a count.
struct RenderedFrames {
    std::mutex lock;
    int frames = 0;
    Rgb sample{-1, -1, -1};

    quol::VideoRenderer renderer() {
        quol::VideoRenderer renderer;
        renderer.frame = [this](const std::uint8_t* frame, int width, int height) {
            const std::uint8_t* pixel = frame + (static_cast<std::size_t>(height / 4) * width + width / 2) * 4;
            std::lock_guard guard(lock);
            ++frames;
            sample = Rgb{pixel[2], pixel[1], pixel[0]};
        };
        return renderer;
    }
    int count() {
        std::lock_guard guard(lock);
        return frames;
    }
    bool shows(const Rgb& colour, int tolerance) {
        std::lock_guard guard(lock);
        return frames > 0 && sample.near(colour, tolerance);
    }
};

// Two monitors side by side (and the screen's own), the known colour painted over the upper middle of both.
class PrivacyScreenDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(quol::RtcFactory::initGStreamer());
        ASSERT_TRUE(display.started());
        ASSERT_TRUE(host.opened());
        ASSERT_TRUE(RunXCommand(display.name(), "xrandr", {"--setmonitor", "one", "320/100x240/100+0+0", "none"}));
        ASSERT_TRUE(RunXCommand(display.name(), "xrandr", {"--setmonitor", "two", "320/100x240/100+320+0", "none"}));
        // The two virtual monitors and Xvfb's own output over the whole screen.
        monitors = ListXMonitors(display.name().toStdString());
        ASSERT_EQ(monitors.size(), 3u);
        painted = host.paint(MonitorWidth / 4, 0, MonitorWidth * 3 / 2, MonitorHeight / 2, KnownColour);
        VideoEngine::setSessionNumber(static_cast<std::uint32_t>(display.number() + 1));
    }
    void TearDown() override {
        VideoEngine::setSessionNumber(0);
        quol::LibraryWorker::instance().drain();
    }

    // Every monitor black with the message on it, the known colour nowhere.
    bool hostScreenIsPrivate() {
        for (const auto& monitor : monitors) {
            const HostScreen::Look seen = host.look(monitor);
            if (!seen.corner.near(Black, 0) || seen.known > 0 || seen.light < 20)
                return false;
        }
        return true;
    }
    int windowsPerScreen() const { return static_cast<int>(monitors.size()); }
    bool hostScreenShowsTheDesktop() {
        for (const auto& monitor : monitors)
            if (!host.look(monitor).centre.near(KnownColour, 0))
                return false;
        return true;
    }

    // A still screen streams repeats of its last frame only, at a slow pace: quick ones here, so
    // that the frame counts of the streaming tests are reached in seconds.
    ScopedEnvironment quickRepeats{"ZRQUOL_STILL_REPEAT_MS", "100"};
    XvfbDisplay display{MonitorWidth * 2, MonitorHeight};
    HostScreen host{display.name()};
    std::vector<MonitorArea> monitors;
    Window painted = 0;
};

// Host and controller on loopback, the host capturing with shared memory or, forced, through
// the X socket.
class PrivacyScreenStream : public PrivacyScreenDisplay, public ::testing::WithParamInterface<bool> {
protected:
    void TearDown() override {
        pair.reset();
        if (source)
            VideoEngine::destroySource(source);
        PrivacyScreenDisplay::TearDown();
    }
    void stream() {
        source = VideoEngine::createScreenSource(15, quol::ScreenCaptureOptions{.forceGdi = GetParam()});
        ASSERT_NE(source, 0u);
        pair = std::make_unique<EnginePeerPair>();
        const Handle localStream = VideoEngine::createStream(pair->offerer.factory, "ARDAMS");
        track = VideoEngine::createVideoTrack(pair->offerer.factory, source, "ARDAMSv0");
        ASSERT_TRUE(VideoEngine::addTrack(localStream, track));
        ASSERT_TRUE(VideoEngine::addStream(pair->offerer.peer, localStream));
        ASSERT_TRUE(VideoEngine::addRenderer(track, local.renderer()));
        pair->start();
        ASSERT_TRUE(pair->waitConnected());
        Recorder& record = pair->answerer.record;
        ASSERT_TRUE(record.waitFor([&] { return !record.streams.empty(); }));
        ASSERT_TRUE(VideoEngine::addRenderer(VideoEngine::streamTrack(record.streams.front(), 0), remote.renderer()));
    }

    std::unique_ptr<EnginePeerPair> pair;
    Handle source = 0;
    Handle track = 0;
    RenderedFrames local;
    RenderedFrames remote;
};

// The encoder's loss on a flat colour stays well inside this.
constexpr int StreamTolerance = 24;

TEST_P(PrivacyScreenStream, HidesTheHostsScreenWhileTheControllerStillSeesTheDesktop) {
    stream();
    ASSERT_TRUE(eventually([&] { return remote.shows(KnownColour, StreamTolerance); }, SanitizerScaled(20s)));

    ASSERT_TRUE(VideoEngine::activatePrivacy(source, "Zandrex Remote: the screen is in use by a supporter", "Privacy"));
    EXPECT_TRUE(VideoEngine::privacyOn(source));
    ASSERT_TRUE(eventually([&] { return hostScreenIsPrivate(); }));
    // Frames keep coming, local and remote, and both show the window under the black ones.
    const int localBefore = local.count();
    const int remoteBefore = remote.count();
    ASSERT_TRUE(eventually([&] { return local.count() > localBefore + 5 && remote.count() > remoteBefore + 5; }));
    EXPECT_TRUE(local.shows(KnownColour, 0));
    EXPECT_TRUE(remote.shows(KnownColour, StreamTolerance));

    // A window mapped over the privacy screen later is put under it again.
    host.paint(0, 0, MonitorWidth * 2, MonitorHeight, Rgb{20, 200, 20});
    EXPECT_TRUE(eventually([&] { return hostScreenIsPrivate(); }));

    ASSERT_TRUE(VideoEngine::deactivatePrivacy(source));
    EXPECT_FALSE(VideoEngine::privacyOn(source));
    EXPECT_TRUE(eventually([&] { return host.look(monitors[0]).centre.near(Rgb{20, 200, 20}, 0); }));
    EXPECT_TRUE(eventually([&] { return remote.shows(Rgb{20, 200, 20}, StreamTolerance); }, SanitizerScaled(20s)));
}

INSTANTIATE_TEST_SUITE_P(Capture, PrivacyScreenStream, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "ForcedThroughTheSocket" : "SharedMemory"; });

TEST_F(PrivacyScreenDisplay, AnExcludedWindowIsLeftOutOfTheStreamButStaysOnTheScreen) {
    const Window cover = host.paint(0, 0, MonitorWidth, MonitorHeight, Rgb{20, 20, 200});
    const auto source = quol::ScreenSource::create(display.name().toStdString(), 15,
                                                   quol::ScreenCaptureOptions{.excludedWindow = cover});
    ASSERT_TRUE(source);
    RenderedFrames local;
    source->addRenderer(local.renderer());
    source->start();
    EXPECT_TRUE(eventually([&] { return local.shows(KnownColour, 0); }));
    EXPECT_TRUE(host.look(monitors[0]).centre.near(Rgb{20, 20, 200}, 0));
    source->stop();
}

TEST_F(PrivacyScreenDisplay, TextsOutsideLatinAreTheWindowNamesAndTheScreenGoesWithItsSource) {
    // "Привет, 世界 🔒": Cyrillic, CJK and a character outside the BMP (a surrogate pair).
    const std::u16string title = u"\u041f\u0440\u0438\u0432\u0435\u0442, \u4e16\u754c \U0001F512";
    const std::u16string message = u"\u8bf7\u7a0d\u5019\u2026 \U0001F512 \u0627\u0646\u062a\u0638\u0631";
    const std::string utf8Title = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, \xE4\xB8\x96\xE7\x95\x8C \xF0\x9F\x94\x92";
    ASSERT_EQ(quol::Utf16ToUtf8(reinterpret_cast<const std::uint16_t*>(title.c_str())), utf8Title);

    Handle source = VideoEngine::createScreenSource(10);
    ASSERT_NE(source, 0u);
    VideoEngine::activatePrivacy(source, quol::Utf16ToUtf8(reinterpret_cast<const std::uint16_t*>(message.c_str())),
                                 utf8Title);
    EXPECT_TRUE(VideoEngine::privacyOn(source));
    EXPECT_TRUE(eventually([&] { return host.windowsNamed(utf8Title) == windowsPerScreen(); }));
    EXPECT_TRUE(eventually([&] { return hostScreenIsPrivate(); }));

    // A second call while on changes the texts of the same windows.
    VideoEngine::activatePrivacy(source, "Another message", "Another title");
    EXPECT_TRUE(eventually([&] { return host.windowsNamed("Another title") == windowsPerScreen() && host.windowsNamed(utf8Title) == 0; }));

    VideoEngine::deactivatePrivacy(source);
    EXPECT_FALSE(VideoEngine::privacyOn(source));
    EXPECT_TRUE(eventually([&] { return host.windowsNamed("Another title") == 0 && hostScreenShowsTheDesktop(); }));

    // Destroying the source takes a privacy screen that is on down with it.
    VideoEngine::activatePrivacy(source, "Bye", "Going");
    ASSERT_TRUE(eventually([&] { return host.windowsNamed("Going") == windowsPerScreen(); }));
    VideoEngine::destroySource(source);
    EXPECT_TRUE(eventually([&] { return host.windowsNamed("Going") == 0 && hostScreenShowsTheDesktop(); }));
    EXPECT_FALSE(VideoEngine::privacyOn(source));

    // Unknown handles and sources without a screen: no-ops and false.
    for (const Handle handle : {Handle{0}, source, Handle{0x51E0000000FFFFFFULL}}) {
        EXPECT_FALSE(VideoEngine::activatePrivacy(handle, "x", "y"));
        EXPECT_FALSE(VideoEngine::deactivatePrivacy(handle));
        EXPECT_FALSE(VideoEngine::privacyOn(handle));
    }
}

TEST(PrivacyScreen, AnXServerThatGoesAwayEndsThePrivacyScreenNotTheProcess) {
    std::optional<XvfbDisplay> display(std::in_place, 320, 240);
    ASSERT_TRUE(display->started());
    quol::PrivacyScreen privacy(display->name().toStdString());
    privacy.activate("message", "title");
    ASSERT_TRUE(eventually([&] { return privacy.windows().size() == 1; }));

    display->kill();
    EXPECT_TRUE(eventually([&] { return !privacy.isOn() && privacy.windows().empty(); }));
    // Asked again with no server: it stays off, and nothing ends the process.
    privacy.activate("message", "title");
    EXPECT_TRUE(eventually([&] { return !privacy.isOn(); }));
    privacy.deactivate();
}

TEST(Utf16Text, SurrogatesLimitsAndMissingTexts) {
    struct Case {
        std::u16string input;
        std::string expected;
    };
    const Case cases[] = {
        {u"plain", "plain"},
        {u"\u00e9\u4e16", "\xC3\xA9\xE4\xB8\x96"},
        {u"\U0001F512", "\xF0\x9F\x94\x92"},
        {std::u16string(1, char16_t(0xD83D)) + u"x", "\xEF\xBF\xBDx"},  // a high surrogate alone
        {std::u16string(1, char16_t(0xDD12)), "\xEF\xBF\xBD"},          // a low surrogate alone
    };
    for (const auto& item : cases)
        EXPECT_EQ(quol::Utf16ToUtf8(reinterpret_cast<const std::uint16_t*>(item.input.c_str())), item.expected);
    const std::uint16_t unterminated[3] = {'a', 'b', 'c'};
    EXPECT_EQ(quol::Utf16ToUtf8(unterminated, 2), "ab");
    EXPECT_EQ(quol::Utf16ToUtf8(nullptr), "");
}

}  // namespace
