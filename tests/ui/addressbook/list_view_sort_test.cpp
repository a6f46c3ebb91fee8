// The history list's row comparison in its three styles, with the per-column reversal, and the
// sort arrow that moves to a clicked column or flips on the same one.

#include "ui/addressbook/list_view_sort.h"

#include "foundation/date_time_utils.h"

#include <QDateTime>

#include <QHeaderView>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

ListRowTexts Row(const QString& caption, const QStringList& subItems = {}) { return {caption, subItems}; }

// A date as the history list shows it: in the locale's format.
QString Shown(int year) { return DateTimeToLocaleString(QDateTimeToDateTime(QDateTime(QDate(year, 1, 1), QTime(10, 0)))); }

TEST(ListViewSortCompare, EachStyleOrdersItsTextsAndTheReversalInvertsTheSign) {
    const struct {
        const char* what;
        ListRowTexts a, b;
        int column;
        TCustomSortStyle style;
        bool reversed;
        int expected;
    } cases[] = {
        {"captions alphabetically", Row("apple"), Row("banana"), -1, TCustomSortStyle::cssAlphaNum, false, -1},
        {"same text", Row("x", {"same"}), Row("y", {"same"}), 0, TCustomSortStyle::cssAlphaNum, false, 0},
        {"reversed column", Row("apple"), Row("banana"), -1, TCustomSortStyle::cssAlphaNum, true, 1},
        {"missing sub-item is empty", Row("a"), Row("b", {"z"}), 0, TCustomSortStyle::cssAlphaNum, false, -1},
        {"numbers with separators", Row("", {"1.200"}), Row("", {"950"}), 0, TCustomSortStyle::cssNumeric, false, -1},
        {"smaller number first gives 1", Row("", {"9"}), Row("", {"10"}), 0, TCustomSortStyle::cssNumeric, false, 1},
        {"empty reads 0", Row("", {""}), Row("", {"0"}), 0, TCustomSortStyle::cssNumeric, false, 0},
        {"neither a number", Row("", {"abc"}), Row("", {"def"}), 0, TCustomSortStyle::cssNumeric, false, 0},
        {"one unreadable number is 0", Row("", {"abc"}), Row("", {"5"}), 0, TCustomSortStyle::cssNumeric, false, 1},
        {"later second date gives 1", Row("", {Shown(2025)}), Row("", {Shown(2026)}), 0,
         TCustomSortStyle::cssDateTime, false, 1},
        {"earlier second date", Row("", {Shown(2026)}), Row("", {Shown(2025)}), 0,
         TCustomSortStyle::cssDateTime, false, -1},
        {"reversed dates", Row("", {Shown(2026)}), Row("", {Shown(2025)}), 0,
         TCustomSortStyle::cssDateTime, true, 1},
        {"neither a date", Row("", {"soon"}), Row("", {"later"}), 0, TCustomSortStyle::cssDateTime, false, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ListViewSortCompare(c.a, c.b, c.column, c.style, c.reversed), c.expected) << c.what;
}

TEST(ListSortMark, TheArrowMovesToANewColumnAscendingAndFlipsOnTheSameOne) {
    QTreeWidget list;
    list.setColumnCount(4);
    ListSortMark mark;
    mark.SetHistoryListSortMark(2, list.header());
    EXPECT_EQ(mark.ColumnToSort, 2);
    EXPECT_TRUE(mark.Ascending);
    EXPECT_EQ(list.header()->sortIndicatorSection(), 2);
    EXPECT_EQ(list.header()->sortIndicatorOrder(), Qt::AscendingOrder);
    mark.SetHistoryListSortMark(2, list.header());
    EXPECT_FALSE(mark.Ascending);
    EXPECT_EQ(list.header()->sortIndicatorOrder(), Qt::DescendingOrder);
    mark.SetHistoryListSortMark(1, list.header());
    EXPECT_EQ(mark.ColumnToSort, 1);
    EXPECT_TRUE(mark.Ascending);
    EXPECT_EQ(list.header()->sortIndicatorSection(), 1);
}

}  // namespace
