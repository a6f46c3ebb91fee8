#pragma once
// One line of the remote file list as the control shows it: its caption, its sub-items (type,
// size or capacity, modified or free space, attributes, full path, kind, raw size, raw free space)
// and the values the compare rule reads, worked out once when the row is made.

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

enum class TFileRowKind : uint8_t { Parent, Folder, File, Drive };

// Sub-item positions.
enum TFileSubItem : uint8_t {
    siType = 0, siSize = 1, siModified = 2, siAttributes = 3, siFullPath = 4, siKind = 5, siRawSize = 6, siRawFree = 7
};

struct TFileListRow {
    TFileRowKind Kind = TFileRowKind::File;
    QString Caption;
    std::array<QString, 8> SubItems;
    QString ImageKey;  // "File Folder", "Up", "*" + drive type, or the upper-case extension ("" for none)
    // The compare rule's values: sub-item 6 and 7 as numbers, sub-item 2 as a date (msecs since
    // the epoch); empty when the text is missing or unreadable.
    std::optional<int64_t> RawSize;
    std::optional<int64_t> RawFree;
    std::optional<int64_t> ModifiedValue;

    bool IsFolderLike() const { return SubItems[siKind] == QLatin1String("dir"); }
};

// The ".." entry.
TFileListRow ParentRow();
// A file or folder entry for Base (the folder with its separator) + Name; Stamp is the listing's
// "yyyymmddhhnnss".
TFileListRow FileRow(const QString& Base, const QString& Name, int64_t Size, const QString& Stamp, int32_t Attributes);
// A folder added by the host's report: modified now.
TFileListRow CreatedFolderRow(const QString& Name, const QString& FullPath);
// "F|name|modified|attributes|size" under Base; throws std::out_of_range for a short line.
TFileListRow RowOfEntryLine(const QString& Base, const QString& Line);
// "D|drive|total|free|type|display name"; throws std::out_of_range for a short line.
TFileListRow RowOfDriveLine(const QString& Line);

// "A" for 32, "R" for 1, "H" for 2, "S" for 4, in that order.
QString AttributeLetters(int32_t Attributes);
// "unknown", "not exists", "Removable", "Fixed", "Remote", "CD/DVD-ROM", "RAM Disk"; empty otherwise.
QString DriveTypeText(int32_t Type);

// The rows of a whole listing (".." first for a folder); the walk stops at the first line that
// cannot be read, keeping the rows before it, with the reason in Error.
struct TListingRows {
    std::vector<TFileListRow> Rows;
    int64_t DirectorySize = 0;
    QString Error;
};
TListingRows RowsOfFolderListing(const QString& Base, const QStringList& Lines);
// Lines From to From + Count of a folder listing added to Into; false (the reason in Into.Error)
// at the first line that cannot be read.
bool AppendFolderRows(TListingRows& Into, const QString& Base, const QStringList& Lines, qsizetype From, qsizetype Count);
TListingRows RowsOfDriveListing(const QStringList& Lines);
