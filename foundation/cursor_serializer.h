#pragma once
// Cursor images as 32-bit pixels with straight (not premultiplied) alpha, ready for PNG.

#include "platform/cursor_images.h"

#include <QByteArray>
#include <cstdint>
#include <vector>

struct CursorBitmap {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> argb;  // 0xAARRGGBB, straight alpha, rows top-down
};

class TCursorSerializer {
public:
    // The cursor's image with its alpha taken out of the colours (X keeps them premultiplied).
    // Empty for an image whose pixel count does not match its size. Reentrant.
    static CursorBitmap CreateCursorImage(const CursorImage& Cursor);
    // Transparent black with an opaque black I-beam: stem on column width div 2 over the middle
    // half of the rows, serifs (width div 3) div 2 to each side on its first and last row.
    // Reentrant.
    static CursorBitmap CreateCustomIBeamCursorImage(int32_t width, int32_t height);
};

// The bitmap as a PNG of 8-bit RGBA; empty for an empty bitmap or when encoding fails. Reentrant.
QByteArray EncodeCursorPng(const CursorBitmap& Bitmap);
