#include "native/quol/x_composed_grabber.h"

#include "native/quol/quol_log.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xcomposite.h>
#include <X11/extensions/Xrender.h>

#include <algorithm>
#include <mutex>

namespace quol {
namespace {

Window rootOf(Display* display) { return DefaultRootWindow(display); }

// The desktop's wallpaper as desktops publish it (a pixmap of the root's size); 0 when none.
Pixmap wallpaper(Display* display) {
    const Atom property = XInternAtom(display, "_XROOTPMAP_ID", True);
    if (property == None)
        return 0;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    Pixmap pixmap = 0;
    if (XGetWindowProperty(display, rootOf(display), property, 0, 1, False, XA_PIXMAP, &type, &format, &count, &remaining,
                           &data) == Success &&
        type == XA_PIXMAP && format == 32 && count == 1 && data)
        pixmap = *reinterpret_cast<Pixmap*>(data);
    if (data)
        XFree(data);
    return pixmap;
}

bool overlaps(const XWindowAttributes& window, const MonitorArea& area) {
    const int width = window.width + 2 * window.border_width;
    const int height = window.height + 2 * window.border_width;
    return window.x < area.x + area.width && window.x + width > area.x && window.y < area.y + area.height &&
           window.y + height > area.y;
}

}  // namespace

XComposedGrabber::XComposedGrabber(std::unique_ptr<XScreenGrabber> reader, Exclusions exclusions)
    : FReader(std::move(reader)), FExclusions(std::move(exclusions)) {}

XComposedGrabber::~XComposedGrabber() {
    FWatch.reset();
    releaseCanvas();
    Display* display = FReader->display();
    if (FRedirected && display) {
        XCompositeUnredirectSubwindows(display, rootOf(display), CompositeRedirectAutomatic);
        XSync(display, False);
    }
}

bool XComposedGrabber::open() {
    if (!FReader->open())
        return false;
    Display* display = FReader->display();
    int event = 0, error = 0, major = 0, minor = 0;
    {
        // Extension records of libXext, like MIT-SHM's (see x_monitor_list.h).
        std::lock_guard guard(XRandRLock());
        if (!XCompositeQueryExtension(display, &event, &error) || !XCompositeQueryVersion(display, &major, &minor) ||
            (major == 0 && minor < 2) || !XRenderQueryExtension(display, &event, &error)) {
            logError("[XComposedGrabber.open] the display has no Composite 0.2 or no RENDER: windows cannot be left out");
            return false;
        }
    }
    XCompositeRedirectSubwindows(display, rootOf(display), CompositeRedirectAutomatic);
    XSync(display, False);
    FRedirected = true;
    auto watch = std::make_unique<XDamageWatch>(display);
    if (watch->open(true))
        FWatch = std::move(watch);
    return true;
}

bool XComposedGrabber::setArea(const MonitorArea& area) {
    releaseCanvas();
    FWhole = true;
    if (!FReader->setArea(area))
        return false;
    Display* display = FReader->display();
    const int screen = DefaultScreen(display);
    FCanvas = XCreatePixmap(display, rootOf(display), static_cast<unsigned>(area.width), static_cast<unsigned>(area.height),
                            static_cast<unsigned>(DefaultDepth(display, screen)));
    XRenderPictFormat* format = XRenderFindVisualFormat(display, DefaultVisual(display, screen));
    if (!FCanvas || !format) {
        releaseCanvas();
        return false;
    }
    FCanvasPicture = XRenderCreatePicture(display, FCanvas, format, 0, nullptr);
    FCanvasGc = XCreateGC(display, FCanvas, 0, nullptr);
    return true;
}

bool XComposedGrabber::grab() {
    if (!FCanvas)
        return false;
    paintBackground();
    composeWindows();
    return FReader->grabFrom(FCanvas, 0, 0);
}

bool XComposedGrabber::grabChanges(std::vector<ChangedRect>& changed) {
    changed.clear();
    if (!FCanvas || FReader->lost())
        return false;
    std::vector<ChangedRect> drawn;
    const bool whole = !collectDrawn(drawn) || FWhole;
    if (!whole && drawn.empty())
        return true;
    paintBackground();
    composeWindows();
    if (!FReader->copyDrawn(FCanvas, 0, 0, drawn, whole, changed))
        return false;
    FWhole = false;
    return true;
}

bool XComposedGrabber::collectDrawn(std::vector<ChangedRect>& drawn) {
    if (!FWatch)
        return false;
    const DrawableChanges changes = FWatch->collect();
    if (changes.structure || changes.overflow)
        return false;
    const MonitorArea& area = FReader->area();
    const unsigned long root = rootOf(FReader->display());
    for (const auto& [drawable, rects] : changes.drawn) {
        std::pair<int, int> origin{0, 0};
        if (drawable != root) {
            const auto found = FOrigins.find(drawable);
            if (found == FOrigins.end())
                return false;  // a window not composed yet
            origin = found->second;
        }
        for (const ChangedRect& rect : rects)
            drawn.push_back({rect.x + origin.first - area.x, rect.y + origin.second - area.y, rect.width, rect.height});
    }
    return true;
}

void XComposedGrabber::paintBackground() {
    Display* display = FReader->display();
    GC gc = static_cast<GC>(FCanvasGc);
    const MonitorArea& area = FReader->area();
    const Pixmap background = wallpaper(display);
    Window root = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    if (background && XGetGeometry(display, background, &root, &x, &y, &width, &height, &border, &depth) &&
        static_cast<int>(depth) == DefaultDepth(display, DefaultScreen(display))) {
        XCopyArea(display, background, FCanvas, gc, area.x, area.y, static_cast<unsigned>(area.width),
                  static_cast<unsigned>(area.height), 0, 0);
        return;
    }
    XSetForeground(display, gc, BlackPixel(display, DefaultScreen(display)));
    XFillRectangle(display, FCanvas, gc, 0, 0, static_cast<unsigned>(area.width), static_cast<unsigned>(area.height));
}

// Bottom to top, as XQueryTree lists the root's children; each window's pixmap holds its whole
// subtree and its border.
void XComposedGrabber::composeWindows() {
    Display* display = FReader->display();
    const MonitorArea& area = FReader->area();
    std::vector<unsigned long> excluded = FExclusions ? FExclusions() : std::vector<unsigned long>{};
    Window rootReturn = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, rootOf(display), &rootReturn, &parent, &children, &count))
        return;
    FOrigins.clear();
    for (unsigned index = 0; index < count; ++index) {
        const Window window = children[index];
        if (std::find(excluded.begin(), excluded.end(), window) != excluded.end())
            continue;
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable ||
            attributes.c_class == InputOnly || !overlaps(attributes, area))
            continue;
        XRenderPictFormat* format = XRenderFindVisualFormat(display, attributes.visual);
        if (!format)
            continue;
        // Watched before its contents are read: a drawing after this read is reported.
        if (FWatch)
            FWatch->watch(window);
        FOrigins[window] = {attributes.x + attributes.border_width, attributes.y + attributes.border_width};
        // A window unmapped since the query makes these fail on the server; the error is
        // swallowed (x_connection.h) and the window is simply missing from this frame.
        const Pixmap pixmap = XCompositeNameWindowPixmap(display, window);
        XRenderPictureAttributes pictureAttributes{};
        pictureAttributes.subwindow_mode = IncludeInferiors;
        const Picture picture = XRenderCreatePicture(display, pixmap, format, CPSubwindowMode, &pictureAttributes);
        const bool translucent = format->type == PictTypeDirect && format->direct.alphaMask != 0;
        XRenderComposite(display, translucent ? PictOpOver : PictOpSrc, picture, None, FCanvasPicture, 0, 0, 0, 0,
                         attributes.x - area.x, attributes.y - area.y,
                         static_cast<unsigned>(attributes.width + 2 * attributes.border_width),
                         static_cast<unsigned>(attributes.height + 2 * attributes.border_width));
        XRenderFreePicture(display, picture);
        XFreePixmap(display, pixmap);
    }
    if (children)
        XFree(children);
    if (FWatch) {
        std::vector<unsigned long> composed;
        for (const auto& [window, origin] : FOrigins)
            composed.push_back(window);
        FWatch->keepOnly(composed);
    }
}

void XComposedGrabber::releaseCanvas() {
    Display* display = FReader->display();
    if (!display)
        return;
    if (FCanvasPicture)
        XRenderFreePicture(display, FCanvasPicture);
    if (FCanvasGc)
        XFreeGC(display, static_cast<GC>(FCanvasGc));
    if (FCanvas)
        XFreePixmap(display, FCanvas);
    FCanvasPicture = 0;
    FCanvasGc = nullptr;
    FCanvas = 0;
}

}  // namespace quol
