#include "ui/filelist/file_list_compare.h"

#include <algorithm>
#include <numeric>

namespace {

// What one row is compared by under one order: its class, and either a number (empty when missing
// or unreadable) or its text folded to one case.
struct TSortKey {
    int Class = 0;
    bool Numeric = false;
    std::optional<int64_t> Number;
    QString Text;
};

int ClassOf(const TFileListRow& Row) {
    if (Row.Kind == TFileRowKind::Parent)
        return 0;
    return Row.IsFolderLike() ? 1 : 2;
}

TSortKey SortKeyOf(const TFileListRow& Row, const TFileListOrder& Order) {
    TSortKey key{.Class = ClassOf(Row)};
    const auto text = [&](const QString& Text) { key.Text = Text.toCaseFolded(); };
    const auto number = [&](const std::optional<int64_t>& Number) {
        key.Numeric = true;
        key.Number = Number;
    };
    switch (Order.SortColumn) {
    case 1: text(Row.SubItems[siType]); break;
    case 2: number(Row.RawSize); break;
    case 3: number(Order.DrivesShown ? Row.RawFree : Row.ModifiedValue); break;
    case 4: text(Row.SubItems[siAttributes]); break;
    default:
        if (Order.SortColumn <= 0)
            text(Order.DrivesShown ? Row.SubItems[siFullPath] : Row.Caption);
        else if (size_t(Order.SortColumn - 1) < Row.SubItems.size())
            text(Row.SubItems[size_t(Order.SortColumn - 1)]);
    }
    return key;
}

int Sign(int Value) { return Value < 0 ? -1 : (Value > 0 ? 1 : 0); }

// Within a class: an empty number is the smallest ascending and the largest descending; since
// descending reverses the result, it sorts first both ways.
int CompareWithinClass(const TSortKey& A, const TSortKey& B, bool Descending) {
    if (!A.Numeric)
        return Sign(A.Text.compare(B.Text));
    if (!A.Number || !B.Number) {
        if (!A.Number && !B.Number)
            return 0;
        const int emptyFirst = !A.Number ? -1 : 1;
        return Descending ? -emptyFirst : emptyFirst;
    }
    return *A.Number < *B.Number ? -1 : (*A.Number > *B.Number ? 1 : 0);
}

int CompareKeys(const TSortKey& A, const TSortKey& B, const TFileListOrder& Order) {
    if (A.Class != B.Class)
        return A.Class - B.Class;
    const bool descending = Order.SortDirection == TZRTCSortDirection::sdDescending;
    const int result = CompareWithinClass(A, B, descending);
    return descending ? -result : result;
}

}  // namespace

int CompareFiles(const TFileListRow& A, const TFileListRow& B, const TFileListOrder& Order) {
    return CompareKeys(SortKeyOf(A, Order), SortKeyOf(B, Order), Order);
}

std::vector<size_t> SortedOrder(const std::vector<const TFileListRow*>& Rows, const TFileListOrder& Order) {
    std::vector<TSortKey> keys;
    keys.reserve(Rows.size());
    for (const TFileListRow* row : Rows)
        keys.push_back(SortKeyOf(*row, Order));
    std::vector<size_t> order(Rows.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return CompareKeys(keys[a], keys[b], Order) < 0; });
    return order;
}
