#include "platform/version_block.h"

#include "tests/support/file_helpers.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>
#include <link.h>
#include <unistd.h>

namespace {

QString BuiltProgram(const char* name) { return qEnvironmentVariable("ZR_BUILD_BIN") + QLatin1Char('/') + QLatin1String(name); }

TEST(VersionBlock, EveryBuiltBinaryCarriesItsBlock) {
    struct Case {
        QString path;
        QString originalFileName;
    } cases[] = {
        {BuiltProgram("ZandrexRemote"), QStringLiteral("ZANDREXREMOTEIV.EXE")},
        {BuiltProgram("ZandrexCompanion"), QStringLiteral("ZandrexCompanion")},
        {BuiltProgram("libZandrexQUOL.so"), QStringLiteral("libZandrexQUOL.so")},
        {QString(), QFileInfo(QCoreApplication::applicationFilePath()).fileName()},
    };
    for (const Case& c : cases) {
        const std::optional<VersionBlock> block = ReadVersionBlock(c.path);
        ASSERT_TRUE(block.has_value()) << c.path.toStdString();
        EXPECT_EQ(block->string(VersionString::OriginalFileName), c.originalFileName);
        EXPECT_EQ(block->string(VersionString::ProductName), QStringLiteral("Zandrex Remote"));
        EXPECT_EQ(block->string(VersionString::CompanyName), QStringLiteral("Zandrex"));
        EXPECT_EQ(block->string(VersionString::FileVersion), QStringLiteral("%1.%2.%3.%4")
                                                                  .arg(block->fileVersion[0])
                                                                  .arg(block->fileVersion[1])
                                                                  .arg(block->fileVersion[2])
                                                                  .arg(block->fileVersion[3]));
        EXPECT_EQ(block->fileVersion, block->productVersion);
        EXPECT_GE(block->fileVersion[0], 4);
    }
}

TEST(VersionBlock, ARunningProcessIsReadThroughItsExecutableLink) {
    const std::optional<VersionBlock> own = ReadProcessVersionBlock(uint32_t(::getpid()));
    ASSERT_TRUE(own.has_value());
    EXPECT_EQ(own->string(VersionString::InternalName), ReadVersionBlock({})->string(VersionString::InternalName));
    EXPECT_FALSE(ReadProcessVersionBlock(0).has_value());
}

TEST(VersionBlock, FilesWithoutABlockGiveNone) {
    QTemporaryDir folder;
    const QString text = folder.filePath(QStringLiteral("text"));
    ASSERT_TRUE(WriteWholeFile(text, "not a program\n"));
    for (const QString& path : {QStringLiteral("/usr/bin/sleep"), text, folder.filePath(QStringLiteral("absent")),
                                QString(folder.path())})
        EXPECT_FALSE(ReadVersionBlock(path).has_value()) << path.toStdString();
}

// The own program's bytes, with the block found in them, to damage one field at a time.
class DamagedVersionBlock : public ::testing::Test {
protected:
    void SetUp() override {
        QFile file(QStringLiteral("/proc/self/exe"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        image = file.readAll();
        noteAt = image.indexOf(QByteArray("Zandrex\0", 8)) - qsizetype(sizeof(ElfW(Nhdr)));
        ASSERT_GT(noteAt, 0);
        ASSERT_TRUE(ParseVersionBlock(image).has_value());
    }
    QByteArray withNoteField(int field, uint32_t value) const {
        QByteArray bytes = image;
        std::memcpy(bytes.data() + noteAt + field * 4, &value, 4);
        return bytes;
    }
    qsizetype descriptionAt() const { return noteAt + qsizetype(sizeof(ElfW(Nhdr))) + 8; }

    QByteArray image;
    qsizetype noteAt = 0;
};

TEST_F(DamagedVersionBlock, DamagedBytesGiveNoneAndNoCrash) {
    QByteArray unterminated = image;
    // The strings run into the next bytes without their last zero: the description's size ends them.
    const qsizetype stringsEnd = descriptionAt() + 20;
    uint32_t descriptionSize = 0;
    std::memcpy(&descriptionSize, image.constData() + noteAt + 4, 4);
    for (qsizetype i = stringsEnd; i < descriptionAt() + qsizetype(descriptionSize); ++i)
        unterminated[i] = 'x';
    QByteArray otherLayout = image;
    otherLayout[descriptionAt()] = 2;
    struct Case {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"the note's name size runs past its section", withNoteField(0, 0xFFFFFFF0u)},
        {"the description size runs past its section", withNoteField(1, 0xFFFFFFF0u)},
        {"a description too short for the numbers", withNoteField(1, 6)},
        {"another note type", withNoteField(2, 7)},
        {"strings without their zeros", unterminated},
        {"an unknown layout", otherLayout},
        {"cut in the middle", image.left(image.size() / 2)},
        {"only the header", image.left(64)},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(ParseVersionBlock(c.bytes).has_value()) << c.what;
}

}  // namespace
