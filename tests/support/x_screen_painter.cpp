#include "tests/support/x_screen_painter.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

XScreenPainter::XScreenPainter(const QString& display) : FDisplay(XOpenDisplay(display.toLocal8Bit().constData())) {}

XScreenPainter::~XScreenPainter() {
    if (FDisplay)
        XCloseDisplay(FDisplay);
}

void XScreenPainter::fill(int x, int y, int width, int height, int red, int green, int blue, Kind kind) {
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = (static_cast<unsigned long>(red) << 16) | (green << 8) | blue;
    const Window window = XCreateWindow(FDisplay, DefaultRootWindow(FDisplay), x, y, width, height, 0, CopyFromParent,
                                        InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    if (kind == Kind::Desktop) {
        const Atom type = XInternAtom(FDisplay, "_NET_WM_WINDOW_TYPE", False);
        const Atom desktop = XInternAtom(FDisplay, "_NET_WM_WINDOW_TYPE_DESKTOP", False);
        XChangeProperty(FDisplay, window, type, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&desktop), 1);
    }
    XMapRaised(FDisplay, window);
    XSync(FDisplay, False);
}
