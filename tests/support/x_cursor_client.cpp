#include "tests/support/x_cursor_client.h"

#include <algorithm>

// Xlib last: its macros clash with Qt's names.
#include <X11/Xcursor/Xcursor.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

XCursorClient::XCursorClient(const QString& display) : FDisplay(XOpenDisplay(display.toLocal8Bit().constData())) {
    if (!FDisplay)
        return;
    const int screen = DefaultScreen(FDisplay);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    FWindow = XCreateWindow(FDisplay, RootWindow(FDisplay, screen), 0, 0, unsigned(DisplayWidth(FDisplay, screen)),
                            unsigned(DisplayHeight(FDisplay, screen)), 0, CopyFromParent, InputOutput, CopyFromParent,
                            CWOverrideRedirect, &attributes);
    XMapRaised(FDisplay, FWindow);
    XSync(FDisplay, False);
    movePointer(100, 100);
}

XCursorClient::~XCursorClient() {
    if (FDisplay)
        XCloseDisplay(FDisplay);
}

bool XCursorClient::showThemed(const char* name) {
    // Only the first image: an animated theme cursor (the wait shapes) would move on to its
    // next frame, an unnamed cursor of its own, whenever a reading comes later than one frame.
    XcursorImages* images = XcursorLibraryLoadImages(name, XcursorGetTheme(FDisplay), XcursorGetDefaultSize(FDisplay));
    if (!images)
        return false;
    const Cursor cursor = images->nimage > 0 ? XcursorImageLoadCursor(FDisplay, images->images[0]) : None;
    XcursorImagesDestroy(images);
    if (cursor == None)
        return false;
    XFixesSetCursorName(FDisplay, cursor, name);
    show(cursor);
    return true;
}

void XCursorClient::showImage(int width, int height, int xHot, int yHot, const std::vector<uint32_t>& pixels,
                              const char* name) {
    XcursorImage* image = XcursorImageCreate(width, height);
    image->xhot = unsigned(xHot);
    image->yhot = unsigned(yHot);
    std::copy(pixels.begin(), pixels.end(), image->pixels);
    const Cursor cursor = XcursorImageLoadCursor(FDisplay, image);
    XcursorImageDestroy(image);
    if (name)
        XFixesSetCursorName(FDisplay, cursor, name);
    show(cursor);
}

void XCursorClient::movePointer(int x, int y) {
    XWarpPointer(FDisplay, None, RootWindow(FDisplay, DefaultScreen(FDisplay)), 0, 0, 0, 0, x, y);
    XSync(FDisplay, False);
}

void XCursorClient::show(unsigned long cursor) {
    XDefineCursor(FDisplay, FWindow, cursor);
    XSync(FDisplay, False);
}
