#pragma once
// The order of the remote file list: ".." first, then folders, then everything else, whatever the
// direction; within a class by the sort column: numbers as 64-bit integers, dates by value, texts
// without case. A missing or unreadable number or date comes first in both directions.

#include "ui/filelist/file_list_row.h"

#include <cstdint>
#include <vector>

enum class TZRTCSortDirection : uint8_t { sdAscending, sdDescending };

struct TFileListOrder {
    int32_t SortColumn = 0;
    TZRTCSortDirection SortDirection = TZRTCSortDirection::sdAscending;
    bool DrivesShown = false;
};

// Negative when A goes before B, 0 when equal, positive otherwise.
int CompareFiles(const TFileListRow& A, const TFileListRow& B, const TFileListOrder& Order);
// The positions of Rows in the order of CompareFiles (equal rows keep their order); each row's
// key is worked out once.
std::vector<size_t> SortedOrder(const std::vector<const TFileListRow*>& Rows, const TFileListOrder& Order);
