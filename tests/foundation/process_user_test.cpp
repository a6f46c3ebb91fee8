#include "foundation/process_user.h"

#include "foundation/system_information.h"
#include "platform/data_roots.h"
#include "tests/support/fake_session_directory.h"
#include "tests/support/poll_until.h"
#include "tests/support/spawned_child.h"
#include "tests/support/test_accounts.h"
#include "tests/support/xvfb_display.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <chrono>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>
#include <unistd.h>

namespace {

TSessionInfo FilledRecord(int32_t id) {
    TSessionInfo info;
    info.ID = id;
    info.Desktop_Path = info.Temp_Path = info.LocalAppData_Path = info.RoamingAppData_Path = info.Profile_Path =
        QStringLiteral("/old/");
    return info;
}

TEST(SessionUserFolders, TheOwnersFoldersWithTheirSeparators) {
    FakeSessionDirectory sessions;
    sessions.users[5] = QStringLiteral("nobody");
    const std::optional<UserAccount> nobody = FindUserAccount(QStringLiteral("nobody"));
    ASSERT_TRUE(nobody.has_value());
    const QString home = QDir::cleanPath(nobody->home);

    TSessionInfo info = FilledRecord(5);
    ASSERT_EQ(PU_GetSessionUserFoldersPath(info, sessions), 0);
    EXPECT_EQ(info.user, QStringLiteral("nobody"));
    EXPECT_EQ(info.domain, GetComputerNameFull());
    EXPECT_EQ(info.Desktop_Path, home + QStringLiteral("/Desktop"));
    EXPECT_EQ(info.Profile_Path, home + QStringLiteral("/"));
    EXPECT_EQ(info.LocalAppData_Path, home + QStringLiteral("/.local/share/"));
    EXPECT_EQ(info.Temp_Path, home + QStringLiteral("/.local/share/Temp/"));
    EXPECT_EQ(info.RoamingAppData_Path, home + QStringLiteral("/.config/"));

    // A record naming its user keeps it, and no domain is looked up.
    TSessionInfo named = FilledRecord(5);
    named.user = QStringLiteral("someone");
    ASSERT_EQ(PU_GetSessionUserFoldersPath(named, sessions), 0);
    EXPECT_EQ(named.user, QStringLiteral("someone"));
    EXPECT_TRUE(named.domain.isEmpty());
    EXPECT_EQ(named.Profile_Path, home + QStringLiteral("/"));
}

TEST(SessionUserFolders, UnderADataRootTheFoldersMoveThere) {
    QTemporaryDir root;
    DataRoots::setDataRoot(root.path());
    FakeSessionDirectory sessions;
    sessions.users[2] = QStringLiteral("nobody");
    TSessionInfo info = FilledRecord(2);
    const int32_t result = PU_GetSessionUserFoldersPath(info, sessions);
    // The own user's known folders follow the same map.
    EXPECT_EQ(PU_GetKnownFolderPath(KnownFolder::Desktop), root.filePath(QStringLiteral("desktop")));
    EXPECT_EQ(PU_GetKnownFolderPath(KnownFolder::LocalAppData), root.path());
    EXPECT_EQ(PU_GetKnownFolderPath(KnownFolder::Profile), QDir::homePath());
    DataRoots::setDataRoot({});
    ASSERT_EQ(result, 0);
    EXPECT_EQ(info.Desktop_Path, root.filePath(QStringLiteral("desktop")));
    EXPECT_EQ(info.LocalAppData_Path, root.path() + QStringLiteral("/"));
    EXPECT_EQ(info.Temp_Path, root.path() + QStringLiteral("/Temp/"));
    EXPECT_EQ(info.RoamingAppData_Path, root.filePath(QStringLiteral("config/")));
}

TEST(SessionUserFolders, NoSessionOrNoOwner) {
    FakeSessionDirectory sessions;
    sessions.users[3] = QStringLiteral("no-such-account-zr");
    struct Case {
        int32_t id;
        int32_t result;
        bool cleared;
    } cases[] = {{0, 87, true}, {-4, 87, true}, {9, 1008, false}, {3, 1332, false}};
    for (const Case& c : cases) {
        TSessionInfo info = FilledRecord(c.id);
        info.user = QStringLiteral("kept");
        EXPECT_EQ(PU_GetSessionUserFoldersPath(info, sessions), c.result) << c.id;
        EXPECT_EQ(info.Profile_Path.isEmpty() && info.Desktop_Path.isEmpty() && info.Temp_Path.isEmpty() &&
                      info.LocalAppData_Path.isEmpty() && info.RoamingAppData_Path.isEmpty(),
                  c.cleared)
            << c.id;
        if (!c.cleared) {
            EXPECT_EQ(info.Profile_Path, QStringLiteral("/old/"));
        }
        EXPECT_EQ(info.user, QStringLiteral("kept"));
    }
}

// As root, with no logind session: the owner of a display's X socket names no session user (any
// user can bind the socket of a display nobody serves, and root would act as that user); only the
// test override does.
TEST(SessionUserFolders, AsRootAnXvfbOfATestUserIsNotThatUsersSessionOnItsSocketsWord) {
    QString whyNot;
    const std::optional<TestAccounts> accounts = FindTestAccounts(whyNot);
    if (!accounts)
        GTEST_SKIP() << whyNot.toStdString();
    const XvfbDisplay display(640, 480, accounts->plain.name);
    ASSERT_TRUE(display.started());
    if (ISessionDirectory::create()->sessionState(uint32_t(display.number()) + 1).known)
        GTEST_SKIP() << "logind keeps a session for this display; the socket-owner fallback is not reached";
    const uint32_t session = uint32_t(display.number()) + 1;
    qunsetenv("ZANDREX_SESSION_USER");
    EXPECT_EQ(ISessionDirectory::create()->sessionUserName(session), QString());
    TSessionInfo unowned = FilledRecord(int32_t(session));
    EXPECT_EQ(PU_GetSessionUserFoldersPath(unowned), 1008);
    EXPECT_EQ(unowned.Profile_Path, QStringLiteral("/old/"));

    qputenv("ZANDREX_SESSION_USER", accounts->admin.name.toLocal8Bit());
    TSessionInfo info = FilledRecord(int32_t(session));
    const int32_t found = PU_GetSessionUserFoldersPath(info);
    qunsetenv("ZANDREX_SESSION_USER");
    ASSERT_EQ(found, 0);
    EXPECT_EQ(info.user, accounts->admin.name) << "the override, not the socket's owner";
    const QString home = QDir::cleanPath(FindUserAccount(accounts->admin.name)->home);
    EXPECT_EQ(info.Profile_Path, home + QStringLiteral("/"));
    EXPECT_EQ(info.Temp_Path, home + QStringLiteral("/.local/share/Temp/"));
}

TEST(SidText, TheTextOfAnIdentifier) {
    SecurityIdentifier large;
    large.authority = {0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc};
    large.subAuthorities = {1, 2};
    SecurityIdentifier otherRevision = *SidFromText(QStringLiteral("S-1-5-18"));
    otherRevision.revision = 2;
    SecurityIdentifier tooLong = *SidFromText(QStringLiteral("S-1-5"));
    tooLong.subAuthorities.assign(16, 7);
    struct Case {
        SecurityIdentifier sid;
        QString text;
    } cases[] = {
        {*SidFromText(QStringLiteral("S-1-5-18")), QStringLiteral("[S-1-5-18]")},
        {*SidFromText(QStringLiteral("S-1-5-21-1-2-3-1000")), QStringLiteral("[S-1-5-21-1-2-3-1000]")},
        {*SidFromText(QStringLiteral("S-1-4294967295-4294967295")), QStringLiteral("[S-1-4294967295-4294967295]")},
        {*SidFromText(QStringLiteral("S-1-1-0")), QStringLiteral("[S-1-1-0]")},
        {large, QStringLiteral("[S-1-123456789ABC-1-2]")},
        {otherRevision, QString()},
        {tooLong, QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PU_SidToString(c.sid), c.text) << c.text.toStdString();
    EXPECT_FALSE(SidFromText(QStringLiteral("S-1-5-x")).has_value());
    EXPECT_FALSE(SidFromText(QStringLiteral("X-1-5")).has_value());
}

// Waits until the child runs the program of that name (env has set its environment by then).
void WaitForProgram(const SpawnedChild& child, const QString& name) {
    for (int step = 0; step < 500; ++step) {
        if (QFileInfo(QStringLiteral("/proc/%1/exe").arg(child.id())).symLinkTarget().endsWith(name) &&
            QFile(QStringLiteral("/proc/%1/cmdline").arg(child.id())).open(QIODevice::ReadOnly))
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

TEST(SidText, TheUserOfAProcess) {
    const QString own = PU_GetProcessUserSid(uint32_t(::getpid()));
    ASSERT_TRUE(own.startsWith(QStringLiteral("[S-1-5-21-")) && own.endsWith(QLatin1Char(']'))) << own.toStdString();
    EXPECT_EQ(own.count(QLatin1Char('-')), 7) << "five sub-authorities";
    EXPECT_TRUE(own.endsWith(QStringLiteral("-%1]").arg(::geteuid())));
    EXPECT_TRUE(PU_GetProcessUserSid(0).isEmpty());
    EXPECT_THROW(
        {
            try {
                PU_GetTokenInformation(0);
            } catch (const std::runtime_error& error) {
                EXPECT_STREQ(error.what(), "Unable to get token information");
                throw;
            }
        },
        std::runtime_error);
    const ProcessCredentials credentials = PU_GetTokenInformation(uint32_t(::getpid()));
    EXPECT_EQ(credentials.userId, ::geteuid());
    EXPECT_EQ(credentials.groupId, ::getegid());

    if (::geteuid() != 0)
        return;
    // A root process carrying the system-account mark in the environment it started with is the
    // system account; without it, root is an ordinary local account.
    const SpawnedChild marked(QStringLiteral("/usr/bin/env"),
                              {QStringLiteral("ZANDREX_AS_SYSTEM=1"), QStringLiteral("/usr/bin/sleep"), QStringLiteral("30")},
                              std::nullopt);
    WaitForProgram(marked, QStringLiteral("/sleep"));
    // Read again while the child may still be on its way into the program (a busy machine).
    EXPECT_TRUE(PollUntil([&] { return PU_GetProcessUserSid(marked.id()) == QStringLiteral("[S-1-5-18]"); },
                          [] { std::this_thread::sleep_for(std::chrono::milliseconds(10)); }, std::chrono::seconds(10)))
        << PU_GetProcessUserSid(marked.id()).toStdString();
    const SpawnedChild unmarked(QStringLiteral("/usr/bin/sleep"), {QStringLiteral("30")}, std::nullopt);
    EXPECT_EQ(PU_GetProcessUserSid(unmarked.id()), own);
}

}  // namespace
