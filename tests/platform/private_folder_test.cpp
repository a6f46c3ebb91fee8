// A folder of our own in a shared temporary folder, where anyone may have put something under its
// guessable name first.

#include "platform/private_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

mode_t ModeOf(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QString kName = QStringLiteral("ZandrexRemoteControlViewer4242");

TEST(PrivateFolder, WhatIsAlreadyUnderItsNameIsTakenOnlyWhenItIsAPrivateFolderOfOurs) {
    const struct {
        const char* what;
        std::function<void(const QString& parent)> before;  // puts something under the name
        bool taken;
    } cases[] = {
        {"nothing there", [](const QString&) {}, true},
        {"a folder of ours others may read", [](const QString& parent) { ::mkdir(QFile::encodeName(parent + "/" + kName), 0755); }, true},
        {"a folder of ours others may write in",
         [](const QString& parent) {
             const QByteArray path = QFile::encodeName(parent + "/" + kName);
             ::mkdir(path, 0700);
             ::chmod(path, 0777);
         },
         false},
        {"a link to a folder of ours",
         [](const QString& parent) {
             QDir(parent).mkdir(QStringLiteral("elsewhere"));
             QFile::link(parent + "/elsewhere", parent + "/" + kName);
         },
         false},
        {"a file", [](const QString& parent) { QFile file(parent + "/" + kName); file.open(QIODevice::WriteOnly); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir parent;
        c.before(parent.path());
        QString error;
        const OpenedFolder folder = PreparePrivateFolder(parent.path(), kName, error);
        EXPECT_EQ(folder.valid(), c.taken) << error.toStdString();
        if (!c.taken) {
            EXPECT_FALSE(error.isEmpty());
            continue;
        }
        EXPECT_EQ(ModeOf(parent.filePath(kName)), mode_t(0700));
        const QString written = WriteNewPrivateFile(folder, QStringLiteral("print_1.pdf"), "%PDF-1.4 document", error);
        EXPECT_EQ(written, parent.filePath(kName + QStringLiteral("/print_1.pdf"))) << error.toStdString();
        EXPECT_EQ(ReadAll(written), QByteArray("%PDF-1.4 document"));
        EXPECT_EQ(ModeOf(written), mode_t(0600));
    }
}

TEST(PrivateFolder, AFolderOfAnotherUserIsNotTaken) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can make a folder of another user here";
    QTemporaryDir parent;
    const QByteArray path = QFile::encodeName(parent.filePath(kName));
    ASSERT_EQ(::mkdir(path, 0700), 0);
    ASSERT_EQ(::chown(path, 65534, 65534), 0);
    QString error;
    EXPECT_FALSE(PreparePrivateFolder(parent.path(), kName, error).valid());
    EXPECT_TRUE(error.contains(QStringLiteral("not ours alone"))) << error.toStdString();
}

// A name taken in the folder (a link planted there, an earlier document) is never written through.
TEST(PrivateFolder, ANewFileNeverGoesOverANameAlreadyThere) {
    QTemporaryDir parent;
    QString error;
    const OpenedFolder folder = PreparePrivateFolder(parent.path(), kName, error);
    ASSERT_TRUE(folder.valid()) << error.toStdString();
    const QString victim = parent.filePath(QStringLiteral("victim"));
    {
        QFile file(victim);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("kept");
    }
    ASSERT_TRUE(QFile::link(victim, folder.pathOf(QStringLiteral("print_2.pdf"))));
    EXPECT_TRUE(WriteNewPrivateFile(folder, QStringLiteral("print_2.pdf"), "other", error).isEmpty());
    EXPECT_EQ(ReadAll(victim), QByteArray("kept"));
    ASSERT_FALSE(WriteNewPrivateFile(folder, QStringLiteral("print_3.pdf"), "first", error).isEmpty());
    EXPECT_TRUE(WriteNewPrivateFile(folder, QStringLiteral("print_3.pdf"), "second", error).isEmpty());
    EXPECT_EQ(ReadAll(folder.pathOf(QStringLiteral("print_3.pdf"))), QByteArray("first"));
    const int source = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    EXPECT_TRUE(CopyToNewPrivateFile(folder, QStringLiteral("print_2.pdf"), source, error).isEmpty());
    ::close(source);
    EXPECT_EQ(ReadAll(victim), QByteArray("kept"));
}

// A copy from a descriptor takes it to its end, over many reads, and is the owner's alone.
TEST(PrivateFolder, ACopyFromADescriptorHoldsEveryByte) {
    QTemporaryDir parent;
    QString error;
    const OpenedFolder folder = PreparePrivateFolder(parent.path(), kName, error);
    ASSERT_TRUE(folder.valid()) << error.toStdString();
    QByteArray document("%PDF-1.4\n");
    for (int i = 0; document.size() < 300 * 1024; ++i)
        document += QByteArray::number(i * 7919) + ' ';
    const QString sourcePath = parent.filePath(QStringLiteral("source.pdf"));
    {
        QFile file(sourcePath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(document), document.size());
    }
    const int source = ::open(QFile::encodeName(sourcePath).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(source, 0);
    const QString copy = CopyToNewPrivateFile(folder, QStringLiteral("job1.pdf"), source, error);
    ::close(source);
    ASSERT_FALSE(copy.isEmpty()) << error.toStdString();
    EXPECT_EQ(ReadAll(copy), document);
    EXPECT_EQ(ModeOf(copy), mode_t(0600));
}

}  // namespace
