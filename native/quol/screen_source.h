#pragma once
// The screen as a video source: one monitor of the session's X display, copied on the source's
// capture thread. A change of monitor is picked up by that thread before its next frame, so the
// capture never runs on an image of another size.
//
// The source owns its privacy screen. While that is up (or when a window is to be left out of
// the stream) the capture composes each frame from the windows' own contents, so the stream
// keeps showing the real desktop; otherwise it copies the screen as shown. The capture thread
// alone switches between the two.
//
// Either way the capture follows what changed. Copying the screen as shown, the capture thread
// sleeps until X DAMAGE reports a drawing, the last frame is due again or the monitor's place is
// to be checked; composing, it looks on every tick. A look with nothing changed copies nothing and
// hands no frame on (the last frame goes again soon after a change, then at a slow steady pace:
// see still_repeat.h); a small change copies only its rectangles into the image the
// grabber keeps, and converts only those into the planar picture the encoders take. Local
// renderers get the copied pixels as they are (a copy is made only while there are any).

#include "native/quol/bgrx_to_i420.h"
#include "native/quol/still_repeat.h"
#include "native/quol/video_source.h"
#include "native/quol/x_damage_watch.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quol {

class PrivacyScreen;
class ScreenGrabber;
class XScreenGrabber;

struct ScreenCaptureOptions {
    // Copies through the X socket instead of shared memory.
    bool forceGdi = false;
    // An X window kept out of the stream; 0 for none.
    unsigned long excludedWindow = 0;
};

class ScreenSource final : public VideoSource {
public:
    // The first monitor of `display` (":N"; DISPLAY when empty); nullptr when the display has
    // no monitor (logged).
    static std::shared_ptr<ScreenSource> create(const std::string& display, int fps, ScreenCaptureOptions options = {});
    ~ScreenSource() override;

    bool setMonitor(int monitor) override;
    void activatePrivacy(std::string message, std::string title) override;
    void deactivatePrivacy() override;
    bool privacyOn() const override;

private:
    ScreenSource(std::string display, int fps, ScreenCaptureOptions options);
    bool beginCapture() override;
    void captureFrame() override;
    void endCapture() override;
    std::optional<ChangeWait> changeWait() override;
    ScreenGrabber* currentGrabber();
    std::unique_ptr<XScreenGrabber> makeReader() const;
    bool followMonitor(ScreenGrabber& grabber);
    void deliverImage(const ScreenGrabber& grabber);
    GstSample* planarSample(const ScreenGrabber& grabber);
    GstSample* packedSample(const ScreenGrabber& grabber);
    void repeatLastFrame();

    const std::string FDisplay;
    const ScreenCaptureOptions FOptions;
    std::atomic<int> FMonitor{0};
    const std::unique_ptr<PrivacyScreen> FPrivacy;
    // Capture thread only, with FCapturedMonitor, FCapturing and FComposeRefused.
    std::unique_ptr<ScreenGrabber> FPlain;
    std::unique_ptr<ScreenGrabber> FComposed;
    ScreenGrabber* FCapturing = nullptr;
    int FCapturedMonitor = -1;
    // When the captured monitor's place on the screen was last compared with the display's: a
    // mode switch that grows the screen leaves the old area readable, so no failed copy tells it.
    std::chrono::steady_clock::time_point FAreaCheckedAt{};
    bool FComposeRefused = false;
    std::vector<ChangedRect> FChanged;
    BgrxToI420 FToPlanar;
    I420Image FPlanar;  // the grabber's image as the encoders take it
    GstSample* FLastFrame = nullptr;  // planar, for the sinks
    GstSample* FLastShown = nullptr;  // packed, for local renderers; nullptr while there are none
    StillRepeat FRepeat;  // capture thread only
    // Capture thread: when the current look began and its copy ended (for the debug log).
    std::chrono::steady_clock::time_point FLookedAt{};
    std::chrono::steady_clock::time_point FCopiedAt{};
};

}  // namespace quol
