#include "foundation/zip_class.h"
#include "foundation/zip_extraction.h"
#include "platform/clock.h"
#include "tests/support/file_helpers.h"
#include "tests/support/finished_child_process.h"
#include "tests/support/manual_clock.h"
#include "tests/support/qt_gtest_printers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <chrono>
#include <gtest/gtest.h>

namespace {

// Archives written by Python's zipfile, an archiver nobody here wrote. Each entry is
// {name, data, kind: "file" | "link" | "dir" | "exec", zip64}; the whole list is one JSON argument.
constexpr const char* kWriter = R"(
import json, stat, sys, zipfile
path, entries = sys.argv[1], json.loads(sys.argv[2])
with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as archive:
    for entry in entries:
        info = zipfile.ZipInfo(entry['name'])
        info.compress_type = zipfile.ZIP_DEFLATED
        kind = entry.get('kind', 'file')
        modes = {'file': stat.S_IFREG | 0o644, 'exec': stat.S_IFREG | 0o755,
                 'link': stat.S_IFLNK | 0o777, 'dir': stat.S_IFDIR | 0o755}
        info.external_attr = modes[kind] << 16
        info.create_system = 3
        data = entry['data'].encode() * entry.get('repeat', 1)
        with archive.open(info, 'w', force_zip64=entry.get('zip64', False)) as out:
            out.write(data)
)";

struct Entry {
    QString Name{};
    QString Data{};
    QString Kind = QStringLiteral("file");
    int Repeat = 1;
    bool Zip64 = false;
};

bool writeWithPython(const QString& path, const std::vector<Entry>& entries) {
    QJsonArray list;
    for (const Entry& entry : entries)
        list.append(QJsonObject{{"name", entry.Name}, {"data", entry.Data}, {"kind", entry.Kind},
                                {"repeat", entry.Repeat}, {"zip64", entry.Zip64}});
    return RunChildToEnd(QStringLiteral("/usr/bin/python3"),
                         {QStringLiteral("-c"), QString::fromUtf8(kWriter), path,
                          QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact))},
                         {.timeout = std::chrono::seconds(60)})
               .exitCode == 0;
}

QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

class ZipExtraction : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(target()));
        ASSERT_TRUE(QDir().mkpath(outside()));
    }
    QString archive() const { return FTemp.filePath("in.zip"); }
    // Two levels down, so that "../../x" would land in FTemp itself and "../x" in "deep".
    QString target() const { return FTemp.filePath("deep/target"); }
    QString outside() const { return FTemp.filePath("outside"); }
    bool unzip(QString& error, const QString& mask = "*.*", TUnzipLimits limits = {}) {
        return ExtractZipEntries({.sZipFile = archive(), .sDestFolder = target(), .sMask = mask, .Limits = limits},
                                 error);
    }

    QTemporaryDir FTemp;
};

}  // namespace

TEST_F(ZipExtraction, EntriesOfAForeignArchiveLandFlatUnderTheirBaseNamesReplacingOldFiles) {
    ASSERT_TRUE(writeWithPython(archive(), {{.Name = "bin/updater", .Data = "#!/bin/sh\n", .Kind = "exec"},
                                            {.Name = QStringLiteral("docs/r\u00e9sum\u00e9.txt"), .Data = "utf-8"},
                                            {.Name = "big.dat", .Data = "0123456789", .Repeat = 100000, .Zip64 = true},
                                            {.Name = "notes.log", .Data = "masked out"},
                                            {.Name = "docs/", .Kind = "dir"}}));
    ASSERT_TRUE(WriteWholeFile(target() + "/updater", "an older updater, longer than the new one"));
    QString error;
    ASSERT_TRUE(unzip(error)) << error.toStdString();
    EXPECT_EQ(filesIn(target()), (QStringList{"big.dat", "notes.log", QStringLiteral("r\u00e9sum\u00e9.txt"), "updater"}));
    EXPECT_EQ(ReadWholeFile(target() + "/updater"), "#!/bin/sh\n");
    EXPECT_TRUE(QFileInfo(target() + "/updater").isExecutable());
    EXPECT_FALSE(QFileInfo(target() + "/big.dat").isExecutable());
    EXPECT_EQ(ReadWholeFile(target() + "/big.dat").size(), 1000000);

    ASSERT_TRUE(QDir(target()).removeRecursively() && QDir().mkpath(target()));
    ASSERT_TRUE(unzip(error, "*.txt")) << error.toStdString();
    EXPECT_EQ(filesIn(target()), QStringList{QStringLiteral("r\u00e9sum\u00e9.txt")});
}

// What an archive may hold that must not reach outside the target or land as anything but a
// plain file there.
TEST_F(ZipExtraction, HostileNamesAndKindsStayInsideTheTargetAsPlainFilesOrAreSkipped) {
    struct Row {
        Entry Hostile;
        QStringList Expected;  // what the target holds afterwards
    };
    const std::vector<Row> rows = {
        {{.Name = "../../x", .Data = "climb"}, {"x"}},
        {{.Name = "..\\..\\y", .Data = "climb back"}, {"y"}},
        {{.Name = FTemp.filePath("outside/abs"), .Data = "absolute"}, {"abs"}},
        {{.Name = "link", .Data = "../../outside/victim", .Kind = "link"}, {}},
        {{.Name = "sub/..", .Data = "dots"}, {}},
        {{.Name = "sub/.", .Data = "dot"}, {}},
        {{.Name = "folder/", .Kind = "dir"}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Hostile.Name.toStdString());
        ASSERT_TRUE(QDir(target()).removeRecursively() && QDir().mkpath(target()));
        ASSERT_TRUE(writeWithPython(archive(), {row.Hostile}));
        QString error;
        EXPECT_TRUE(unzip(error)) << error.toStdString();
        EXPECT_EQ(filesIn(target()), row.Expected);
        for (const QString& name : filesIn(target()))
            EXPECT_TRUE(QFileInfo(target() + "/" + name).isFile() && !QFileInfo(target() + "/" + name).isSymLink());
        EXPECT_TRUE(filesIn(outside()).isEmpty());
        EXPECT_FALSE(QFileInfo::exists(FTemp.filePath("x")));
        EXPECT_FALSE(QFileInfo::exists(FTemp.filePath("deep/x")));
    }
}

TEST_F(ZipExtraction, ALinkAlreadyInTheTargetIsReplacedNotFollowed) {
    ASSERT_TRUE(WriteWholeFile(outside() + "/victim", "keep me"));
    ASSERT_TRUE(QFile::link(outside() + "/victim", target() + "/program"));
    ASSERT_TRUE(writeWithPython(archive(), {{.Name = "program", .Data = "new program"}}));
    QString error;
    ASSERT_TRUE(unzip(error)) << error.toStdString();
    EXPECT_EQ(ReadWholeFile(outside() + "/victim"), "keep me");
    EXPECT_FALSE(QFileInfo(target() + "/program").isSymLink());
    EXPECT_EQ(ReadWholeFile(target() + "/program"), "new program");
}

TEST_F(ZipExtraction, BoundsStopAnArchiveThatUnpacksTooLargeAndRemoveThePartialFile) {
    // A megabyte of zeros deflates to about a kilobyte.
    ASSERT_TRUE(writeWithPython(archive(), {{.Name = "a", .Data = "small"},
                                            {.Name = "bomb", .Data = QString(1024, '0'), .Repeat = 1024}}));
    ASSERT_LT(QFileInfo(archive()).size(), 10000);
    QString error;
    EXPECT_FALSE(unzip(error, "*.*", {.MaxTotalBytes = 512 * 1024}));
    EXPECT_TRUE(error.contains("bound")) << error.toStdString();
    EXPECT_EQ(filesIn(target()), QStringList{"a"});

    error.clear();
    EXPECT_FALSE(unzip(error, "*.*", {.MaxEntries = 1}));
    EXPECT_TRUE(error.contains("entries")) << error.toStdString();
}

TEST_F(ZipExtraction, ACutOrAlteredArchiveFailsWithTheLibrarysReason) {
    ASSERT_TRUE(writeWithPython(archive(), {{.Name = "only", .Data = "abcdefghij", .Repeat = 5000}}));
    const QByteArray whole = ReadWholeFile(archive());
    QByteArray flipped = whole;
    flipped[100] = char(flipped[100] ^ 0x40);
    for (const QByteArray& bytes : {whole.left(whole.size() / 2), whole.left(whole.size() - 1), flipped, QByteArray()}) {
        ASSERT_TRUE(WriteWholeFile(archive(), bytes));
        QString error;
        EXPECT_FALSE(unzip(error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_TRUE(filesIn(target()).isEmpty()) << filesIn(target()).join(',').toStdString();
    }
    QString error;
    EXPECT_FALSE(ExtractZipEntries({.sZipFile = FTemp.filePath("none.zip"), .sDestFolder = target()}, error));
    EXPECT_TRUE(error.contains("none.zip")) << error.toStdString();
}

TEST_F(ZipExtraction, AnAes256ArchiveOfOursRoundTripsAndAWrongPasswordGivesTheLibrarysText) {
    ManualClock clock;
    clock.advanceWhenSleeping(std::this_thread::get_id());
    ASSERT_TRUE(WriteWholeFile(outside() + "/one.bin", SeededRandomBytes(70000, 7)));
    ASSERT_TRUE(WriteWholeFile(outside() + QStringLiteral("/\u00fcber.txt"), "two"));
    TZIP_CLASS zip;
    QString error;
    ASSERT_TRUE(zip.ZipFolder({.sFolderToZip = outside(), .sZipFile = archive(), .iStorePath = ZipStorePath::WithoutDrive,
                               .sPassword = "#pw-9!"},
                              error))
        << error.toStdString();

    const auto before = clock.now();
    ASSERT_TRUE(zip.UnzipFiles({.sZipFile = archive(), .sDestFolder = target(), .sPassword = "#pw-9!"}, error))
        << error.toStdString();
    EXPECT_GE(clock.now() - before, std::chrono::milliseconds(500));
    EXPECT_EQ(ReadWholeFile(target() + "/one.bin"), SeededRandomBytes(70000, 7));
    EXPECT_EQ(ReadWholeFile(target() + QStringLiteral("/\u00fcber.txt")), "two");

    ASSERT_TRUE(QDir(target()).removeRecursively() && QDir().mkpath(target()));
    EXPECT_FALSE(zip.UnzipFiles({.sZipFile = archive(), .sDestFolder = target(), .sPassword = "wrong"}, error));
    EXPECT_EQ(error, "Wrong password provided");
    EXPECT_TRUE(filesIn(target()).isEmpty());
}

TEST_F(ZipExtraction, VerifyZipFileTellsAMissingFileFromAnUnreadableOne) {
    QString error = "stale";
    EXPECT_FALSE(TZIP_CLASS::VerifyZipFile(archive(), error, false, ""));
    EXPECT_EQ(error, "The zip file does not exist. Unable to verify");
    ASSERT_TRUE(WriteWholeFile(archive(), "PK\x03\x04 not really"));
    EXPECT_FALSE(TZIP_CLASS::VerifyZipFile(archive(), error, false, ""));
    EXPECT_NE(error, "The zip file does not exist. Unable to verify");
    ASSERT_TRUE(writeWithPython(archive(), {{.Name = "f", .Data = "d"}}));
    EXPECT_TRUE(TZIP_CLASS::VerifyZipFile(archive(), error, false, ""));
    EXPECT_TRUE(error.isEmpty());
}

TEST_F(ZipExtraction, AStrictUnpackRefusesAClimbingAbsoluteOrLinkEntryBeforeWritingAnything) {
    const std::vector<Entry> hostile = {{.Name = "../../x", .Data = "climb"},
                                        {.Name = "pkg\\..\\..\\y", .Data = "climb"},
                                        {.Name = "/etc/z", .Data = "absolute"},
                                        {.Name = "C:/z", .Data = "drive"},
                                        {.Name = "lib/link", .Data = "/etc/passwd", .Kind = "link"}};
    for (const Entry& entry : hostile) {
        SCOPED_TRACE(entry.Name.toStdString());
        ASSERT_TRUE(writeWithPython(archive(), {{.Name = "first", .Data = "would come first"}, entry}));
        QString error;
        EXPECT_FALSE(ExtractZipEntries(
            {.sZipFile = archive(), .sDestFolder = target(), .RefuseUnsafeEntries = true}, error));
        EXPECT_TRUE(error.contains(entry.Name)) << error.toStdString();
        EXPECT_TRUE(filesIn(target()).isEmpty());
    }
    ASSERT_TRUE(writeWithPython(archive(), {{.Name = "pkg/", .Kind = "dir"}, {.Name = "pkg/..name", .Data = "fine"}}));
    QString error;
    EXPECT_TRUE(ExtractZipEntries({.sZipFile = archive(), .sDestFolder = target(), .RefuseUnsafeEntries = true}, error))
        << error.toStdString();
    EXPECT_EQ(filesIn(target()), QStringList{"..name"});
}
