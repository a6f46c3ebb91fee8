#pragma once
// Reading the host's current cursor into the record its cursor feed sends from.

#include "foundation/screen_info_icon.h"

#include <QString>

// What the cursor-information query gives.
struct TCursorInfo {
    int32_t cbSize = 0;  // 24, the size of the record the query fills on Windows
    uint32_t flags = 0;  // CURSOR_SHOWING when the image is not fully transparent
    CursorImage cursor;
    QPoint ptScreenPos;
};
inline constexpr uint32_t CURSOR_SHOWING = 1;
inline constexpr int32_t kCursorInfoSize = 24;

// The query on the calling thread's display; false when the display does not answer.
bool ReadCursorInfo(TCursorInfo& info);

// Updates Info from the current cursor, the one record of its caller, against the published
// cursor table. Changed: the shape, its visibility or the position moved since Info was last
// read; IconChanged: the shape or its visibility. A standard shape takes its table entry, any
// other takes "CUSTOM" with its PNG (in this reading only: the next one with the same cursor has
// Custom false); a hidden pointer is "OCR_NONE". False with ErrorText "CursorInfo Failed" when
// the display does not answer (Info then only has its flags cleared). Any thread.
bool UT_GetMouseCursorInfo2(TScreenInfoIcon& Info, QString& ErrorText);
