#pragma once
// Paints known colours on a test display: each fill is a borderless window above everything,
// kept until the painter goes (its connection closes and the server removes them).

#include <QString>

struct _XDisplay;

class XScreenPainter {
public:
    explicit XScreenPainter(const QString& display);
    ~XScreenPainter();
    XScreenPainter(const XScreenPainter&) = delete;
    XScreenPainter& operator=(const XScreenPainter&) = delete;

    bool opened() const { return FDisplay != nullptr; }
    // What a fill stands for: a plain window, or the desktop itself (_NET_WM_WINDOW_TYPE_DESKTOP,
    // as a desktop shell's background window says it is: a drop on it goes to the desktop folder).
    enum class Kind { Window, Desktop };
    // A solid rectangle of 8-bit red, green and blue, shown when the call returns.
    void fill(int x, int y, int width, int height, int red, int green, int blue, Kind kind = Kind::Window);

private:
    _XDisplay* FDisplay;
};
