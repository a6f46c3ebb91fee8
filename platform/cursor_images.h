#pragma once
// The pointer of the session's display and the shapes of the installed cursor theme. Plays the
// role of the Windows cursor handles and the cursor-information query: a cursor is known by its
// identity on the display (the name XFixes reports, else its serial), and its image is what the
// server or the theme holds.

#include <QPoint>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

// Two identities are the same cursor when both carry the same name, or both are unnamed with the
// same serial. The empty identity is no cursor at all.
struct CursorIdentity {
    QString name;
    uint64_t serial = 0;
    bool isEmpty() const { return name.isEmpty() && serial == 0; }
    friend bool operator==(const CursorIdentity& a, const CursorIdentity& b) {
        if (!a.name.isEmpty() || !b.name.isEmpty())
            return a.name == b.name;
        return a.serial == b.serial;
    }
};

struct CursorImage {
    CursorIdentity identity;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t xHot = 0;
    uint32_t yHot = 0;
    // width x height pixels, rows top-down, each 0xAARRGGBB with premultiplied alpha, as X keeps
    // cursor images.
    std::vector<uint32_t> pixels;
    // Every pixel has alpha 0 (or there are none): how X clients hide the pointer.
    bool fullyTransparent() const;
};

struct PointerReading {
    CursorImage cursor;
    QPoint position;  // on the screen (the root window)
};

namespace CursorImages {

// The cursor the display shows now, with the pointer's position, on the calling thread's display
// (DesktopAttachment::ThreadDisplayName). nullopt when that display does not open, lacks XFixes,
// or its server went away (logged by the connection). The connection stays open for the thread's
// next reading. Any thread.
std::optional<PointerReading> current();

// The first of `names` that the cursor theme holds, at the display's cursor size (XCURSOR_THEME
// and XCURSOR_SIZE, else the display's resources; without a display the default theme at 32
// pixels). Its identity is the name found. nullopt when the theme has none of them. Any thread.
std::optional<CursorImage> themed(const QStringList& names);

}  // namespace CursorImages
