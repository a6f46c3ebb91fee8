#pragma once
// The fifteen standard cursor shapes a host names instead of sending their image, loaded once
// from the installed cursor theme, and the lookups of the viewer side by name.

#include "foundation/screen_info_icon.h"

#include <QStringList>
#include <memory>
#include <vector>

// The table and the entry that stands for a hidden cursor, as UT_LoadOEMCursorList2 published
// them. Readers take the whole snapshot at once; a later load replaces it, never changes it.
struct TCursorTable {
    std::vector<TScreenInfoIcon> CursorTable;
    TScreenInfoIcon DefaultCursor;
};

// The latest published table; an empty one before the first load. Any thread.
std::shared_ptr<const TCursorTable> CurrentCursorTable();

// Loads the fifteen entries from the cursor theme, in their fixed order, and publishes them with
// the default entry (the "OCR_NORMAL" one, else entry 0). An entry whose shape the theme lacks
// keeps only its name. Returns the number of entries. Any thread; the session component calls it
// before its cursor feed starts reading.
int UT_LoadOEMCursorList2();

// A complete entry for the cursor: its name, identity and hot spot, and its image as PNG (the
// system I-beam always drawn as the custom I-beam). Changed and IconChanged set. An image that
// cannot be converted leaves Img empty; the entry is still made.
TScreenInfoIcon MakeScreenInfoIcon(const QString& Name, const CursorImage& Cursor, bool Custom);

// The first table entry whose name equals Name exactly; DefaultCursor when none does.
TScreenInfoIcon FindScreenInfoIcon(const QString& Name);
// The kind of the entry named Name exactly (the cursor values 0, -4, -11, ...); 0 when none is.
int32_t CursorNameToOCR(const QString& Name);

// The index of the standard shape the display's cursor identity stands for: the first entry that
// was loaded and whose theme names hold the identity's name; -1 when none does.
int32_t StandardCursorIndex(const TCursorTable& Table, const CursorIdentity& Identity);

// The standard names in table order, with the theme names each stands for (the first is the one
// loaded first; the others are the theme's and the CSS names of the same shape).
struct StandardCursorName {
    const char* Name;
    int32_t Kind;
    QStringList ThemeNames;
};
const std::vector<StandardCursorName>& StandardCursorNames();
