#include "foundation/update_package.h"
#include "tests/support/file_helpers.h"
#include "tests/support/qt_gtest_printers.h"
#include "tests/support/update_package_signer.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {
unsigned modeOf(const QString& path) {
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? unsigned(status.st_mode & 0777) : 0u;
}
}  // namespace

TEST(UpdatePackage, ThePackageLandsInTheDatedFolderUnderTheLinksLastPart) {
    const struct {
        const char* link;
        const char* path;  // below the temporary folder; empty: no file name
    } cases[] = {
        {"https://127.0.0.1:4443/packages/ZandrexUpdate.zip", "20261215ZA/ZandrexUpdate.zip"},
        {"https://h/p/pkg.zip?x=1", "20261215ZA/pkg.zip?x=1"},
        {"pkg.zip", "20261215ZA/pkg.zip"},
        {"https://h/d\\odd.zip", "20261215ZA/odd.zip"},
        {"https://h/p/", ""},
        {"https://h/p/..", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        const QString path = UpdatePackagePath("/tmp/u/ZandrexRemoteTemp/", QDate(2026, 12, 15), c.link);
        EXPECT_EQ(path, *c.path ? "/tmp/u/ZandrexRemoteTemp/" + QString::fromUtf8(c.path) : QString()) << c.link;
    }
}

TEST(UpdatePackage, FoldersItCreatesAreTheOwnersAlone) {
    QTemporaryDir temp;
    const QString folder = temp.filePath("ZandrexRemoteTemp/20261215ZA");
    ASSERT_TRUE(CreatePrivateFolders(folder));
    ASSERT_TRUE(CreatePrivateFolders(folder));
    for (const QString& path : {temp.filePath("ZandrexRemoteTemp"), folder})
        EXPECT_EQ(modeOf(path), 0700u) << path.toStdString();
    ASSERT_TRUE(WriteWholeFile(temp.filePath("file"), "x"));
    EXPECT_FALSE(CreatePrivateFolders(temp.filePath("file/below")));
}

TEST(UpdatePackage, TheControlValueIgnoresTheCaseOfThePathAndIsUpperCaseHex) {
    const QString value = ConsoleUpdateControlValue("/opt/Zandrex/ZandrexRemote");
    EXPECT_EQ(value.size(), 64);
    EXPECT_EQ(value, value.toUpper());
    EXPECT_EQ(value, ConsoleUpdateControlValue("/OPT/zandrex/zandrexremote"));
    EXPECT_NE(value, ConsoleUpdateControlValue("/opt/Zandrex/ZandrexRemote2"));
}

TEST(UpdatePackage, OnlyTheBuildKeysSignatureOverTheUnchangedBytesPasses) {
    QTemporaryDir temp;
    const QString archive = temp.filePath("pkg.zip");
    const QByteArray bytes = SeededRandomBytes(300000, 3);
    ASSERT_TRUE(WriteWholeFile(archive, bytes));
    const QByteArray good = UpdatePackageSigner::SignWithBuildKey(bytes);
    ASSERT_EQ(good.size(), 64);
    QString error;
    EXPECT_TRUE(VerifyUpdatePackageSignature(archive, good, error)) << error.toStdString();

    QByteArray flipped = bytes;
    flipped[150000] = char(flipped[150000] ^ 1);
    const struct {
        const char* what;
        QByteArray file;
        QByteArray signature;
    } refused[] = {
        {"a flipped byte", flipped, good},
        {"cut short", bytes.left(200000), good},
        {"another key", bytes, UpdatePackageSigner::Sign(bytes, UpdatePackageSigner::ForeignKey().get())},
        {"a signature cut short", bytes, good.left(63)},
        {"no signature", bytes, QByteArray()},
    };
    for (const auto& row : refused) {
        ASSERT_TRUE(WriteWholeFile(archive, row.file));
        error.clear();
        EXPECT_FALSE(VerifyUpdatePackageSignature(archive, row.signature, error)) << row.what;
        EXPECT_FALSE(error.isEmpty()) << row.what;
    }
    EXPECT_FALSE(VerifyUpdatePackageSignature(temp.filePath("none.zip"), good, error));
    EXPECT_TRUE(error.contains("none.zip")) << error.toStdString();
}
