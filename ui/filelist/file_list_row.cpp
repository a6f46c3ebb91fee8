#include "ui/filelist/file_list_row.h"

#include "foundation/file_size_text.h"
#include "foundation/pack_conversions.h"

#include <QDateTime>
#include <algorithm>
#include <QFileInfo>
#include <stdexcept>

namespace {

constexpr int32_t kFolderAttribute = 16;

QString Field(const QStringList& Fields, qsizetype Index) {
    if (Index >= Fields.size())
        throw std::out_of_range("missing field " + std::to_string(Index));
    return Fields[Index];
}

std::optional<int64_t> Number(const QString& Text) {
    bool ok = false;
    const qlonglong value = Text.toLongLong(&ok);
    return ok ? std::optional<int64_t>(value) : std::nullopt;
}

int Digits(const QString& Text, qsizetype From, qsizetype Count) {
    int value = 0;
    for (qsizetype i = From; i < From + Count; ++i) {
        const char16_t unit = Text.at(i).unicode();
        if (unit < u'0' || unit > u'9')
            return -1;
        value = value * 10 + (unit - u'0');
    }
    return value;
}

// "dd/mm/yyyy hh:nn" as the number yyyymmddhhnn, which orders as the dates do; empty for a text
// that is no valid date and time. Read by hand: the list reads one per entry, and a format parse
// per entry made a large folder slow.
std::optional<int64_t> DisplayDateValue(const QString& Text) {
    if (Text.size() != 16 || Text.at(2) != u'/' || Text.at(5) != u'/' || Text.at(10) != u' ' || Text.at(13) != u':')
        return std::nullopt;
    const int day = Digits(Text, 0, 2), month = Digits(Text, 3, 2), year = Digits(Text, 6, 4);
    const int hour = Digits(Text, 11, 2), minute = Digits(Text, 14, 2);
    if (!QDate::isValid(year, month, day) || !QTime::isValid(hour, minute, 0))
        return std::nullopt;
    return ((((int64_t(year) * 100 + month) * 100 + day) * 100 + hour) * 100) + minute;
}

QString UpperExtension(const QString& Name) {
    const qsizetype dot = Name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : Name.mid(dot + 1).toUpper();
}

TFileListRow FolderLike(const QString& Caption, const QString& Type, const QString& Path, const QString& Key) {
    TFileListRow row;
    row.Kind = TFileRowKind::Folder;
    row.Caption = Caption;
    row.SubItems[siType] = Type;
    row.SubItems[siFullPath] = Path;
    row.SubItems[siKind] = QStringLiteral("dir");
    row.SubItems[siRawSize] = QStringLiteral("0");
    row.RawSize = 0;
    row.ImageKey = Key;
    return row;
}

}  // namespace

QString AttributeLetters(int32_t Attributes) {
    QString letters;
    if (Attributes & 32)
        letters += QLatin1Char('A');
    if (Attributes & 1)
        letters += QLatin1Char('R');
    if (Attributes & 2)
        letters += QLatin1Char('H');
    if (Attributes & 4)
        letters += QLatin1Char('S');
    return letters;
}

QString DriveTypeText(int32_t Type) {
    static const char* const kTexts[] = {"unknown", "not exists", "Removable", "Fixed", "Remote", "CD/DVD-ROM", "RAM Disk"};
    return Type >= 0 && Type < 7 ? QString::fromLatin1(kTexts[Type]) : QString();
}

TFileListRow ParentRow() {
    TFileListRow row = FolderLike(QStringLiteral(".."), QStringLiteral("Up"), QStringLiteral(".."), QStringLiteral("File Folder"));
    row.Kind = TFileRowKind::Parent;
    return row;
}

TFileListRow FileRow(const QString& Base, const QString& Name, int64_t Size, const QString& Stamp, int32_t Attributes) {
    const QString modified = Stamp.isEmpty() ? QString() : StampToDisplayDate(Stamp);
    if (Attributes & kFolderAttribute) {
        TFileListRow row = FolderLike(Name, QStringLiteral("File Folder"), Base + Name, QStringLiteral("File Folder"));
        row.SubItems[siModified] = modified;
        row.SubItems[siAttributes] = AttributeLetters(Attributes);
        row.ModifiedValue = DisplayDateValue(modified);
        return row;
    }
    TFileListRow row;
    row.Kind = TFileRowKind::File;
    row.Caption = Name;
    row.ImageKey = UpperExtension(Name);
    row.SubItems[siType] = row.ImageKey + QStringLiteral(" File");
    row.SubItems[siSize] = FormatFileSizeText(Size);
    row.SubItems[siModified] = modified;
    row.SubItems[siAttributes] = AttributeLetters(Attributes);
    row.SubItems[siFullPath] = Base + Name;
    row.SubItems[siKind] = QStringLiteral("file");
    row.SubItems[siRawSize] = QString::number(Size);
    row.RawSize = Size;
    row.ModifiedValue = DisplayDateValue(modified);
    return row;
}

TFileListRow CreatedFolderRow(const QString& Name, const QString& FullPath) {
    TFileListRow row = FolderLike(Name, QStringLiteral("File Folder"), FullPath, QStringLiteral("File Folder"));
    row.SubItems[siModified] = QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    row.ModifiedValue = DisplayDateValue(row.SubItems[siModified]);
    return row;
}

TFileListRow RowOfEntryLine(const QString& Base, const QString& Line) {
    const QStringList fields = Line.split(QLatin1Char('|'));
    const QString name = Field(fields, 1);
    const QString stamp = Field(fields, 2);
    const int32_t attributes = Field(fields, 3).toInt();
    const int64_t size = Number(Field(fields, 4)).value_or(0);
    return FileRow(Base, name, size, stamp, attributes);
}

TFileListRow RowOfDriveLine(const QString& Line) {
    const QStringList fields = Line.split(QLatin1Char('|'));
    const QString total = Field(fields, 2), free = Field(fields, 3);
    const int32_t type = Field(fields, 4).toInt();
    TFileListRow row;
    row.Kind = TFileRowKind::Drive;
    row.Caption = Field(fields, 5);
    row.ImageKey = QLatin1Char('*') + QString::number(type);
    row.SubItems[siType] = DriveTypeText(type);
    row.SubItems[siSize] = FormatFileSizeText(Number(total).value_or(0));
    row.SubItems[siModified] = FormatFileSizeText(Number(free).value_or(0));
    row.SubItems[siFullPath] = Field(fields, 1) + QLatin1Char('\\');
    row.SubItems[siKind] = QStringLiteral("drv");
    row.SubItems[siRawSize] = total;
    row.SubItems[siRawFree] = free;
    row.RawSize = Number(total);
    row.RawFree = Number(free);
    return row;
}

bool AppendFolderRows(TListingRows& Into, const QString& Base, const QStringList& Lines, qsizetype From, qsizetype Count) {
    try {
        for (qsizetype i = From; i < std::min(Lines.size(), From + Count); ++i) {
            Into.Rows.push_back(RowOfEntryLine(Base, Lines[i]));
            if (Into.Rows.back().Kind == TFileRowKind::File)
                Into.DirectorySize += *Into.Rows.back().RawSize;
        }
        return true;
    } catch (const std::exception& e) {
        Into.Error = QString::fromUtf8(e.what());
        return false;
    }
}

TListingRows RowsOfFolderListing(const QString& Base, const QStringList& Lines) {
    TListingRows listing;
    listing.Rows.reserve(size_t(Lines.size()) + 1);
    listing.Rows.push_back(ParentRow());
    AppendFolderRows(listing, Base, Lines, 0, Lines.size());
    return listing;
}

TListingRows RowsOfDriveListing(const QStringList& Lines) {
    TListingRows listing;
    try {
        for (const QString& line : Lines)
            listing.Rows.push_back(RowOfDriveLine(line));
    } catch (const std::exception& e) {
        listing.Error = QString::fromUtf8(e.what());
    }
    return listing;
}
