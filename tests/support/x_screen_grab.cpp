#include "tests/support/x_screen_grab.h"

// Xlib last: its macros clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

QImage GrabXScreen(const QString& display) {
    Display* x = XOpenDisplay(display.toLocal8Bit().constData());
    if (!x)
        return {};
    const Window root = DefaultRootWindow(x);
    XWindowAttributes attributes{};
    XGetWindowAttributes(x, root, &attributes);
    XImage* image = XGetImage(x, root, 0, 0, unsigned(attributes.width), unsigned(attributes.height), AllPlanes, ZPixmap);
    QImage copy;
    if (image) {
        copy = QImage(attributes.width, attributes.height, QImage::Format_RGB32);
        for (int y = 0; y < attributes.height; ++y)
            for (int column = 0; column < attributes.width; ++column)
                copy.setPixel(column, y, uint32_t(XGetPixel(image, column, y)) | 0xFF000000u);
        XDestroyImage(image);
    }
    XCloseDisplay(x);
    return copy;
}
