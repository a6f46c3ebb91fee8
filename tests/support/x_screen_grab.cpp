#include "tests/support/x_screen_grab.h"

#include <cstdlib>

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

std::optional<QRect> FindColourBox(const QImage& screen, QColor colour) {
    QRect box;
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x) {
            const QColor seen = screen.pixelColor(x, y);
            if (std::abs(seen.red() - colour.red()) < 50 && std::abs(seen.green() - colour.green()) < 50 &&
                std::abs(seen.blue() - colour.blue()) < 50)
                box = box.united(QRect(x, y, 1, 1));
        }
    if (box.width() < 8 || box.height() < 8)
        return std::nullopt;
    return box;
}
