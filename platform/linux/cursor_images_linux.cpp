#include "platform/cursor_images.h"

#include "platform/desktop_attachment.h"
#include "platform/linux/x_display_connection.h"

#include <algorithm>
#include <memory>
// Xlib last: its macros clash with Qt's names.
#include <X11/Xcursor/Xcursor.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

namespace {

// The size Windows draws its cursors at, used when no display tells the size.
constexpr int kFallbackCursorSize = 32;

// The calling thread's connection for pointer readings, kept between readings (the cursor feed
// reads every 100 ms) and replaced when the thread moves to another display or the server goes.
struct ThreadConnection {
    QString displayName;
    std::unique_ptr<XDisplayConnection> connection;
    bool hasXFixes = false;

    Display* open(const QString& name) {
        // A display that did not open (or lacked XFixes) is tried again: its server may have
        // started since.
        if (connection && (displayName != name || connection->lost() || !hasXFixes))
            connection.reset();
        if (!connection) {
            displayName = name;
            connection = std::make_unique<XDisplayConnection>(name);
            int eventBase = 0, errorBase = 0;
            hasXFixes = connection->get() && XFixesQueryExtension(connection->get(), &eventBase, &errorBase);
        }
        return hasXFixes ? connection->get() : nullptr;
    }
};

std::optional<PointerReading> readPointer(ThreadConnection& thread, const QString& name) {
    Display* display = thread.open(name);
    if (!display)
        return std::nullopt;
    XFixesCursorImage* image = XFixesGetCursorImage(display);
    if (!image || thread.connection->lost()) {
        if (image)
            XFree(image);
        return std::nullopt;
    }
    PointerReading reading;
    reading.position = QPoint(image->x, image->y);
    CursorImage& cursor = reading.cursor;
    cursor.identity = CursorIdentity{image->name ? QString::fromLatin1(image->name) : QString(), image->cursor_serial};
    cursor.width = image->width;
    cursor.height = image->height;
    cursor.xHot = image->xhot;
    cursor.yHot = image->yhot;
    // XFixes hands each pixel in an unsigned long, 64 bits here; only the low 32 carry ARGB.
    const size_t count = size_t(image->width) * image->height;
    cursor.pixels.resize(count);
    std::transform(image->pixels, image->pixels + count, cursor.pixels.begin(),
                   [](unsigned long pixel) { return uint32_t(pixel); });
    XFree(image);
    return reading;
}

CursorImage fromXcursor(const XcursorImage& image, const QString& name) {
    CursorImage cursor;
    cursor.identity.name = name;
    cursor.width = int32_t(image.width);
    cursor.height = int32_t(image.height);
    cursor.xHot = image.xhot;
    cursor.yHot = image.yhot;
    cursor.pixels.assign(image.pixels, image.pixels + size_t(image.width) * image.height);
    return cursor;
}

}  // namespace

bool CursorImage::fullyTransparent() const {
    return std::all_of(pixels.begin(), pixels.end(), [](uint32_t pixel) { return (pixel >> 24) == 0; });
}

namespace CursorImages {

std::optional<PointerReading> current() {
    thread_local ThreadConnection thread;
    const QString name = DesktopAttachment::ThreadDisplayName();
    if (auto reading = readPointer(thread, name))
        return reading;
    // A connection kept from before may belong to a server that has gone since, and a new one
    // may answer on the same display: one fresh try.
    if (!thread.connection || !thread.connection->lost())
        return std::nullopt;
    return readPointer(thread, name);
}

std::optional<CursorImage> themed(const QStringList& names) {
    XDisplayConnection connection(DesktopAttachment::ThreadDisplayName());
    const char* theme = connection.get() ? XcursorGetTheme(connection.get()) : nullptr;
    const int size = connection.get() ? XcursorGetDefaultSize(connection.get()) : kFallbackCursorSize;
    for (const QString& name : names) {
        XcursorImage* image = XcursorLibraryLoadImage(name.toLatin1().constData(), theme, size);
        if (!image)
            continue;
        CursorImage cursor = fromXcursor(*image, name);
        XcursorImageDestroy(image);
        return cursor;
    }
    return std::nullopt;
}

}  // namespace CursorImages
