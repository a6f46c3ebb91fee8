#include "ui/addressbook/list_view_sort.h"

#include "foundation/date_time_utils.h"

#include <QCollator>
#include <QHeaderView>
#include <optional>

namespace {

QString TextAt(const ListRowTexts& Row, int Column) {
    if (Column < 0)
        return Row.caption;
    return Column < Row.subItems.size() ? Row.subItems[Column] : QString();
}

std::optional<qlonglong> Number(QString Text) {
    Text.remove(QLatin1Char('.'));
    Text.remove(QLatin1Char(','));
    if (Text.isEmpty())
        return 0;
    bool ok = false;
    const qlonglong value = Text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qlonglong>(value) : std::nullopt;
}

int Sign(double Value) { return Value < 0 ? -1 : (Value > 0 ? 1 : 0); }

}  // namespace

int ListViewSortCompare(const ListRowTexts& Row1, const ListRowTexts& Row2, int Column, TCustomSortStyle Style,
                        bool Reversed) {
    const QString first = TextAt(Row1, Column);
    const QString second = TextAt(Row2, Column);
    int result = 0;
    switch (Style) {
    case TCustomSortStyle::cssAlphaNum: {
        QCollator collator;
        collator.setNumericMode(false);
        result = Sign(collator.compare(first, second));
        break;
    }
    case TCustomSortStyle::cssNumeric: {
        const std::optional<qlonglong> a = Number(first);
        const std::optional<qlonglong> b = Number(second);
        if (!a && !b)
            return 0;
        const qlonglong x = a.value_or(0);
        const qlonglong y = b.value_or(0);
        result = x < y ? 1 : (x == y ? 0 : -1);
        break;
    }
    case TCustomSortStyle::cssDateTime: {
        const std::optional<TDateTime> a = StrToDateTimeSafe(first);
        const std::optional<TDateTime> b = StrToDateTimeSafe(second);
        if (!a && !b)
            return 0;
        const TDateTime x = a.value_or(0);
        const TDateTime y = b.value_or(0);
        result = y > x ? 1 : (y < x ? -1 : 0);
        break;
    }
    }
    return Reversed ? -result : result;
}

void ListSortMark::SetHistoryListSortMark(int Column, QHeaderView* Header) {
    if (Column == ColumnToSort) {
        Ascending = !Ascending;
    } else {
        ColumnToSort = Column;
        Ascending = true;
    }
    if (!Header)
        return;
    Header->setSortIndicatorShown(true);
    Header->setSortIndicator(ColumnToSort, Ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}
