#include "platform/file_ownership.h"

#include "platform/user_account.h"

#include <QDir>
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

}  // namespace
