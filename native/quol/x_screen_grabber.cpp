#include "native/quol/x_screen_grabber.h"

#include "native/quol/quol_log.h"
#include "native/quol/x_connection.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstring>

namespace quol {

XScreenGrabber::XScreenGrabber(std::string display) : FDisplayName(std::move(display)) {}

XScreenGrabber::~XScreenGrabber() {
    FWatch.reset();  // its damage objects go while the connection is open
    CloseXConnection(FDisplay);
}

bool XScreenGrabber::open() {
    FDisplay = OpenXConnection(FDisplayName, "XScreenGrabber.open", &FLost);
    if (!FDisplay)
        return false;
    const int screen = DefaultScreen(FDisplay);
    const Visual* visual = DefaultVisual(FDisplay, screen);
    if (DefaultDepth(FDisplay, screen) < 24 || visual->red_mask != 0xff0000 || visual->blue_mask != 0xff) {
        logError("[XScreenGrabber.open] display \"" + FDisplayName + "\" is not 24-bit true colour");
        return false;
    }
    return checkServer();
}

std::vector<MonitorArea> XScreenGrabber::monitors() { return FDisplay ? ListXMonitors(FDisplay) : std::vector<MonitorArea>{}; }

bool XScreenGrabber::setArea(const MonitorArea& area) {
    if (!FDisplay)
        return false;
    releaseImage();
    FArea = MonitorArea{};
    FWhole = true;
    // The root's size as the server has it now: DisplayWidth keeps the size of the connection's
    // start, and after a mode switch that grew the screen would refuse its whole new area.
    Window root = 0;
    int rootX = 0, rootY = 0;
    unsigned rootWidth = 0, rootHeight = 0, border = 0, depth = 0;
    if (!XGetGeometry(FDisplay, DefaultRootWindow(FDisplay), &root, &rootX, &rootY, &rootWidth, &rootHeight, &border,
                      &depth))
        return false;
    const int screenWidth = static_cast<int>(rootWidth);
    const int screenHeight = static_cast<int>(rootHeight);
    if (area.width <= 0 || area.height <= 0 || area.x < 0 || area.y < 0 || area.x + area.width > screenWidth ||
        area.y + area.height > screenHeight)
        return false;
    if (!makeImage(area.width, area.height))
        return false;
    FArea = area;
    return true;
}

bool XScreenGrabber::grab() {
    if (!FDisplay || FArea.width <= 0)
        return false;
    return grabFrom(DefaultRootWindow(FDisplay), FArea.x, FArea.y);
}

bool XScreenGrabber::grabChanges(std::vector<ChangedRect>& changed) {
    changed.clear();
    // A lost connection reads no event: it would pass for a still screen.
    if (!FDisplay || FLost || FArea.width <= 0)
        return false;
    if (!FWatchTried) {
        FWatchTried = true;
        auto watch = std::make_unique<XDamageWatch>(FDisplay);
        if (watch->open(false))
            FWatch = std::move(watch);
    }
    // The events are read before the copy: a drawing after them is copied again next time.
    bool whole = FWhole || !FWatch;
    std::vector<ChangedRect> drawn;
    if (FWatch) {
        DrawableChanges changes = FWatch->collect();
        whole = whole || changes.overflow || changes.structure;
        for (const ChangedRect& rect : changes.drawn[DefaultRootWindow(FDisplay)])
            drawn.push_back({rect.x - FArea.x, rect.y - FArea.y, rect.width, rect.height});
    }
    if (!copyDrawn(DefaultRootWindow(FDisplay), FArea.x, FArea.y, drawn, whole, changed))
        return false;
    FWhole = false;
    return true;
}

int XScreenGrabber::changeDescriptor() {
    if (!FDisplay || FLost || !FWatch || FWhole)
        return -1;
    // Requests still in Xlib's buffer would never be answered; events that Xlib read off the
    // socket with a reply (during the last copy) are no longer on it to wake anybody.
    XFlush(FDisplay);
    if (XEventsQueued(FDisplay, QueuedAlready) > 0)
        return -1;
    return ConnectionNumber(FDisplay);
}

void XScreenGrabber::idle() {
    FWatch.reset();
    FWatchTried = false;
    FWhole = true;
}

namespace {

// What of `rect` lies on an area of width x height; empty when nothing.
ChangedRect clipped(const ChangedRect& rect, int width, int height) {
    const int left = std::max(rect.x, 0), top = std::max(rect.y, 0);
    const int right = std::min(rect.x + rect.width, width), bottom = std::min(rect.y + rect.height, height);
    if (right <= left || bottom <= top)
        return {};
    return {left, top, right - left, bottom - top};
}

}  // namespace

bool XScreenGrabber::copyDrawn(unsigned long drawable, int x, int y, const std::vector<ChangedRect>& drawn, bool whole,
                               std::vector<ChangedRect>& changed) {
    changed.clear();
    // Rectangles through the socket cost per pixel, the shared image per frame: past a quarter of
    // the area the whole copy is cheaper.
    constexpr std::size_t MostRects = 64;
    long long covered = 0;
    for (const ChangedRect& rect : drawn) {
        const ChangedRect part = clipped(rect, FArea.width, FArea.height);
        if (part.width <= 0)
            continue;
        covered += static_cast<long long>(part.width) * part.height;
        changed.push_back(part);
    }
    whole = whole || changed.size() > MostRects || covered * 4 > static_cast<long long>(FArea.width) * FArea.height;
    if (!whole) {
        for (const ChangedRect& rect : changed)
            if (!grabRect(drawable, x, y, rect)) {
                whole = true;  // a window gone between two requests: the whole copy tells
                break;
            }
        if (!whole)
            return true;
    }
    changed.clear();
    if (!grabFrom(drawable, x, y))
        return false;
    changed.push_back({0, 0, FArea.width, FArea.height});
    return true;
}

bool XScreenGrabber::grabRect(unsigned long drawable, int x, int y, const ChangedRect& rect) {
    std::uint8_t* bits = imageBits();
    if (!bits)
        return false;
    XImage* part = XGetImage(FDisplay, drawable, x + rect.x, y + rect.y, static_cast<unsigned>(rect.width),
                             static_cast<unsigned>(rect.height), AllPlanes, ZPixmap);
    if (!part)
        return false;
    const bool fits = part->bits_per_pixel == 32 && part->width == rect.width && part->height == rect.height;
    const auto rowLength = static_cast<std::size_t>(rect.width) * 4;
    const auto lineStride = static_cast<std::size_t>(stride());
    for (int row = 0; fits && row < rect.height; ++row)
        std::memcpy(bits + lineStride * (rect.y + row) + static_cast<std::size_t>(rect.x) * 4,
                    part->data + static_cast<std::size_t>(part->bytes_per_line) * row, rowLength);
    XDestroyImage(part);
    return fits;
}

}  // namespace quol
