#include "foundation/remote_file_listing.h"
#include "foundation/wire_path.h"
#include "tests/support/file_helpers.h"
#include "tests/support/qt_gtest_printers.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void SetModified(const QString& path, const QDateTime& when) {
    const timespec times[2] = {{when.toSecsSinceEpoch(), 0}, {when.toSecsSinceEpoch(), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

TEST(RemoteFileListing, FolderLinesAreExact) {
    QTemporaryDir dir;
    const QDateTime when(QDate(2026, 3, 15), QTime(14, 30, 5));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Sub")));
    WriteWholeFile(dir.filePath(QStringLiteral("b.txt")), "12345");
    WriteWholeFile(dir.filePath(QStringLiteral(".hidden")), "x");
    WriteWholeFile(dir.filePath(QStringLiteral("A.bin")), QByteArray(70000, 'a'));
    WriteWholeFile(dir.filePath(QStringLiteral("ro.txt")), "r");
    QFile::setPermissions(dir.filePath(QStringLiteral("ro.txt")), QFileDevice::ReadOwner);
    for (const char* name : {"Sub", "b.txt", ".hidden", "A.bin", "ro.txt"})
        SetModified(dir.filePath(QLatin1String(name)), when);

    const QString wireFolder = LocalPathToWire(dir.path());
    QStringList lines;
    ListDrivesOrFolder(wireFolder, QString(), lines);
    const bool root = ::geteuid() == 0;  // root may write a read-only file, so it is not read-only to root
    const QStringList expected = {
        wireFolder,
        "F|.hidden|20260315143005|34|1",
        "F|A.bin|20260315143005|32|70000",
        "F|b.txt|20260315143005|32|5",
        root ? "F|ro.txt|20260315143005|32|1" : "F|ro.txt|20260315143005|33|1",
        "F|Sub|20260315143005|16|0",
    };
    EXPECT_EQ(lines, expected);

    QStringList masked;
    ListFolderFiles(wireFolder + QStringLiteral("\\"), QStringLiteral("*.TXT"), masked);
    EXPECT_EQ(masked.size(), 2);
}

TEST(RemoteFileListing, APeersMaskIsASimpleGlobWhateverItHolds) {
    QTemporaryDir dir;
    const QString longName = QString(200, u'a') + QStringLiteral(".txt");
    for (const QString& name : {longName, QStringLiteral("[x].txt"), QStringLiteral("x.txt")})
        WriteWholeFile(dir.filePath(name), "1");
    const QString wireFolder = LocalPathToWire(dir.path());
    const struct {
        QString mask;
        QStringList names;
    } cases[] = {
        {QStringLiteral("*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b"), {}},
        {QStringLiteral("*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*t"), {longName}},
        {QStringLiteral("[x].*"), {QStringLiteral("[x].txt")}},
        {QStringLiteral("?.TXT"), {QStringLiteral("x.txt")}},
        {QStringLiteral("..\\*"), {}},
    };
    for (const auto& c : cases) {
        QStringList lines;
        ListFolderFiles(wireFolder, c.mask, lines);
        QStringList names;
        for (const QString& line : lines)
            names.append(line.section(u'|', 1, 1));
        EXPECT_EQ(names, c.names) << c.mask.toStdString();
    }
}

TEST(RemoteFileListing, AMissingFolderGivesOnlyItsLine) {
    QStringList lines;
    ListDrivesOrFolder(QStringLiteral("C:\\no\\such\\folder"), QStringLiteral("*.*"), lines);
    EXPECT_EQ(lines, QStringList({"C:\\no\\such\\folder"}));
    lines.clear();
    ListDrivesOrFolder(QStringLiteral("Q:\\"), QString(), lines);
    EXPECT_EQ(lines, QStringList({"Q:\\"}));
}

TEST(RemoteFileListing, DriveLinesStartWithTheRootAsC) {
    QStringList lines;
    ListDrivesOrFolder(QString(), QString(), lines);
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[0], QString());
    const QStringList fields = lines[1].split(QLatin1Char('|'));
    ASSERT_EQ(fields.size(), 6);
    EXPECT_EQ(fields[0], QStringLiteral("D"));
    EXPECT_EQ(fields[1], QStringLiteral("C:"));
    EXPECT_GT(fields[2].toLongLong(), 0);
    EXPECT_LE(fields[3].toLongLong(), fields[2].toLongLong());
    EXPECT_TRUE(fields[5].endsWith(QStringLiteral("(C:)")));

    const TDiskInfo info = GetDiskInfo(QStringLiteral("C:"));
    EXPECT_NE(info.MediaType, dtNotExists);
    EXPECT_EQ(int64_t(info.TotalClusters) * info.SectorsPerCluster * info.BytesPerSector, info.Capacity);
    EXPECT_EQ(info.SerialNumber.size(), 9);
    EXPECT_EQ(info.SerialNumber[4], QLatin1Char('-'));
    EXPECT_EQ(GetDiskInfo(QStringLiteral("Q:")).MediaType, dtNotExists);
}

TEST(RemoteFileListing, ADriveWhoseVolumeCannotBeReadStillHasItsLine) {
    MountEntry reader;
    reader.mountPoint = QStringLiteral("/nonexistent/card-reader");
    reader.source = QStringLiteral("/dev/sdz1");
    reader.kind = MountKind::Removable;
    MountEntry root;
    root.mountPoint = QStringLiteral("/");
    QStringList lines;
    ListDrives(MapDriveLetters({root, reader}), lines);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[1], QStringLiteral("D|D:|0|0|2|/nonexistent/card-reader (D:)"));
}

}  // namespace
