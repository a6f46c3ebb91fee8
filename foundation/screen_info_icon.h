#pragma once
// The cursor record a host sends to its controllers: which shape the pointer has, where it is,
// and, for a shape that is not one of the standard ones, its image as PNG with the hot spot.

#include "platform/cursor_images.h"

#include <QByteArray>
#include <QPoint>
#include <QString>
#include <cstdint>

// What the record keeps of the cursor's icon information. X cursors carry an alpha channel, so
// there are no mask and colour bitmaps to name here.
struct TIconInfo {
    bool fIcon = false;
    uint32_t xHotspot = 0;
    uint32_t yHotspot = 0;
};

struct TScreenInfoIcon {
    QString Name;         // a table name ("OCR_NORMAL"), "OCR_NONE" when hidden, "CUSTOM" otherwise
    CursorIdentity Cur;   // the cursor this record describes, as the display knows it
    TIconInfo IconInfo;   // hot spot; all zero when unknown
    QPoint Position;      // on the screen
    QByteArray Img;       // the shape as PNG; empty when there is none
    bool Custom = false;  // not one of the table's shapes
    bool IconChanged = false;
    bool HIconCreated = false;  // always written false; the receiver's to use
    bool Changed = false;       // shape, visibility or position differ from the previous reading
    bool hidden = false;
    int32_t idx = 0;     // index in the cursor table, -1 for a custom shape
    int32_t cbSize = 0;  // size field of the last cursor-information query
};
