#pragma once
// The screen as it would look without some of its windows: each frame is composed on the server
// from the top-level windows' own contents (Composite, automatic redirection, so the screen
// itself is drawn as before), in stacking order over the root background, leaving out the
// windows the owner names. The privacy windows that blank the local screen, and a window the
// program asked to keep out of the stream, are left out this way.
//
// The composed picture is read by a plain grabber on the same connection (shared memory, or the
// socket when the source was told to use it). Redirection lasts as long as the grabber.

#include "native/quol/x_screen_grabber.h"

#include <functional>
#include <memory>

namespace quol {

class XComposedGrabber final : public ScreenGrabber {
public:
    // The windows to leave out, asked once per frame on the capture thread.
    using Exclusions = std::function<std::vector<unsigned long>()>;
    XComposedGrabber(std::unique_ptr<XScreenGrabber> reader, Exclusions exclusions);
    ~XComposedGrabber() override;

    // False without Composite 0.2 or RENDER (logged).
    bool open() override;
    std::vector<MonitorArea> monitors() override { return FReader->monitors(); }
    bool setArea(const MonitorArea& area) override;
    bool grab() override;
    const std::uint8_t* pixels() const override { return FReader->pixels(); }
    int stride() const override { return FReader->stride(); }
    const MonitorArea& area() const override { return FReader->area(); }

private:
    void releaseCanvas();
    void paintBackground();
    void composeWindows();

    std::unique_ptr<XScreenGrabber> FReader;
    Exclusions FExclusions;
    bool FRedirected = false;
    unsigned long FCanvas = 0;         // a pixmap of the area's size
    unsigned long FCanvasPicture = 0;  // RENDER's view of it
    void* FCanvasGc = nullptr;
};

}  // namespace quol
