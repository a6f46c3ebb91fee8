#include "foundation/program_folders.h"

#include "tests/foundation/start_up_fixture.h"
#include "tests/support/scoped_environment.h"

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
        // Every instance of every user writes into the machine-wide folders; the user's own stays
        // the user's.
        for (const QString& folder : {GV_ProgramDataFolder.get(), under("machine/Logs"), GV_ProgramLogPath.get(), GV_LangFolder.get()}) {
            EXPECT_TRUE(QFileInfo(folder).isDir()) << folder.toStdString();
            EXPECT_EQ(ModeOf(folder), mode_t(0777)) << folder.toStdString();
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
    EXPECT_EQ(ModeOf(root.filePath("machine/Lang")), mode_t(0777));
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
