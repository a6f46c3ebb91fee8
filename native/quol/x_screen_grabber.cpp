#include "native/quol/x_screen_grabber.h"

#include "native/quol/quol_log.h"
#include "native/quol/x_connection.h"

#include <X11/Xlib.h>

namespace quol {

XScreenGrabber::XScreenGrabber(std::string display) : FDisplayName(std::move(display)) {}

XScreenGrabber::~XScreenGrabber() { CloseXConnection(FDisplay); }

bool XScreenGrabber::open() {
    FDisplay = OpenXConnection(FDisplayName, "XScreenGrabber.open");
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
    const int screenWidth = DisplayWidth(FDisplay, DefaultScreen(FDisplay));
    const int screenHeight = DisplayHeight(FDisplay, DefaultScreen(FDisplay));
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

}  // namespace quol
