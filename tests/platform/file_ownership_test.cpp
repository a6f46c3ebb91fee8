#include "platform/file_ownership.h"

#include "platform/user_account.h"
#include "tests/support/test_accounts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct stat StatOf(const QString& path) {
    struct stat facts {};
    ::stat(path.toLocal8Bit().constData(), &facts);
    return facts;
}

TEST(FileOwnership, FoldersAndFilesMadeForAUserBelongToThatUser) {
    const std::optional<UserAccount> nobody = FindUserAccount(QStringLiteral("nobody"));
    if (::geteuid() != 0 || !nobody)
        GTEST_SKIP() << "needs root and the account nobody";
    QTemporaryDir folder;
    // The user's own folder, as a home would be.
    const QString home = folder.filePath(QStringLiteral("home"));
    ASSERT_TRUE(QDir().mkdir(home));
    ASSERT_EQ(::chown(home.toLocal8Bit().constData(), nobody->userId, nobody->groupId), 0);
    ::chmod(folder.path().toLocal8Bit().constData(), 0755);

    const QString made = home + QStringLiteral("/.local/share/zandrex-remote");
    ASSERT_TRUE(FileOwnership::CreateFolderAsUser(made, nobody->name));
    for (const QString& path : {home + QStringLiteral("/.local"), made}) {
        EXPECT_EQ(StatOf(path).st_uid, nobody->userId) << path.toStdString();
        EXPECT_EQ(StatOf(path).st_gid, nobody->groupId) << path.toStdString();
    }
    const QString file = made + QStringLiteral("/user.db");
    ASSERT_TRUE(FileOwnership::CreateFileAsUser(file, nobody->name));
    EXPECT_EQ(StatOf(file).st_uid, nobody->userId);
    // A file for whoever owns the folder.
    const QString database = home + QStringLiteral("/database");
    ASSERT_TRUE(FileOwnership::CreateFileForFolderOwner(database));
    EXPECT_EQ(StatOf(database).st_uid, nobody->userId);
    EXPECT_EQ(StatOf(database).st_gid, nobody->groupId);
    // The user's own rights decide: nothing is made where the user may not write.
    EXPECT_FALSE(FileOwnership::CreateFolderAsUser(folder.filePath(QStringLiteral("not-theirs")), nobody->name));
    EXPECT_FALSE(QDir(folder.filePath(QStringLiteral("not-theirs"))).exists());
    EXPECT_FALSE(FileOwnership::CreateFolderAsUser(folder.filePath(QStringLiteral("x")), QStringLiteral("no-such-user-zr")));
    // The calling thread is itself again afterwards.
    const QString rootsOwn = folder.filePath(QStringLiteral("roots"));
    ASSERT_TRUE(QDir().mkdir(rootsOwn));
    EXPECT_EQ(StatOf(rootsOwn).st_uid, 0u);
}

// Root hands a file it wrote into a user's folder to that user. The user owns the folder and may
// swap the file for a link or a second name of a root file before the hand-over: the root file
// must stay root's.
TEST(FileOwnership, HandingAFileToTheFolderOwnerNeverReachesAnotherFile) {
    QString whyNot;
    const auto accounts = FindTestAccounts(whyNot);
    if (!accounts)
        GTEST_SKIP() << whyNot.toStdString();
    const std::optional<UserAccount> user = FindUserAccount(accounts->plain.name);
    ASSERT_TRUE(user);
    QTemporaryDir scratch;
    ::chmod(QFile::encodeName(scratch.path()).constData(), 0755);
    const QString folder = scratch.filePath(QStringLiteral("users-folder"));
    ASSERT_TRUE(QDir().mkdir(folder));
    ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), user->userId, user->groupId), 0);
    const QString rootsFile = scratch.filePath(QStringLiteral("roots-secret"));
    {
        QFile made(rootsFile);
        ASSERT_TRUE(made.open(QIODevice::WriteOnly));
        made.write("root only\n");
    }
    ::chmod(QFile::encodeName(rootsFile).constData(), 0600);

    // The user plants a symbolic link under the name root is about to hand over.
    const QString linked = folder + QStringLiteral("/companion");
    ASSERT_EQ(RunRightsProbe({QStringLiteral("--as"), accounts->plain.name, QStringLiteral("link"), rootsFile, linked}),
              QStringLiteral("ok"));
    EXPECT_FALSE(FileOwnership::GiveToFolderOwner(linked));
    EXPECT_EQ(StatOf(rootsFile).st_uid, 0u);
    // A second name of the root file (where the kernel lets hard links to others' files be made).
    const QString hardLinked = folder + QStringLiteral("/library.so");
    ASSERT_EQ(::link(QFile::encodeName(rootsFile).constData(), QFile::encodeName(hardLinked).constData()), 0);
    EXPECT_FALSE(FileOwnership::GiveToFolderOwner(hardLinked));
    EXPECT_EQ(StatOf(rootsFile).st_uid, 0u);
    // The same when a file's owner and mode are copied onto a link.
    EXPECT_FALSE(FileOwnership::CopyOwnerAndMode(hardLinked, linked));
    EXPECT_EQ(StatOf(rootsFile).st_uid, 0u);
    EXPECT_EQ(StatOf(rootsFile).st_mode & 07777, 0600u);

    // A plain file root wrote there is the user's afterwards.
    const QString written = folder + QStringLiteral("/written");
    {
        QFile made(written);
        ASSERT_TRUE(made.open(QIODevice::WriteOnly));
    }
    EXPECT_TRUE(FileOwnership::GiveToFolderOwner(written));
    EXPECT_EQ(StatOf(written).st_uid, user->userId);
    EXPECT_EQ(StatOf(written).st_gid, user->groupId);
}

}  // namespace
