#pragma once
// The screen as it would look without some of its windows: each frame is composed on the server
// from the top-level windows' own contents (Composite, automatic redirection, so the screen
// itself is drawn as before), in stacking order over the root background, leaving out the
// windows the owner names. The privacy windows that blank the local screen, and a window the
// program asked to keep out of the stream, are left out this way.
//
// The composed picture is read by a plain grabber on the same connection (shared memory, or the
// socket when the source was told to use it). Redirection lasts as long as the grabber.
//
// A picture is composed only when something in it changed: the drawings into the windows (each
// one's damage, which a covering window does not hide), into the root, and any change of the
// windows' places or stacking.

#include "native/quol/x_screen_grabber.h"

#include <functional>
#include <map>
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
    bool grabChanges(std::vector<ChangedRect>& changed) override;
    const std::uint8_t* pixels() const override { return FReader->pixels(); }
    int stride() const override { return FReader->stride(); }
    const MonitorArea& area() const override { return FReader->area(); }

private:
    void releaseCanvas();
    void paintBackground();
    void composeWindows();
    // The rectangles (area coordinates) the watch reports; false when only a whole picture is
    // sure to be right.
    bool collectDrawn(std::vector<ChangedRect>& drawn);

    std::unique_ptr<XScreenGrabber> FReader;
    std::unique_ptr<XDamageWatch> FWatch;  // goes before the reader's connection
    // Where each composed window's contents begin on the screen (inside its border).
    std::map<unsigned long, std::pair<int, int>> FOrigins;
    bool FWhole = true;
    Exclusions FExclusions;
    bool FRedirected = false;
    unsigned long FCanvas = 0;         // a pixmap of the area's size
    unsigned long FCanvasPicture = 0;  // RENDER's view of it
    void* FCanvasGc = nullptr;
};

}  // namespace quol
