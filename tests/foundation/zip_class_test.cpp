#include "foundation/zip_class.h"
#include "platform/clock.h"
#include "tests/support/manual_clock.h"
#include "tests/support/qt_gtest_printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <map>
#include <thread>
#include <zip.h>

namespace {

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Every entry of the archive with its content, read with the password; the libzip error when
// anything fails.
struct ArchiveContents {
    std::map<QString, QByteArray> Entries;
    std::map<QString, int> Encryption;
    QString Error;
};

ArchiveContents readArchive(const QString& path, const char* password) {
    ArchiveContents contents;
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (archive == nullptr) {
        contents.Error = QStringLiteral("open %1").arg(code);
        return contents;
    }
    zip_set_default_password(archive, password);
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, zip_uint64_t(i), 0, &stat);
        const QString name = QString::fromUtf8(stat.name);
        contents.Encryption[name] = stat.encryption_method;
        zip_file_t* entry = zip_fopen_index(archive, zip_uint64_t(i), 0);
        if (entry == nullptr) {
            contents.Error = QString::fromUtf8(zip_strerror(archive));
            break;
        }
        QByteArray data(qsizetype(stat.size), '\0');
        if (zip_fread(entry, data.data(), stat.size) != zip_int64_t(stat.size))
            contents.Error = QString::fromUtf8(zip_file_strerror(entry));
        zip_fclose(entry);
        contents.Entries[name] = data;
    }
    zip_discard(archive);
    return contents;
}

class ZipClass : public ::testing::Test {
protected:
    void SetUp() override {
        Clock::setClock(&FClock);
        ASSERT_TRUE(QDir().mkpath(folder()));
        writeFile(folder() + "/a.log", "first log\n");
        writeFile(folder() + QStringLiteral("/n\u00e4me.log"), QByteArray(200000, 'x'));
        writeFile(folder() + "/skip.txt", "not a log");
        ASSERT_TRUE(QDir().mkpath(folder() + "/sub"));
        writeFile(folder() + "/sub/inner.log", "below");
    }
    void TearDown() override { Clock::setClock(nullptr); }
    QString folder() const { return FTemp.filePath("logs"); }
    QString archive() const { return FTemp.filePath("out.zip"); }
    QString withoutLeadingSlash(const QString& name) const { return (folder() + "/" + name).mid(1); }

    ManualClock FClock;
    QTemporaryDir FTemp;
};

}  // namespace

TEST_F(ZipClass, PacksTheMatchingFilesWithAes256AndPathsWithoutTheLeadingSlash) {
    writeFile(archive(), "an older file of that name, not a zip");
    TZIP_CLASS zip;
    QString error;
    ASSERT_TRUE(zip.ZipFolder({.sFolderToZip = folder(), .sZipFile = archive(), .sMask = "*.log",
                               .iStorePath = ZipStorePath::WithoutDrive, .sPassword = "kw731-ZTB"},
                              error))
        << error.toStdString();
    const ArchiveContents contents = readArchive(archive(), "kw731-ZTB");
    EXPECT_TRUE(contents.Error.isEmpty()) << contents.Error.toStdString();
    ASSERT_EQ(contents.Entries.size(), 2u);
    EXPECT_EQ(contents.Entries.at(withoutLeadingSlash("a.log")), "first log\n");
    EXPECT_EQ(contents.Entries.at(withoutLeadingSlash(QStringLiteral("n\u00e4me.log"))).size(), 200000);
    for (const auto& [name, method] : contents.Encryption)
        EXPECT_EQ(method, ZIP_EM_AES_256) << name.toStdString();

    EXPECT_FALSE(readArchive(archive(), "wrong").Error.isEmpty());
    EXPECT_FALSE(TZIP_CLASS::VerifyArchive(archive(), "wrong", error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(ZipClass, WithoutPathsOrPasswordEntriesAreBareNamesInTheClear) {
    TZIP_CLASS zip;
    QString error;
    ASSERT_TRUE(zip.ZipFolder({.sFolderToZip = folder(), .sZipFile = archive()}, error)) << error.toStdString();
    const ArchiveContents contents = readArchive(archive(), nullptr);
    EXPECT_EQ(contents.Entries.size(), 3u);
    EXPECT_EQ(contents.Entries.at("skip.txt"), "not a log");
    EXPECT_EQ(contents.Encryption.at("a.log"), ZIP_EM_NONE);
}

TEST_F(ZipClass, FailuresGiveFalseWithTheReason) {
    TZIP_CLASS zip;
    QString error;
    EXPECT_FALSE(zip.ZipFolder({.sFolderToZip = FTemp.filePath("absent"), .sZipFile = archive()}, error));
    EXPECT_TRUE(error.contains("absent")) << error.toStdString();
    EXPECT_FALSE(zip.ZipFolder({.sFolderToZip = folder(), .sZipFile = FTemp.filePath("no/such/dir/out.zip")}, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(TZIP_CLASS::VerifyArchive(FTemp.filePath("none.zip"), "", error));
}

TEST_F(ZipClass, ATruncatedArchiveFailsVerificationWithoutHarm) {
    TZIP_CLASS zip;
    QString error;
    ASSERT_TRUE(zip.ZipFolder({.sFolderToZip = folder(), .sZipFile = archive(), .sPassword = "pw"}, error));
    QFile whole(archive());
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    for (const qsizetype length : {qsizetype(0), qsizetype(3), qsizetype(30), bytes.size() / 2, bytes.size() - 22, bytes.size() - 1}) {
        const QString cut = FTemp.filePath("cut.zip");
        writeFile(cut, bytes.left(length));
        EXPECT_FALSE(TZIP_CLASS::VerifyArchive(cut, "pw", error)) << length;
    }
}

TEST_F(ZipClass, ALogStillBeingWrittenIsPackedAsItStood) {
    std::atomic<bool> stop = false;
    std::thread writer([&] {
        QFile log(folder() + "/a.log");
        if (!log.open(QIODevice::Append))
            return;
        while (!stop) {
            log.write("another line of the running program\n");
            log.flush();
        }
    });
    TZIP_CLASS zip;
    QString error;
    const bool zipped = zip.ZipFolder({.sFolderToZip = folder(), .sZipFile = archive(), .sPassword = "pw"}, error);
    stop = true;
    writer.join();
    EXPECT_TRUE(zipped) << error.toStdString();
    EXPECT_TRUE(readArchive(archive(), "pw").Entries.at("a.log").startsWith("first log\n"));
}
