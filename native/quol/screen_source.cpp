#include "native/quol/screen_source.h"

#include "native/quol/privacy_screen.h"
#include "native/quol/quol_log.h"
#include "native/quol/video_codecs.h"
#include "native/quol/x_composed_grabber.h"
#include "native/quol/x_get_image_grabber.h"
#include "native/quol/x_shm_grabber.h"
#include "platform/x_monitor_list.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace quol {
namespace {

// The first repeat of the last frame after a change: a quarter of a second, unless
// ZRQUOL_STILL_REPEAT_MS says otherwise (tests that watch a still screen send nothing at all).
std::chrono::milliseconds firstRepeat() {
    const char* text = std::getenv("ZRQUOL_STILL_REPEAT_MS");
    const long value = text ? std::strtol(text, nullptr, 10) : 0;
    return std::chrono::milliseconds(value > 0 ? value : 250);
}

// The steady pace of a still screen: well inside the three seconds after which a standard
// receiver asks for a key frame, and more than one frame in every second the viewer's freeze
// watchdog counts.
constexpr std::chrono::milliseconds LongestRepeat{750};

// The conversion to the encoders' format runs on the capture thread alone. Split over four
// threads, 1080p in full motion on a busy machine went from 29 to 27 frames a second and its
// capture-to-render p95 from 27 to 75 ms: the helpers took the cores the encoder needed. One
// pass on one thread converts a whole 1080p frame in a few milliseconds, and a change only
// its rectangles.
constexpr int PlanarThreads = 1;

// How often the captured monitor's area is read again from the display. A shrinking screen fails
// the next copy at once; a growing one is only seen by this look, a round trip to the server.
constexpr std::chrono::milliseconds AreaCheckInterval{250};

std::string describe(const MonitorArea& area) {
    return std::to_string(area.width) + "x" + std::to_string(area.height) + "+" + std::to_string(area.x) + "+" +
           std::to_string(area.y);
}

}  // namespace

std::shared_ptr<ScreenSource> ScreenSource::create(const std::string& display, int fps, ScreenCaptureOptions options) {
    if (ListXMonitors(display).empty()) {
        logError("[ScreenSource.create] display \"" + display + "\" has no monitor (or cannot be opened)");
        return nullptr;
    }
    return std::shared_ptr<ScreenSource>(new ScreenSource(display, fps, options));
}

ScreenSource::ScreenSource(std::string display, int fps, ScreenCaptureOptions options)
    : VideoSource(fps),
      FDisplay(std::move(display)),
      FOptions(options),
      FPrivacy(std::make_unique<PrivacyScreen>(FDisplay)),
      FToPlanar(PlanarThreads),
      FRepeat(firstRepeat(), LongestRepeat) {}

ScreenSource::~ScreenSource() { stop(); }

bool ScreenSource::setMonitor(int monitor) {
    const auto monitors = ListXMonitors(FDisplay);
    if (monitor < 0 || static_cast<std::size_t>(monitor) >= monitors.size()) {
        logWarning("[ScreenSource.setMonitor] no monitor " + std::to_string(monitor) + " on display \"" + FDisplay + "\" (" +
                   std::to_string(monitors.size()) + " found)");
        return false;
    }
    FMonitor = monitor;
    wakeCapture();
    return true;
}

// The capture thread switches to the composing grabber (or back) at its next look.
void ScreenSource::activatePrivacy(std::string message, std::string title) {
    FPrivacy->activate(std::move(message), std::move(title));
    wakeCapture();
}

void ScreenSource::deactivatePrivacy() {
    FPrivacy->deactivate();
    wakeCapture();
}

bool ScreenSource::privacyOn() const { return FPrivacy->isOn(); }

std::unique_ptr<XScreenGrabber> ScreenSource::makeReader() const {
    if (FOptions.forceGdi)
        return std::make_unique<XGetImageGrabber>(FDisplay);
    return std::make_unique<XShmGrabber>(FDisplay);
}

bool ScreenSource::beginCapture() {
    FPlain = makeReader();
    return FPlain->open();
}

void ScreenSource::endCapture() {
    for (GstSample** sample : {&FLastFrame, &FLastShown})
        if (*sample)
            gst_sample_unref(std::exchange(*sample, nullptr));
    FCapturing = nullptr;
    FComposed.reset();
    FPlain.reset();
}

std::optional<VideoSource::ChangeWait> ScreenSource::changeWait() {
    // The composing grabber follows the windows on a connection of its own: it looks every tick.
    if (!FCapturing || FCapturing != FPlain.get() || FCapturedMonitor < 0)
        return std::nullopt;
    const int descriptor = FPlain->changeDescriptor();
    if (descriptor < 0)
        return std::nullopt;
    // The privacy screen going up needs the composing grabber, which only a look switches to.
    if (FPrivacy->coversScreen())
        return std::nullopt;
    auto until = FAreaCheckedAt + AreaCheckInterval;
    if (FLastFrame)
        until = std::min(until, FRepeat.nextDue());
    return ChangeWait{.descriptor = descriptor, .until = until};
}

ScreenGrabber* ScreenSource::currentGrabber() {
    const bool compose = FOptions.excludedWindow != 0 || FPrivacy->coversScreen();
    if (!compose) {
        // The composing connection goes, and with it the redirection of the windows.
        FComposed.reset();
        FComposeRefused = false;
    } else if (!FComposed && !FComposeRefused) {
        auto composed = std::make_unique<XComposedGrabber>(makeReader(), [this] {
            std::vector<unsigned long> excluded = FPrivacy->windows();
            if (FOptions.excludedWindow)
                excluded.push_back(FOptions.excludedWindow);
            return excluded;
        });
        if (composed->open())
            FComposed = std::move(composed);
        else
            FComposeRefused = true;  // logged; the screen is copied as shown
    }
    ScreenGrabber* grabber = FComposed ? FComposed.get() : FPlain.get();
    if (grabber != FCapturing) {
        if (grabber != FPlain.get() && FPlain)
            FPlain->idle();
        FCapturing = grabber;
        FCapturedMonitor = -1;
    }
    return grabber;
}

bool ScreenSource::followMonitor(ScreenGrabber& grabber) {
    const int wanted = FMonitor;
    const auto now = std::chrono::steady_clock::now();
    if (wanted == FCapturedMonitor && now - FAreaCheckedAt < AreaCheckInterval)
        return true;
    FAreaCheckedAt = now;
    const auto monitors = grabber.monitors();
    if (wanted == FCapturedMonitor && static_cast<std::size_t>(wanted) < monitors.size() &&
        monitors[static_cast<std::size_t>(wanted)] == grabber.area())
        return true;
    if (static_cast<std::size_t>(wanted) >= monitors.size() || !grabber.setArea(monitors[static_cast<std::size_t>(wanted)])) {
        FCapturedMonitor = -1;
        return false;
    }
    FCapturedMonitor = wanted;
    logInfo("[ScreenSource.followMonitor] monitor " + std::to_string(wanted) + ": " + describe(grabber.area()));
    return true;
}

void ScreenSource::captureFrame() {
    FLookedAt = std::chrono::steady_clock::now();
    ScreenGrabber* grabber = currentGrabber();
    if (!grabber || !followMonitor(*grabber))
        return;
    if (!grabber->grabChanges(FChanged)) {
        // The screen changed under the image (a mode switch): set the area up again next time.
        FCapturedMonitor = -1;
        return;
    }
    FCopiedAt = std::chrono::steady_clock::now();
    const bool sinkAdded = takeSinkAdded();
    if (!FChanged.empty())
        deliverImage(*grabber);
    else if (FLastFrame && (FRepeat.due(std::chrono::steady_clock::now()) || sinkAdded))
        repeatLastFrame();
}

void ScreenSource::deliverImage(const ScreenGrabber& grabber) {
    GstSample* planar = planarSample(grabber);
    if (!planar)
        return;
    GstSample* packed = rendered() ? packedSample(grabber) : nullptr;
    for (GstSample** sample : {&FLastFrame, &FLastShown})
        if (*sample)
            gst_sample_unref(*sample);
    FLastFrame = planar;
    FLastShown = packed;
    FRepeat.changed(std::chrono::steady_clock::now());
    repeatLastFrame();
    if (QuolLog::enabled(LogLevel::Debug))
        logDebug("[ScreenSource.deliverImage] frame handed on: looked at " + monotonicMicroseconds(FLookedAt) +
                 ", copied at " + monotonicMicroseconds(FCopiedAt) + ", handed on at " +
                 monotonicMicroseconds(std::chrono::steady_clock::now()) + " (microseconds of the monotonic clock)");
}

GstSample* ScreenSource::planarSample(const ScreenGrabber& grabber) {
    const MonitorArea& area = grabber.area();
    FToPlanar.convert(grabber.pixels(), grabber.stride(), area.width, area.height, FChanged, FPlanar);
    // A buffer of its own: encoders keep a frame for a while, and the picture changes under it.
    GstBuffer* buffer = newFrameBuffer(FPlanar.bytes.size());
    if (!buffer)
        return nullptr;
    gst_buffer_fill(buffer, 0, FPlanar.bytes.data(), FPlanar.bytes.size());
    GstCaps* caps = sourceCaps("I420", area.width, area.height, fps());
    gst_caps_set_simple(caps, "colorimetry", G_TYPE_STRING, VideoCodecs::colorimetry(), nullptr);
    GstSample* sample = gst_sample_new(buffer, caps, nullptr, nullptr);
    gst_caps_unref(caps);
    gst_buffer_unref(buffer);
    return sample;
}

GstSample* ScreenSource::packedSample(const ScreenGrabber& grabber) {
    const MonitorArea& area = grabber.area();
    const gsize rowLength = static_cast<gsize>(area.width) * 4;
    GstBuffer* buffer = newFrameBuffer(rowLength * area.height);
    GstMapInfo map;
    if (!buffer || !gst_buffer_map(buffer, &map, GST_MAP_WRITE)) {
        if (buffer)
            gst_buffer_unref(buffer);
        return nullptr;
    }
    const std::uint8_t* pixels = grabber.pixels();
    const auto stride = static_cast<gsize>(grabber.stride());
    if (stride == rowLength)
        std::memcpy(map.data, pixels, rowLength * area.height);
    else
        for (int row = 0; row < area.height; ++row)
            std::memcpy(map.data + rowLength * row, pixels + stride * row, rowLength);
    gst_buffer_unmap(buffer, &map);
    GstCaps* caps = sourceCaps("BGRx", area.width, area.height, fps());
    GstSample* sample = gst_sample_new(buffer, caps, nullptr, nullptr);
    gst_caps_unref(caps);
    gst_buffer_unref(buffer);
    return sample;
}

void ScreenSource::repeatLastFrame() {
    // A renderer added since the last change: the grabber's image still holds that picture.
    if (!FLastShown && FCapturing && rendered())
        FLastShown = packedSample(*FCapturing);
    deliver(FLastFrame, FLastShown ? FLastShown : FLastFrame);
}

}  // namespace quol
