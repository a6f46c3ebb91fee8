#include "foundation/cursor_table.h"

#include "foundation/cursor_serializer.h"
#include "foundation/guarded_value.h"

namespace {

constexpr int kIBeamIndex = 1;

GuardedValue<std::shared_ptr<const TCursorTable>>& PublishedTable() {
    static GuardedValue<std::shared_ptr<const TCursorTable>> table(std::make_shared<const TCursorTable>());
    return table;
}

bool IsSystemIBeam(const CursorIdentity& Identity) {
    return !Identity.name.isEmpty() && StandardCursorNames()[kIBeamIndex].ThemeNames.contains(Identity.name);
}

TScreenInfoIcon DefaultEntryFrom(const TScreenInfoIcon& Entry, int32_t Index) {
    TScreenInfoIcon entry = Entry;
    entry.Position = QPoint(0, 0);
    entry.Changed = true;
    entry.IconChanged = false;
    entry.HIconCreated = false;
    entry.Custom = false;
    entry.idx = Index;
    return entry;
}

}  // namespace

const std::vector<StandardCursorName>& StandardCursorNames() {
    static const std::vector<StandardCursorName> names{
        {"OCR_NORMAL", 0, {"left_ptr", "default", "arrow", "top_left_arrow"}},
        {"OCR_IBEAM", -4, {"xterm", "text", "ibeam"}},
        {"OCR_WAIT", -11, {"watch", "wait"}},
        {"OCR_CROSS", -3, {"crosshair", "cross", "tcross"}},
        {"OCR_UP", -10, {"center_ptr", "sb_up_arrow", "up-arrow"}},
        {"OCR_SIZENWSE", -8, {"bd_double_arrow", "nwse-resize", "size_fdiag"}},
        {"OCR_SIZENESW", -6, {"fd_double_arrow", "nesw-resize", "size_bdiag"}},
        {"OCR_SIZEWE", -9, {"sb_h_double_arrow", "ew-resize", "h_double_arrow", "size_hor"}},
        {"OCR_SIZENS", -7, {"sb_v_double_arrow", "ns-resize", "v_double_arrow", "size_ver"}},
        {"OCR_SIZEALL", -22, {"fleur", "all-scroll", "move", "size_all"}},
        {"OCR_NO", -18, {"crossed_circle", "not-allowed", "forbidden", "no-drop"}},
        {"OCR_HAND", -21, {"hand2", "pointer", "hand1", "hand"}},
        {"OCR_APPSTARTING", -19, {"left_ptr_watch", "progress"}},
        {"OCR_HELP", -20, {"question_arrow", "help", "left_ptr_help", "whats_this"}},
        // The arrow again: the search by identity meets entry 0 first, so it is always reported
        // as "OCR_NORMAL".
        {"OCR_ARROW", -2, {"left_ptr", "default", "arrow", "top_left_arrow"}},
    };
    return names;
}

std::shared_ptr<const TCursorTable> CurrentCursorTable() { return PublishedTable().get(); }

TScreenInfoIcon MakeScreenInfoIcon(const QString& Name, const CursorImage& Cursor, bool Custom) {
    TScreenInfoIcon entry;
    entry.Name = Name;
    entry.Custom = Custom;
    entry.Cur = Cursor.identity;
    entry.Changed = true;
    entry.IconChanged = true;
    entry.IconInfo = TIconInfo{false, Cursor.xHot, Cursor.yHot};
    const CursorBitmap bitmap = IsSystemIBeam(Cursor.identity)
                                    ? TCursorSerializer::CreateCustomIBeamCursorImage(Cursor.width, Cursor.height)
                                    : TCursorSerializer::CreateCursorImage(Cursor);
    entry.Img = EncodeCursorPng(bitmap);
    return entry;
}

int UT_LoadOEMCursorList2() {
    auto table = std::make_shared<TCursorTable>();
    const std::vector<StandardCursorName>& names = StandardCursorNames();
    for (size_t i = 0; i < names.size(); ++i) {
        const QString name = QString::fromLatin1(names[i].Name);
        const std::optional<CursorImage> image = CursorImages::themed(names[i].ThemeNames);
        TScreenInfoIcon entry;
        entry.Name = name;
        if (image)
            entry = MakeScreenInfoIcon(name, *image, false);
        if (image && table->DefaultCursor.Name.isEmpty() && name.compare(QLatin1String("OCR_NORMAL"), Qt::CaseInsensitive) == 0)
            table->DefaultCursor = DefaultEntryFrom(entry, int32_t(i));
        table->CursorTable.push_back(std::move(entry));
    }
    if (table->DefaultCursor.Name.isEmpty())
        table->DefaultCursor = DefaultEntryFrom(table->CursorTable.front(), 0);
    const int count = int(table->CursorTable.size());
    PublishedTable() = std::shared_ptr<const TCursorTable>(std::move(table));
    return count;
}

TScreenInfoIcon FindScreenInfoIcon(const QString& Name) {
    const std::shared_ptr<const TCursorTable> table = CurrentCursorTable();
    for (const TScreenInfoIcon& entry : table->CursorTable)
        if (entry.Name == Name)
            return entry;
    return table->DefaultCursor;
}

int32_t CursorNameToOCR(const QString& Name) {
    for (const StandardCursorName& standard : StandardCursorNames())
        if (Name == QLatin1String(standard.Name))
            return standard.Kind;
    return StandardCursorNames().front().Kind;
}

int32_t StandardCursorIndex(const TCursorTable& Table, const CursorIdentity& Identity) {
    if (Identity.name.isEmpty())
        return -1;
    const std::vector<StandardCursorName>& names = StandardCursorNames();
    for (size_t i = 0; i < Table.CursorTable.size() && i < names.size(); ++i)
        if (!Table.CursorTable[i].Cur.isEmpty() && names[i].ThemeNames.contains(Identity.name))
            return int32_t(i);
    return -1;
}
