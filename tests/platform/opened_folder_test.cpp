#include "platform/advisory_file_lock.h"
#include "platform/opened_folder.h"
#include "tests/support/file_helpers.h"
#include "tests/support/scoped_local_user.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

class OpenedFolderTest : public ::testing::Test {
protected:
    QString Path(const QString& relative) const { return dir.path() + QLatin1Char('/') + relative; }
    QTemporaryDir dir;
};

// Once opened, the folder is the one reached: its path renamed away and a link put in its place,
// files still land in it, and a link planted under the file's own name is replaced, not followed.
TEST_F(OpenedFolderTest, WhatIsDoneInAnOpenedFolderStaysInItWhateverItsPathBecomes) {
    ASSERT_TRUE(QDir().mkpath(Path(QStringLiteral("outside"))));
    ASSERT_TRUE(WriteWholeFile(Path(QStringLiteral("victim")), "precious"));
    OpenedFolder in = OpenedFolder::open(Path(QStringLiteral("in/deeper")), true);
    ASSERT_TRUE(in.valid());
    OpenedFolder temp = OpenedFolder::open(Path(QStringLiteral("temp")), true);
    ASSERT_TRUE(temp.isPrivate());
    ASSERT_TRUE(WriteWholeFile(Path(QStringLiteral("temp/part")), "received"));

    ASSERT_TRUE(QDir(dir.path()).rename(QStringLiteral("in"), QStringLiteral("moved")));
    ASSERT_TRUE(QFile::link(Path(QStringLiteral("outside")), Path(QStringLiteral("in"))));
    ASSERT_TRUE(QFile::link(Path(QStringLiteral("victim")), Path(QStringLiteral("moved/deeper/note.txt"))));
    EXPECT_EQ(AdvisoryFileLock::openIn(in, QStringLiteral("note.txt"), FileAccess::Read, ShareRead,
                                       FileCreation::OpenExisting)
                  .error,
              FileOpenError::AccessDenied)
        << "a link under the name is never opened";
    EXPECT_EQ(AdvisoryFileLock::moveIn(temp, QStringLiteral("part"), in, QStringLiteral("note.txt"), true),
              FileOpenError::None);
    EXPECT_EQ(ReadWholeFile(Path(QStringLiteral("victim"))), "precious");
    EXPECT_TRUE(QDir(Path(QStringLiteral("outside"))).isEmpty());
    EXPECT_FALSE(QFileInfo(Path(QStringLiteral("moved/deeper/note.txt"))).isSymLink());
    EXPECT_EQ(ReadWholeFile(Path(QStringLiteral("moved/deeper/note.txt"))), "received");
    EXPECT_EQ(AdvisoryFileLock::removeIn(in, QStringLiteral("note.txt")), FileOpenError::None);
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("moved/deeper/note.txt"))));
}

TEST_F(OpenedFolderTest, ANameIsOneComponentAndNeverALink) {
    const OpenedFolder folder = OpenedFolder::open(dir.path(), false);
    ASSERT_TRUE(folder.valid());
    ASSERT_TRUE(WriteWholeFile(Path(QStringLiteral("plain")), "x"));
    ASSERT_TRUE(QFile::link(Path(QStringLiteral("plain")), Path(QStringLiteral("link"))));
    struct Case {
        const char* name;
        int error;  // 0: opened
    };
    for (const Case& c : {Case{"plain", 0}, Case{"link", ELOOP}, Case{"..", EINVAL}, Case{".", EINVAL},
                          Case{"", EINVAL}, Case{"sub/plain", EINVAL}}) {
        errno = 0;
        const int fd = folder.openEntry(QString::fromLatin1(c.name), O_RDONLY);
        EXPECT_EQ(fd >= 0 ? 0 : errno, c.error) << c.name;
        if (fd >= 0)
            ::close(fd);
    }
    struct stat info {};
    ASSERT_TRUE(folder.entryInfo(QStringLiteral("link"), info));
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    const OpenedFolder made = folder.makeFolder(QStringLiteral("own"), 0700);
    ASSERT_TRUE(made.isPrivate());
    EXPECT_EQ(int(QFileInfo(Path(QStringLiteral("own"))).permissions().toInt()) & 0x0077, 0) << "nothing for group or others";
    EXPECT_FALSE(folder.makeFolder(QStringLiteral("own"), 0700).valid()) << "never an existing one";
}

// A link on the path is followed when root or the running user owns it, never one of another
// user, wherever it sits; a loop of links ends.
TEST_F(OpenedFolderTest, OnlyLinksOfRootOrTheRunningUserAreFollowedOnTheWay) {
    ASSERT_TRUE(QDir().mkpath(Path(QStringLiteral("real/sub"))));
    ASSERT_TRUE(QFile::link(Path(QStringLiteral("real")), Path(QStringLiteral("mine"))));
    ASSERT_TRUE(QFile::link(QStringLiteral("real/sub"), Path(QStringLiteral("relative"))));
    ASSERT_TRUE(QFile::link(Path(QStringLiteral("loop")), Path(QStringLiteral("loop"))));
    EXPECT_TRUE(OpenedFolder::open(Path(QStringLiteral("mine/sub")), false).valid());
    EXPECT_TRUE(OpenedFolder::open(Path(QStringLiteral("relative/../sub")), false).valid());
    int error = 0;
    EXPECT_FALSE(OpenedFolder::open(Path(QStringLiteral("loop/x")), false, &error).valid());
    EXPECT_EQ(error, ELOOP);
    EXPECT_FALSE(OpenedFolder::open(QStringLiteral("relative/path"), false, &error).valid());

    const ScopedLocalUser other("of");
    if (!other.made())
        GTEST_SKIP() << other.whyNot().toStdString();
    ASSERT_TRUE(QFile::link(Path(QStringLiteral("real")), Path(QStringLiteral("theirs"))));
    ASSERT_EQ(::lchown(QFile::encodeName(Path(QStringLiteral("theirs"))).constData(), other.userId(), other.groupId()), 0);
    EXPECT_FALSE(OpenedFolder::open(Path(QStringLiteral("theirs/sub")), true, &error).valid());
    EXPECT_EQ(error, ELOOP);
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("real/sub/theirs")))) << "nothing made through it";
}

}  // namespace
