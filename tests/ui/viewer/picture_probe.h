#pragma once
// Reading grabbed pictures in the viewer's tests: where the pixels of another colour than the
// background lie, and a frame of four known quadrants; and a cursor image as a host sends one.

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QRect>
#include <QWidget>

namespace picture_probe {

// The smallest rectangle holding every pixel within Area that differs from Background.
inline QRect InkBox(const QImage& Picture, QColor Background, QRect Area = {}) {
    const QRect area = Area.isNull() ? Picture.rect() : Area & Picture.rect();
    const QRgb background = Background.rgb() & 0xFFFFFF;
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if ((Picture.pixel(x, y) & 0xFFFFFF) != background) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

inline QImage Grab(QWidget& Widget) { return Widget.grab().toImage().convertToFormat(QImage::Format_RGB32); }

// A square of one colour as PNG bytes, the form of a cursor image a host sends.
inline QByteArray SolidPng(QColor Colour, int Side) {
    QImage image(Side, Side, QImage::Format_ARGB32);
    image.fill(Colour);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

inline const QColor kTopLeft{200, 30, 30}, kTopRight{30, 200, 30}, kBottomLeft{30, 30, 200}, kBottomRight{220, 220, 40};

// A frame of Width x Height in four quadrants of the colours above.
inline QImage QuadrantFrame(int Width, int Height) {
    QImage frame(Width, Height, QImage::Format_RGB32);
    for (int y = 0; y < Height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(frame.scanLine(y));
        for (int x = 0; x < Width; ++x) {
            const bool right = x >= Width / 2, bottom = y >= Height / 2;
            const QColor c = bottom ? (right ? kBottomRight : kBottomLeft) : (right ? kTopRight : kTopLeft);
            row[x] = c.rgb();
        }
    }
    return frame;
}

}  // namespace picture_probe
