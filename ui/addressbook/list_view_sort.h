#pragma once
// The history list's sorting: the row comparison of the three sort styles with a per-column
// reversal, and the sort arrow of a header that moves to a clicked column or flips on the same one.
//
// ListViewSortCompare is a pure function (any thread); ListSortMark lives on the main thread.

#include <QList>
#include <QString>
#include <QStringList>

class QHeaderView;

enum class TCustomSortStyle { cssAlphaNum, cssNumeric, cssDateTime };

// The texts of a row: its caption, then its sub-items.
struct ListRowTexts {
    QString caption;
    QStringList subItems;
};

// Compares two rows on column `Column` (-1: the captions; else that sub-item, empty where a row
// has fewer). Alphanumeric: the locale's collation; numeric: dots and commas removed, empty = 0,
// the first below the second gives 1; date and time: the program's format then the locale's,
// unreadable = 0, the second later gives 1; neither readable gives 0 in both. `Reversed` inverts
// the sign.
int ListViewSortCompare(const ListRowTexts& Row1, const ListRowTexts& Row2, int Column, TCustomSortStyle Style,
                        bool Reversed);

// ColumnToSort and Ascending, and the arrow they show on a header.
class ListSortMark {
public:
    // A click on `Column`: the same column flips the order, another one sorts it ascending.
    void SetHistoryListSortMark(int Column, QHeaderView* Header);
    int ColumnToSort = 0;
    bool Ascending = true;
};
