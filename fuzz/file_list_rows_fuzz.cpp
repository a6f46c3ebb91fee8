// A host's listing lines as any text, read by the remote file list and sorted by every column in
// both directions: a short line ends the walk (the rows before it stay), the ".." entry stays
// first, folders before files, and every order is a permutation of the rows.

#include "ui/filelist/file_list_compare.h"
#include "ui/filelist/file_list_row.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

void CheckOrders(const TListingRows& Listing, bool Drives) {
    std::vector<const TFileListRow*> rows;
    for (const TFileListRow& row : Listing.Rows)
        rows.push_back(&row);
    for (int column = -1; column <= 6; ++column) {
        for (const auto direction : {TZRTCSortDirection::sdAscending, TZRTCSortDirection::sdDescending}) {
            const TFileListOrder order{.SortColumn = column, .SortDirection = direction, .DrivesShown = Drives};
            const std::vector<size_t> sorted = SortedOrder(rows, order);
            std::vector<bool> seen(rows.size());
            int lastClass = 0;
            for (const size_t index : sorted) {
                if (index >= rows.size() || seen[index])
                    std::abort();
                seen[index] = true;
                const TFileListRow& row = *rows[index];
                const int rowClass = row.Kind == TFileRowKind::Parent ? 0 : (row.IsFolderLike() ? 1 : 2);
                if (rowClass < lastClass)
                    std::abort();
                lastClass = rowClass;
            }
            for (size_t i = 1; i < sorted.size(); ++i)
                if (CompareFiles(*rows[sorted[i]], *rows[sorted[i - 1]], order) < 0)
                    std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QStringList lines = text.split(QLatin1Char('\n'));
    const TListingRows folder = RowsOfFolderListing(QStringLiteral("C:\\Base\\"), lines);
    if (folder.Rows.empty() || folder.Rows.front().Kind != TFileRowKind::Parent)
        std::abort();
    if (folder.Rows.size() > size_t(lines.size()) + 1 || (folder.Error.isEmpty() != (folder.Rows.size() == size_t(lines.size()) + 1)))
        std::abort();
    CheckOrders(folder, false);
    const TListingRows drives = RowsOfDriveListing(lines);
    if (drives.Rows.size() > size_t(lines.size()))
        std::abort();
    CheckOrders(drives, true);
    return 0;
}
