#include "ui/filelist/file_list_compare.h"

namespace {

int ClassOf(const TFileListRow& Row) {
    if (Row.Kind == TFileRowKind::Parent)
        return 0;
    return Row.IsFolderLike() ? 1 : 2;
}

int Sign(int64_t Value) { return Value < 0 ? -1 : (Value > 0 ? 1 : 0); }

// An empty value is the smallest ascending and the largest descending; the caller reverses the
// result when descending, so it sorts first both ways.
int CompareValues(const std::optional<int64_t>& A, const std::optional<int64_t>& B, bool Descending) {
    if (!A || !B) {
        if (!A && !B)
            return 0;
        const int emptyFirst = !A ? -1 : 1;
        return Descending ? -emptyFirst : emptyFirst;
    }
    return *A < *B ? -1 : (*A > *B ? 1 : 0);
}

int CompareTexts(const QString& A, const QString& B) { return Sign(A.compare(B, Qt::CaseInsensitive)); }

int CompareByColumn(const TFileListRow& A, const TFileListRow& B, const TFileListOrder& Order) {
    const bool descending = Order.SortDirection == TZRTCSortDirection::sdDescending;
    switch (Order.SortColumn) {
    case 1: return CompareTexts(A.SubItems[siType], B.SubItems[siType]);
    case 2: return CompareValues(A.RawSize, B.RawSize, descending);
    case 3:
        return Order.DrivesShown ? CompareValues(A.RawFree, B.RawFree, descending)
                                 : CompareValues(A.ModifiedValue, B.ModifiedValue, descending);
    case 4: return CompareTexts(A.SubItems[siAttributes], B.SubItems[siAttributes]);
    default: break;
    }
    if (Order.SortColumn <= 0)
        return Order.DrivesShown ? CompareTexts(A.SubItems[siFullPath], B.SubItems[siFullPath])
                                 : CompareTexts(A.Caption, B.Caption);
    const int sub = Order.SortColumn - 1;
    return sub < int(A.SubItems.size()) ? CompareTexts(A.SubItems[sub], B.SubItems[sub]) : 0;
}

}  // namespace

int CompareFiles(const TFileListRow& A, const TFileListRow& B, const TFileListOrder& Order) {
    const int classes = ClassOf(A) - ClassOf(B);
    if (classes != 0)
        return classes;
    const int result = CompareByColumn(A, B, Order);
    return Order.SortDirection == TZRTCSortDirection::sdDescending ? -result : result;
}
