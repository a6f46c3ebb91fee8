#include "platform/data_roots.h"
#include "platform/session_directory.h"

#include "tests/support/file_helpers.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(SessionDirectory, LogindStateFilesTellWhetherTheSessionOfADisplayIsActive) {
    QTemporaryDir folder;
    ASSERT_TRUE(WriteWholeFile(folder.filePath(QStringLiteral("3")),
                               "# This is private data.\nUID=1000\nUSER=anna\nACTIVE=0\nSTATE=online\nDISPLAY=:7\n"));
    ASSERT_TRUE(WriteWholeFile(folder.filePath(QStringLiteral("5")), "UID=1001\nUSER=bert\nACTIVE=1\nDISPLAY=:8\n"));
    SetLogindSessionFolder(folder.path());
    const auto sessions = ISessionDirectory::create();
    const LogindSessionState inactive = sessions->sessionState(8);
    EXPECT_TRUE(inactive.known);
    EXPECT_FALSE(inactive.active);
    EXPECT_EQ(sessions->sessionUserName(8), QStringLiteral("anna"));
    const LogindSessionState active = sessions->sessionState(9);
    EXPECT_TRUE(active.known && active.active);
    // logind does not know the display (or there is no logind): counted active, not locked.
    const LogindSessionState unknown = sessions->sessionState(2);
    EXPECT_FALSE(unknown.known);
    EXPECT_TRUE(unknown.active);
    EXPECT_FALSE(unknown.lockedHint);
    EXPECT_FALSE(sessions->sessionState(0).known);
    SetLogindSessionFolder(QString());
}

TEST(SessionDirectory, SessionIdIsDisplayNumberPlusOne) {
    const struct {
        const char* display;
        uint32_t session;
    } cases[] = {
        {":0", 1}, {":1", 2}, {":12.0", 13}, {"localhost:3", 4}, {"", 0}, {"garbage", 0}, {":x", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sessionIdFromDisplayName(QString::fromLatin1(c.display)), c.session) << c.display;
}

TEST(DataRoots, OneRootMovesEveryFolder) {
    DataRoots::setDataRoot(QStringLiteral("/tmp/zr-root-a"));
    EXPECT_EQ(DataRoots::machineDataFolder(), QStringLiteral("/tmp/zr-root-a/machine"));
    EXPECT_EQ(DataRoots::userDataFolder(), QStringLiteral("/tmp/zr-root-a/user"));
    EXPECT_EQ(DataRoots::runtimeFolder(), QStringLiteral("/tmp/zr-root-a/run"));
    EXPECT_EQ(DataRoots::tempFolder(), QStringLiteral("/tmp/zr-root-a/tmp"));
    EXPECT_EQ(DataRoots::desktopFolder(), QStringLiteral("/tmp/zr-root-a/desktop"));
    EXPECT_EQ(DataRoots::programFilesFolder(), QStringLiteral("/tmp/zr-root-a/opt"));
    EXPECT_EQ(DataRoots::publicDocumentsFolder(), QStringLiteral("/tmp/zr-root-a/public"));
    const QString tagA = DataRoots::instanceTag();
    DataRoots::setDataRoot(QStringLiteral("/tmp/zr-root-b"));
    EXPECT_NE(DataRoots::instanceTag(), tagA);
    DataRoots::setDataRoot(QString());
    EXPECT_EQ(DataRoots::machineDataFolder(), QStringLiteral("/var/lib/zandrex-remote"));
    EXPECT_TRUE(DataRoots::instanceTag().isEmpty());
}
