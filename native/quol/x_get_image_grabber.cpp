#include "native/quol/x_get_image_grabber.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>

namespace quol {

struct XGetImageGrabber::Native {
    XImage* image = nullptr;
};

XGetImageGrabber::XGetImageGrabber(std::string display)
    : XScreenGrabber(std::move(display)), FNative(std::make_unique<Native>()) {}

XGetImageGrabber::~XGetImageGrabber() { releaseImage(); }

bool XGetImageGrabber::makeImage(int width, int height) {
    Display* connection = display();
    const int screen = DefaultScreen(connection);
    XImage* image = XCreateImage(connection, DefaultVisual(connection, screen), DefaultDepth(connection, screen), ZPixmap,
                                 0, nullptr, width, height, 32, 0);
    if (!image)
        return false;
    if (image->bits_per_pixel != 32) {
        XDestroyImage(image);
        return false;
    }
    image->data = static_cast<char*>(std::malloc(static_cast<std::size_t>(image->bytes_per_line) * height));
    if (!image->data) {
        XDestroyImage(image);
        return false;
    }
    FNative->image = image;
    return true;
}

bool XGetImageGrabber::grabFrom(unsigned long drawable, int x, int y) {
    XImage* image = FNative->image;
    if (!image)
        return false;
    // XGetSubImage would place the pixels one call per pixel; rows copied whole are many times
    // faster.
    return grabRect(drawable, x, y, {0, 0, image->width, image->height});
}

const std::uint8_t* XGetImageGrabber::pixels() const {
    return FNative->image ? reinterpret_cast<const std::uint8_t*>(FNative->image->data) : nullptr;
}

int XGetImageGrabber::stride() const { return FNative->image ? FNative->image->bytes_per_line : 0; }

void XGetImageGrabber::releaseImage() {
    if (FNative->image)
        XDestroyImage(FNative->image);  // frees our data with it
    FNative->image = nullptr;
}

}  // namespace quol
