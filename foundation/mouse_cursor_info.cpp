#include "foundation/mouse_cursor_info.h"

#include "foundation/cursor_table.h"

namespace {

const QString kHiddenName = QStringLiteral("OCR_NONE");

// The entry of a shown cursor: its table entry, or a custom one with its image.
TScreenInfoIcon ShownEntry(const TCursorTable& Table, int32_t index, const CursorImage& Cursor) {
    if (index < 0) {
        TScreenInfoIcon entry = MakeScreenInfoIcon(QStringLiteral("CUSTOM"), Cursor, true);
        entry.idx = -1;
        return entry;
    }
    TScreenInfoIcon entry = Table.CursorTable[size_t(index)];
    entry.Custom = false;
    entry.idx = index;
    return entry;
}

void MarkShapeChanged(TScreenInfoIcon& Info) {
    Info.Changed = true;
    Info.IconChanged = true;
    Info.HIconCreated = false;
}

}  // namespace

bool ReadCursorInfo(TCursorInfo& info) {
    info = TCursorInfo{};
    info.cbSize = kCursorInfoSize;
    const std::optional<PointerReading> reading = CursorImages::current();
    if (!reading)
        return false;
    info.cursor = reading->cursor;
    info.ptScreenPos = reading->position;
    info.flags = info.cursor.fullyTransparent() ? 0 : CURSOR_SHOWING;
    return true;
}

bool UT_GetMouseCursorInfo2(TScreenInfoIcon& Info, QString& ErrorText) {
    ErrorText.clear();
    Info.Changed = false;
    Info.IconChanged = false;
    Info.Custom = false;
    const QPoint oldPosition = Info.Position;
    TCursorInfo cursorInfo;
    if (!ReadCursorInfo(cursorInfo)) {
        ErrorText = QStringLiteral("CursorInfo Failed");
        return false;
    }
    Info.cbSize = cursorInfo.cbSize;
    const std::shared_ptr<const TCursorTable> table = CurrentCursorTable();
    const int32_t standardIndex = StandardCursorIndex(*table, cursorInfo.cursor.identity);
    // The server hands an animated cursor (the theme's wait shapes) as one transparent pixel, so
    // a standard shape counts as shown whatever its image: the controller draws it by name.
    const bool visible = standardIndex >= 0 || (cursorInfo.flags & CURSOR_SHOWING) != 0;
    const bool sameCursor = cursorInfo.cursor.identity == Info.Cur;
    // A cursor shown again (or hidden) under the same identity is a change too: the controller
    // must learn the shape's name back, or it keeps drawing no pointer.
    if (!sameCursor || visible == Info.hidden) {
        if (visible) {
            Info = ShownEntry(*table, standardIndex, cursorInfo.cursor);
            Info.hidden = false;
        } else {
            Info = table->DefaultCursor;
            Info.hidden = true;
            Info.Custom = false;
            Info.Name = kHiddenName;
        }
        // The record follows the display's cursor, even where a table entry or the default was
        // copied in: otherwise an alias name or a still-hidden pointer would read as a change
        // every time.
        Info.Cur = cursorInfo.cursor.identity;
        Info.cbSize = cursorInfo.cbSize;
        MarkShapeChanged(Info);
    } else if (!visible) {
        Info.Name = kHiddenName;
    }
    Info.Position = oldPosition;
    if (cursorInfo.ptScreenPos != oldPosition) {
        Info.Position = cursorInfo.ptScreenPos;
        Info.Changed = true;
    }
    return true;
}
