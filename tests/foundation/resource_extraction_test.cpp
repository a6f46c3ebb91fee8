#include "foundation/resource_extraction.h"
#include "tests/support/file_helpers.h"
#include "tests/support/file_lock_holder_process.h"
#include "tests/support/line_child_process.h"
#include "tests/support/program_log_capture.h"
#include "tests/support/qt_gtest_printers.h"
#include "tests/support/rcdata_resource_fixture.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>

namespace {

QByteArray RandomBytes(qsizetype size) { return SeededRandomBytes(size, 26); }

mode_t ModeOf(const QString& path) {
    struct stat info {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 07777;
}

// No partial file of an extraction stays behind in the folder.
QStringList FolderEntries(const QTemporaryDir& dir) { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }

TEST(ResourceExtraction, WritesTheResourceByteIdenticalAcrossBlockBoundariesWithTheModeOfItsKind) {
    const QByteArray data = RandomBytes(3 * 1024 * 1024 + 12345);  // three full blocks and a part
    const QByteArray library = QByteArray("\x7F" "ELF", 4) + RandomBytes(1024 * 1024);  // exactly past one block
    RcDataResourceFixture dataResource(QStringLiteral("LangTest"), data);
    RcDataResourceFixture libraryResource(QStringLiteral("ZANDCTEST"), library);
    ASSERT_TRUE(dataResource.ok() && libraryResource.ok()) << dataResource.error().toStdString();
    QTemporaryDir dir;
    ProgramLogCapture log;

    // Resource names match without regard to case; the folder's trailing separator may be missing.
    EXPECT_TRUE(GF_ExtractResource(QStringLiteral("langtest"), QStringLiteral("LangTest"), dir.path() + u'/'));
    EXPECT_TRUE(GF_ExtractResource(QStringLiteral("ZandcTest"), QStringLiteral("libZandrexQUOL.so"), dir.path()));
    EXPECT_EQ(ReadWholeFile(dir.filePath(QStringLiteral("LangTest"))), data);
    EXPECT_EQ(ReadWholeFile(dir.filePath(QStringLiteral("libZandrexQUOL.so"))), library);
    EXPECT_EQ(ModeOf(dir.filePath(QStringLiteral("LangTest"))), mode_t(0644));
    EXPECT_EQ(ModeOf(dir.filePath(QStringLiteral("libZandrexQUOL.so"))), mode_t(0755));

    // Written again over an existing copy: replaced whole, never appended to.
    WriteWholeFile(dir.filePath(QStringLiteral("LangTest")), RandomBytes(5 * 1024 * 1024));
    EXPECT_TRUE(GF_ExtractResource(QStringLiteral("LANGTEST"), QStringLiteral("LangTest"), dir.path()));
    EXPECT_EQ(ReadWholeFile(dir.filePath(QStringLiteral("LangTest"))), data);
    EXPECT_EQ(FolderEntries(dir), QStringList({QStringLiteral("LangTest"), QStringLiteral("libZandrexQUOL.so")}));
    EXPECT_FALSE(log.text().contains(QStringLiteral(" EX "))) << log.text().toStdString();
}

TEST(ResourceExtraction, AnAbsentResourceIsLoggedAndAnOlderFileCountsAsSuccess) {
    QTemporaryDir dir;
    ProgramLogCapture log;
    EXPECT_FALSE(GF_ExtractResource(QStringLiteral("NOSUCHBLOB"), QStringLiteral("none.bin"), dir.path()));
    WriteWholeFile(dir.filePath(QStringLiteral("old.bin")), "older copy");
    EXPECT_TRUE(GF_ExtractResource(QStringLiteral("NOSUCHBLOB"), QStringLiteral("old.bin"), dir.path()));
    EXPECT_EQ(ReadWholeFile(dir.filePath(QStringLiteral("old.bin"))), QByteArray("older copy"));
    EXPECT_EQ(log.text().count(QStringLiteral("[UN_GlobalFunction.GF_ExtractResource] NOSUCHBLOB Resource EX ")), 2)
        << log.text().toStdString();
}

TEST(ResourceExtraction, ATargetHeldThroughTheLockLayerKeepsItsContent) {
    RcDataResourceFixture resource(QStringLiteral("HELDTEST"), QByteArray("new content"));
    ASSERT_TRUE(resource.ok()) << resource.error().toStdString();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("held.dat"));
    WriteWholeFile(path, "old content");
    ProgramLogCapture log;
    {
        FileLockHolderProcess holder(path, QStringLiteral("r"), QStringLiteral("-"));
        ASSERT_TRUE(holder.holds());
        EXPECT_TRUE(GF_ExtractResource(QStringLiteral("HELDTEST"), QStringLiteral("held.dat"), dir.path()));
        EXPECT_EQ(ReadWholeFile(path), QByteArray("old content"));
        EXPECT_TRUE(log.text().contains(QStringLiteral("[UN_GlobalFunction.GF_ExtractResource] ") + path +
                                        QStringLiteral(" File EX ")))
            << log.text().toStdString();
    }
    EXPECT_EQ(FolderEntries(dir), QStringList{QStringLiteral("held.dat")});
    // Without a folder nothing is written into the working folder.
    EXPECT_FALSE(GF_ExtractResource(QStringLiteral("HELDTEST"), QStringLiteral("zr-no-folder.dat"), QString()));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("zr-no-folder.dat")));
    EXPECT_TRUE(log.text().contains(QStringLiteral("zr-no-folder.dat File EX the target folder is not an absolute path")));
    // Once the holder is gone the next extraction replaces it.
    EXPECT_TRUE(GF_ExtractResource(QStringLiteral("HELDTEST"), QStringLiteral("held.dat"), dir.path()));
    EXPECT_EQ(ReadWholeFile(path), QByteArray("new content"));
}

TEST(ResourceExtraction, AMappedLibraryAndARunningProgramKeepTheirOldContentWhileReplaced) {
    const QByteArray sleepProgram = ReadWholeFile(QStringLiteral("/bin/sleep"));
    const QByteArray trueProgram = ReadWholeFile(QStringLiteral("/bin/true"));
    ASSERT_FALSE(sleepProgram.isEmpty() || trueProgram.isEmpty());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("companion"));
    {
        RcDataResourceFixture first(QStringLiteral("PROGTEST"), sleepProgram);
        ASSERT_TRUE(first.ok()) << first.error().toStdString();
        ASSERT_TRUE(GF_ExtractResource(QStringLiteral("PROGTEST"), QStringLiteral("companion"), dir.path()));
    }
    // The old copy runs in another process and is mapped here, as the loader maps a library.
    LineChildProcess running(std::vector<std::string>{path.toStdString(), "30"}, {});
    ASSERT_GT(running.pid(), 0);
    QFile mapped(path);
    ASSERT_TRUE(mapped.open(QIODevice::ReadOnly));
    void* view = ::mmap(nullptr, size_t(sleepProgram.size()), PROT_READ, MAP_PRIVATE, mapped.handle(), 0);
    ASSERT_NE(view, MAP_FAILED);

    RcDataResourceFixture second(QStringLiteral("PROGTEST2"), trueProgram);
    ASSERT_TRUE(second.ok()) << second.error().toStdString();
    ProgramLogCapture log;
    EXPECT_TRUE(GF_ExtractResource(QStringLiteral("PROGTEST2"), QStringLiteral("companion"), dir.path()));
    EXPECT_EQ(ReadWholeFile(path), trueProgram);
    EXPECT_EQ(QByteArray(static_cast<const char*>(view), sleepProgram.size()), sleepProgram)
        << "the mapping still shows the old library";
    EXPECT_FALSE(running.exited()) << "the old program still runs";
    EXPECT_FALSE(log.text().contains(QStringLiteral(" EX "))) << log.text().toStdString();
    ::munmap(view, size_t(sleepProgram.size()));
    running.kill();  // collected when it goes
}

}  // namespace
