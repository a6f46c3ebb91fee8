// The desktop viewer program against a host on a 1920x1080 desktop (a private Xvfb), the viewer's
// window on a display of its own, beside the bare real-time library measured in the same run (this
// process's own client receiving the same host's video, as the two-process tests connect it).
//
//   glass-to-glass  a colour change drawn on the host's screen to the viewer's painted screen
//                   showing it (the bare library: to its remote renderer's frame showing it): the
//                   host's wait for the change included, median and p95 of samples taken at
//                   varied moments (a change rarely follows the last frame at once)
//   input           a button pressed on the viewer's display (XTEST) to the host's probe window
//                   receiving it, median of samples
//   frames/s        full motion on the host (the whole screen changes as fast as the painter can):
//                   changes painted on the viewer's screen (bare: frames reaching the renderer)
//   viewer cpu      CPU time of the viewer process over the wall time of the motion phase
//
// Between two of our programs the stream is H.264: each side puts it first in the descriptions it
// sends and in those it receives. VP8 (what standard engines take from us) is measured by
// quol_video_bench, library to library.
//
// Run by hand: build/bench/desktop_viewer_bench (no arguments).

#include "tests/support/desktop_viewer_test_link.h"
#include "tests/support/two_client_harness.h"
#include "tests/support/x_input_probe.h"
#include "tests/support/x_screen_painter.h"
#include "tests/support/xvfb_display.h"
#include "viewerlink/viewer_hello.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <unistd.h>
#include <vector>

// Xlib last: its macros clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kSamples = 15;
const int kColours[][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {0, 255, 255}};

double Milliseconds(Clock::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

double Percentile(std::vector<double> values, double fraction) {
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(fraction * double(values.size() - 1) + 0.5)];
}

double Median(std::vector<double> values) { return Percentile(std::move(values), 0.5); }

// The pause before sample `index`: varied, so that the changes land at every phase of the host's
// capture instead of right after its last frame.
std::chrono::milliseconds PauseBeforeSample(int index) { return std::chrono::milliseconds(120 + (index * 37) % 160); }

bool Near(int a, int b) { return std::abs(a - b) < 64; }

// One pixel of a display, read by a connection of its own.
class PixelReader {
public:
    explicit PixelReader(const QString& display) : FDisplay(XOpenDisplay(display.toLocal8Bit().constData())) {}
    ~PixelReader() {
        if (FDisplay)
            XCloseDisplay(FDisplay);
    }
    bool Shows(int x, int y, const int* colour) {
        XImage* image = XGetImage(FDisplay, DefaultRootWindow(FDisplay), x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image)
            return false;
        const unsigned long pixel = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        return Near(int((pixel >> 16) & 0xFF), colour[0]) && Near(int((pixel >> 8) & 0xFF), colour[1]) &&
               Near(int(pixel & 0xFF), colour[2]);
    }
    Display* Connection() const { return FDisplay; }

private:
    Display* FDisplay;
};

double ProcessCpuSeconds(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long long user = 0, system = 0;
    for (int index = 3; fields >> field; ++index) {
        if (index == 14)
            user = std::stoull(field);
        if (index == 15) {
            system = std::stoull(field);
            break;
        }
    }
    return double(user + system) / double(::sysconf(_SC_CLK_TCK));
}

struct Figures {
    double glassToGlassMs = -1;
    double glassToGlassP95Ms = -1;
    double inputMs = -1;
    double framesPerSecond = -1;
    double viewerCpu = -1;
};

// --- The bare library: this process's client and the host helper --------------------------------

class BareLibrary : public two_clients::TwoClientHarness {
public:
    Figures Measure(const QString& hostDisplay) {
        Figures figures;
        if (!StartHarness(QStringLiteral(ZR_SESSION_HOST_PEER_HELPER), {{"DISPLAY", hostDisplay.toStdString()}}) ||
            !ConnectToHost(0))
            return figures;
        XScreenPainter painter(hostDisplay);
        std::vector<double> samples;
        for (int i = 0; i < kSamples; ++i) {
            const int* colour = kColours[i % 5];
            const std::string expected = " " + std::to_string(colour[0] / 64 * 64) + " " +
                                         std::to_string(colour[1] / 64 * 64) + " " + std::to_string(colour[2] / 64 * 64);
            Pump(PauseBeforeSample(i));
            const auto start = Clock::now();
            painter.fill(0, 0, kWidth, kHeight, colour[0], colour[1], colour[2]);
            if (PumpUntil([&] {
                    const auto frames = Payloads("frame");
                    return !frames.empty() && frames.back().toStdString().ends_with(expected);
                }, 10s))
                samples.push_back(Milliseconds(Clock::now() - start));
        }
        figures.glassToGlassMs = Median(samples);
        figures.glassToGlassP95Ms = Percentile(samples, 0.95);
        const size_t before = Payloads("frame").size();
        const auto start = Clock::now();
        for (int i = 0; Clock::now() - start < 5s; ++i) {
            painter.fill(0, 0, kWidth, kHeight, kColours[i % 5][0], kColours[i % 5][1], kColours[i % 5][2]);
            Pump(2ms);
        }
        figures.framesPerSecond = double(Payloads("frame").size() - before) / 5.0;
        StopHarness();
        return figures;
    }
};

// --- The viewer program ----------------------------------------------------------------------------

Figures MeasureViewer(const QString& hostDisplay, const QString& viewerDisplay) {
    Figures figures;
    DesktopViewerTestLink link(DesktopViewerTestLinkOptions{
        .viewerProgram = QStringLiteral(ZR_DESKTOP_VIEWER),
        .hostHelper = QStringLiteral(ZR_SESSION_HOST_PEER_HELPER),
        .viewerEnvironment = {{"DISPLAY", viewerDisplay.toStdString()}, {"QT_QPA_PLATFORM", "xcb"}},
        .hostEnvironment = {{"DISPLAY", hostDisplay.toStdString()}}});
    ViewerHelloFacts facts;
    facts.thumbnailWidth = 164;
    facts.thumbnailHeight = 110;
    if (!link.StartViewer())
        return figures;
    link.SendToViewer(WriteViewerHello(facts));
    if (!link.StartHost() || !link.HostOffers() || !link.WaitForRequest(QStringLiteral("CONTOHOST")))
        return figures;
    XScreenPainter painter(hostDisplay);
    PixelReader viewer(viewerDisplay);
    const int x = 400, y = 300;  // inside the viewer's panel, whatever its scale
    std::vector<double> samples;
    for (int i = 0; i < kSamples; ++i) {
        const int* colour = kColours[i % 5];
        link.Pump(PauseBeforeSample(i));
        const auto start = Clock::now();
        painter.fill(0, 0, kWidth, kHeight, colour[0], colour[1], colour[2]);
        if (link.PumpUntil([&] { return viewer.Shows(x, y, colour); }, 10s))
            samples.push_back(Milliseconds(Clock::now() - start));
    }
    figures.glassToGlassMs = Median(samples);
    figures.glassToGlassP95Ms = Percentile(samples, 0.95);

    // Full motion: changes of the viewer's screen seen by polling it.
    const double cpuBefore = ProcessCpuSeconds(link.ViewerPid());
    const auto start = Clock::now();
    int painted = 0;
    int shown = -1;
    for (int i = 0; Clock::now() - start < 5s; ++i) {
        painter.fill(0, 0, kWidth, kHeight, kColours[i % 5][0], kColours[i % 5][1], kColours[i % 5][2]);
        link.Pump(2ms);
        for (int c = 0; c < 5; ++c)
            if (c != shown && viewer.Shows(x, y, kColours[c])) {
                shown = c;
                ++painted;
            }
    }
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    figures.framesPerSecond = painted / wall;
    figures.viewerCpu = (ProcessCpuSeconds(link.ViewerPid()) - cpuBefore) / wall;

    // Input: the probe covers the host's screen above the painter's windows.
    XInputProbe probe(hostDisplay, kWidth, kHeight);
    std::vector<double> clicks;
    Display* x11 = viewer.Connection();
    XTestFakeMotionEvent(x11, -1, x, y, CurrentTime);
    XFlush(x11);
    link.Pump(500ms);
    for (int i = 0; i < kSamples; ++i) {
        const size_t before = probe.Events().size();
        const auto pressed = Clock::now();
        XTestFakeButtonEvent(x11, 1, True, CurrentTime);
        XFlush(x11);
        const bool arrived = link.PumpUntil([&] {
            const auto events = probe.Events();
            for (size_t e = before; e < events.size(); ++e)
                if (events[e].Kind == XProbeEvent::TKind::ButtonDown)
                    return true;
            return false;
        }, 10s);
        if (arrived)
            clicks.push_back(Milliseconds(Clock::now() - pressed));
        XTestFakeButtonEvent(x11, 1, False, CurrentTime);
        XFlush(x11);
        link.Pump(100ms);
    }
    figures.inputMs = Median(clicks);
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    qputenv("ZRQUOL_ICE_ADDRESS", "127.0.0.1");
    XvfbDisplay host(kWidth, kHeight);
    XvfbDisplay viewer(kWidth, kHeight);
    if (!host.started() || !viewer.started()) {
        std::fprintf(stderr, "no Xvfb\n");
        return 1;
    }
    BareLibrary bare;
    const Figures library = bare.Measure(host.name());
    const Figures program = MeasureViewer(host.name(), viewer.name());
    std::printf("%-26s %22s %14s %10s %12s\n", "", "glass-to-glass ms p50/p95", "input ms", "frames/s", "viewer cpu");
    std::printf("%-26s %13.1f / %6.1f %14s %10.1f %12s\n", "bare libZandrexQUOL", library.glassToGlassMs,
                library.glassToGlassP95Ms, "-", library.framesPerSecond, "-");
    std::printf("%-26s %13.1f / %6.1f %14.1f %10.1f %11.0f%%\n", "desktop viewer", program.glassToGlassMs,
                program.glassToGlassP95Ms, program.inputMs, program.framesPerSecond, program.viewerCpu * 100);
    if (library.glassToGlassMs > 0 && library.framesPerSecond > 0)
        std::printf("ratios: glass-to-glass %.2fx the bare library's, frames/s %.2f of the bare library's\n",
                    program.glassToGlassMs / library.glassToGlassMs, program.framesPerSecond / library.framesPerSecond);
    return 0;
}
