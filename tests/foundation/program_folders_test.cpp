#include "foundation/program_folders.h"

#include "tests/foundation/start_up_fixture.h"
#include "tests/support/folder_access_lists.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/test_accounts.h"

#include <pwd.h>

namespace {

using ProgramFoldersTest = StartUpTest;

TEST_F(ProgramFoldersTest, AFreshDataRootGetsEveryFolder) {
    const struct {
        bool multiUser;
        uint32_t session;
        const char* logs;
    } cases[] = {
        {false, 5, "machine/Logs"},
        {true, 5, "machine/Logs/005"},
        {true, 1234, "machine/Logs/1234"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logs);
        QTemporaryDir caseRoot;
        DataRoots::setDataRoot(caseRoot.path());
        GV_MultiUser = c.multiUser;
        GV_SessionID = c.session;
        ASSERT_TRUE(GF_CreateProgramFolders());
        const auto under = [&](const char* name) { return caseRoot.filePath(QLatin1String(name)) + QLatin1Char('/'); };
        EXPECT_EQ(GV_ProgramDataFolder.get(), under("machine"));
        EXPECT_EQ(GV_ProgramLogPath.get(), under(c.logs));
        EXPECT_EQ(GV_LangFolder.get(), under("machine/Lang"));
        EXPECT_EQ(GV_UserFolder.get(), under("user"));
        EXPECT_EQ(GV_RemotePrinterFolder.get(), under("opt/Remote Printer"));
        EXPECT_FALSE(QFileInfo::exists(GV_RemotePrinterFolder.get()));
        // Only their owner writes the machine-wide folders, and only it reads the logs; the user's
        // own stays the user's.
        const struct {
            QString folder;
            mode_t mode;
        } folders[] = {{GV_ProgramDataFolder.get(), 0755}, {under("machine/Logs"), 0750}, {GV_ProgramLogPath.get(), 0750},
                       {GV_LangFolder.get(), 0755}};
        for (const auto& f : folders) {
            EXPECT_TRUE(QFileInfo(f.folder).isDir()) << f.folder.toStdString();
            EXPECT_EQ(ModeOf(f.folder), f.mode) << f.folder.toStdString();
            EXPECT_FALSE(HasExtendedAcl(f.folder)) << f.folder.toStdString();
        }
        EXPECT_TRUE(QFileInfo(GV_UserFolder.get()).isDir());
        EXPECT_EQ(ModeOf(GV_UserFolder.get()), mode_t(0700));
    }
}

TEST_F(ProgramFoldersTest, ExistingFoldersAreTakenAsTheyAre) {
    ASSERT_TRUE(QDir().mkpath(root.filePath("machine/Logs")));
    ASSERT_TRUE(QFile::setPermissions(root.filePath("machine"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    ASSERT_TRUE(GF_CreateProgramFolders());
    EXPECT_EQ(ModeOf(root.filePath("machine")), mode_t(0700));
    EXPECT_EQ(ModeOf(root.filePath("machine/Lang")), mode_t(0755));
}

// Installations made before opened their machine-wide folders to everyone, with a default access
// list handing every later file to everyone too: the start closes them again.
TEST_F(ProgramFoldersTest, FoldersOpenToEveryoneAreClosedOnStart) {
    for (const char* name : {"machine/Logs", "machine/Lang"})
        ASSERT_TRUE(QDir().mkpath(root.filePath(name)));
    for (const char* name : {"machine", "machine/Logs", "machine/Lang"})
        ASSERT_TRUE(OpenFolderToEveryone(root.filePath(name))) << name;
    ASSERT_TRUE(HasExtendedAcl(root.filePath("machine")));

    ASSERT_TRUE(GF_CreateProgramFolders());
    const struct {
        const char* name;
        mode_t mode;
    } expected[] = {{"machine", 0755}, {"machine/Logs", 0750}, {"machine/Lang", 0755}};
    for (const auto& e : expected) {
        EXPECT_EQ(ModeOf(root.filePath(e.name)), e.mode) << e.name;
        EXPECT_FALSE(HasExtendedAcl(root.filePath(e.name))) << e.name;
    }
    // A file made inside afterwards is not opened to others by an inherited list.
    const QString later = root.filePath("machine/later.ini");
    ASSERT_TRUE(WriteWholeFile(later, "x"));
    EXPECT_EQ(ModeOf(later) & 0022, mode_t(0));
}

// What another local user can do in the machine-wide folders once the start has made them.
TEST_F(ProgramFoldersTest, AnotherUserCannotWriteTheMachineWideFolders) {
    QString whyNot;
    const auto accounts = FindTestAccounts(whyNot);
    if (!accounts)
        GTEST_SKIP() << whyNot.toStdString();
    ::chmod(QFile::encodeName(root.path()).constData(), 0755);
    ASSERT_TRUE(GF_CreateProgramFolders());
    const QStringList asUser{QStringLiteral("--as"), accounts->plain.name};
    for (const char* name : {"machine/planted.so", "machine/Logs/Zandrex_remote_planted.log", "machine/Lang/LangEnglish"}) {
        EXPECT_EQ(RunRightsProbe(asUser + QStringList{QStringLiteral("create"), root.filePath(name), QStringLiteral("644")}),
                  QStringLiteral("failed 13"))
            << name;
        EXPECT_FALSE(QFileInfo::exists(root.filePath(name))) << name;
    }
    EXPECT_EQ(RunRightsProbe(asUser + QStringList{QStringLiteral("link"), QStringLiteral("/etc/shadow"),
                                                  root.filePath("machine/Logs/Zandrex_remote_2099-01-01.log")}),
              QStringLiteral("failed 13"));
}

// A user's own instance beside the installed program cannot write the machine-wide logs: it logs
// into its own data folder, where only it reads them.
TEST_F(ProgramFoldersTest, AUsersOwnInstanceLogsIntoItsOwnFolder) {
    QString whyNot;
    const auto accounts = FindTestAccounts(whyNot);
    if (!accounts)
        GTEST_SKIP() << whyNot.toStdString();
    ::chmod(QFile::encodeName(root.path()).constData(), 0755);
    ASSERT_TRUE(GF_CreateProgramFolders());
    // The user's data folder under this data root belongs to the user, as a home folder would.
    ASSERT_TRUE(QDir().mkpath(root.filePath("user")));
    const QByteArray account = accounts->plain.name.toLocal8Bit();
    const passwd* user = ::getpwnam(account.constData());
    ASSERT_NE(user, nullptr);
    ASSERT_EQ(::chown(QFile::encodeName(root.filePath("user")).constData(), user->pw_uid, user->pw_gid), 0);

    const ScopedEnvironment dataRoot("ZANDREX_DATA_ROOT", root.path().toStdString());
    EXPECT_EQ(RunRightsProbe({QStringLiteral("--as"), accounts->plain.name, QStringLiteral("folders")}),
              QStringLiteral("result=1 logs=") + Under("user/Logs"));
    EXPECT_EQ(OwnerOf(root.filePath("user/Logs")), user->pw_uid);
    EXPECT_EQ(ModeOf(root.filePath("user/Logs")), mode_t(0700));
    EXPECT_EQ(ModeOf(root.filePath("machine/Logs")), mode_t(0750));
}

TEST_F(ProgramFoldersTest, AFolderThatCannotBeMadeStopsTheFoldersInsideIt) {
    // A file where a folder should be.
    const struct {
        const char* file;
        bool dataFolderSet;
        bool langFolderSet;
    } cases[] = {
        {"machine", false, false},
        {"machine/Logs", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        QTemporaryDir caseRoot;
        DataRoots::setDataRoot(caseRoot.path());
        for (GuardedValue<QString>* folder : {&GV_ProgramDataFolder, &GV_ProgramLogPath, &GV_LangFolder, &GV_UserFolder})
            *folder = QString();
        ASSERT_TRUE(QDir().mkpath(QFileInfo(caseRoot.filePath(c.file)).absolutePath()));
        ASSERT_TRUE(WriteWholeFile(caseRoot.filePath(c.file), "not a folder"));
        EXPECT_FALSE(GF_CreateProgramFolders());
        EXPECT_EQ(!GV_ProgramDataFolder.get().isEmpty(), c.dataFolderSet);
        EXPECT_TRUE(GV_ProgramLogPath.get().isEmpty());
        EXPECT_EQ(!GV_LangFolder.get().isEmpty(), c.langFolderSet);
        EXPECT_TRUE(GV_UserFolder.get().isEmpty());
        EXPECT_FALSE(QFileInfo::exists(caseRoot.filePath("user")));
        // Nothing lands beside the current folder instead.
        EXPECT_FALSE(QFileInfo::exists(QStringLiteral("Logs")));
    }
}

TEST_F(ProgramFoldersTest, TheProgramFolderInAnApplicationDataFolder) {
    QTemporaryDir dataHome;
    const ScopedEnvironment xdg("XDG_DATA_HOME", dataHome.path().toStdString());
    const struct {
        bool underRoot;
        QString applicationData;
        QString expected;
    } cases[] = {
        // Under a data root the own and the common application data are the root itself.
        {true, root.path(), Under("user")},
        {true, root.path() + "/", Under("user")},
        {true, "/home/ann/.local/share", "/home/ann/.local/share/user/"},
        {false, dataHome.path(), dataHome.path() + "/zandrex-remote/"},
        {false, "/var/lib", "/var/lib/zandrex-remote/"},
        {false, "/home/ann/.local/share/", "/home/ann/.local/share/zandrex-remote/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.applicationData.toStdString());
        DataRoots::setDataRoot(c.underRoot ? root.path() : QString());
        EXPECT_EQ(UserDataFolderIn(c.applicationData), c.expected);
    }
}

}  // namespace
