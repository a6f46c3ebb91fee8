#include "foundation/start_up_databases.h"

#include "foundation/program_folders.h"
#include "tests/foundation/db_test_support.h"
#include "tests/foundation/start_up_fixture.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/test_accounts.h"

#include <pwd.h>

namespace {

class StartUpDatabasesTest : public StartUpTest {
protected:
    void SetUp() override {
        StartUpTest::SetUp();
        ASSERT_TRUE(GF_CreateProgramFolders());
    }
    // Values stored in the user database before the start-up opens it.
    void PrepareUserDatabase(const QList<std::pair<QString, QString>>& values) {
        TDBUser database(GV_UserFolder.get());
        ASSERT_EQ(database.ConnectDB(), "");
        for (const auto& [key, value] : values)
            ASSERT_TRUE(database.SetConfigValue(key, value, 0));
    }
    QString UserDatabaseFile() const { return GV_UserFolder.get() + TDBUser::DatabaseFileName; }
};

TEST_F(StartUpDatabasesTest, BothDatabasesOpenAndTheSettingsAreLoaded) {
    PrepareUserDatabase({{"CompanyNameOrganization", "Acme \u00C9quipe"},
                         {"ComputerDescr", "Front desk"},
                         {"NotAllowAddAddressBook", "1"},
                         {"AllowOnlyViewing", "0"},
                         {"AllowChangeResolution", "true"},
                         {"PreventSystemSleep", "1"},
                         {"BetaChannel", " 1"}});
    GV_BlockScreenOnEndSession = true;  // not stored: reads as empty, so false
    ASSERT_TRUE(GF_ConnectToDatabases());
    ASSERT_NE(GV_SystemDB.load(), nullptr);
    ASSERT_NE(GV_UserDB.load(), nullptr);
    EXPECT_TRUE(GV_SystemDB.load()->Connected());
    EXPECT_TRUE(GV_UserDB.load()->Connected());
    EXPECT_TRUE(QFileInfo::exists(GV_ProgramDataFolder.get() + TDBUser::DatabaseFileName));
    EXPECT_EQ(GV_UserDB.load()->GetConfigValueS("DBPatch"), "2");
    EXPECT_EQ(GV_CompanyNameOrganization.get(), QStringLiteral(u"Acme \u00C9quipe"));
    EXPECT_EQ(GV_ComputerDescr.get(), "Front desk");
    EXPECT_TRUE(GV_NotAllowAddAddressBook);
    EXPECT_FALSE(GV_AllowOnlyViewing);
    EXPECT_FALSE(GV_AllowChangeResolution);  // only "1" is true
    EXPECT_TRUE(GV_PreventSystemSleep);
    EXPECT_FALSE(GV_BlockScreenOnEndSession);
    EXPECT_FALSE(GV_BetaChannel);
}

TEST_F(StartUpDatabasesTest, DebugModeFromTheSystemDatabase) {
    const struct {
        bool onBefore;
        const char* stored;
        bool onAfter;
    } cases[] = {{false, "1", true}, {false, "0", false}, {false, "true", false}, {true, "0", true}, {false, nullptr, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(none)");
        {
            TDBUser system(GV_ProgramDataFolder.get());
            ASSERT_EQ(system.ConnectDB(), "");
            system.DeleteAllRercordByKey("DebugMode");
            if (c.stored)
                system.SetConfigValue("DebugMode", c.stored, 0);
        }
        GV_DebugMode = c.onBefore;
        ASSERT_TRUE(GF_ConnectToDatabases());
        EXPECT_EQ(GV_DebugMode.load(), c.onAfter);
    }
}

TEST_F(StartUpDatabasesTest, ASecondCallOnTheSameFolderNeitherUpgradesNorReloads) {
    ASSERT_TRUE(GF_ConnectToDatabases());
    TDBUser* first = GV_UserDB.load();
    first->SetConfigValue("DBPatch", "0", 0);
    first->SetConfigValue("ComputerDescr", "changed", 0);
    ASSERT_TRUE(GF_ConnectToDatabases());
    EXPECT_EQ(GV_UserDB.load(), first);
    EXPECT_EQ(first->GetConfigValueN("DBPatch"), 0);
    EXPECT_EQ(GV_ComputerDescr.get(), "");

    // Another folder: the old connection goes, the new one is upgraded and read.
    const QString other = Under("other");
    GV_UserFolder = other;
    ASSERT_TRUE(QDir().mkpath(other));
    {
        TDBUser database(other);
        ASSERT_EQ(database.ConnectDB(), "");
        database.SetConfigValue("ComputerDescr", "other desk", 0);
    }
    ASSERT_TRUE(GF_ConnectToDatabases());
    EXPECT_EQ(GV_UserDB.load()->_pathDB, other);
    EXPECT_EQ(GV_UserDB.load()->GetConfigValueN("DBPatch"), 2);
    EXPECT_EQ(GV_ComputerDescr.get(), "other desk");
}

TEST_F(StartUpDatabasesTest, AFailedFirstUpgradeStillRunsTheSecond) {
    PrepareUserDatabase({});
    {
        // A History the first upgrade cannot copy by position.
        RawDatabase raw(UserDatabaseFile());
        raw.Execute("DELETE FROM Configs WHERE Key='DBPatch'; ALTER TABLE History ADD COLUMN extra TEXT;"
                    "INSERT INTO History_Control(Control_id) VALUES ('444555666');");
    }
    ASSERT_TRUE(GF_ConnectToDatabases());
    EXPECT_EQ(GV_UserDB.load()->GetConfigValueS("DBPatch"), "2");
    RawDatabase raw(UserDatabaseFile());
    EXPECT_TRUE(raw.Columns("History").contains("extra"));
    EXPECT_EQ(raw.Value("SELECT Control_id FROM History_Control"), "444555666");
}

TEST_F(StartUpDatabasesTest, FailuresAreLoggedAndReportedAsFalse) {
    const struct {
        const char* name;
        QString dataFolder;
        QString userFolder;
        const char* line;
    } cases[] = {
        {"no data folder", "", Under("user"), "[GF_ConnectToDatabases]: error to connect system DB "},
        {"user folder missing", Under("machine"), Under("missing/deeper"), "[GF_ConnectToDatabases]: error to connect user DB "},
        {"no user folder", Under("machine"), "", "[GF_ConnectToDatabases]: error to connect user DB "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DatabaseLogCapture log;
        delete GV_UserDB.exchange(nullptr);
        GV_ProgramDataFolder = c.dataFolder;
        GV_UserFolder = c.userFolder;
        EXPECT_FALSE(GF_ConnectToDatabases());
        EXPECT_TRUE(log.Text().contains(c.line)) << log.Text().toStdString();
        EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath(TDBUser::DatabaseFileName)));
        EXPECT_FALSE(QFileInfo::exists("/" + TDBUser::DatabaseFileName));
    }
}

// A user's own instance beside the installed program may neither read nor write the machine-wide
// database: it keeps its machine-wide values in its own data folder and still opens both.
TEST_F(StartUpDatabasesTest, AUsersOwnInstanceKeepsItsMachineWideValuesInItsOwnFolder) {
    QString whyNot;
    const auto accounts = FindTestAccounts(whyNot);
    if (!accounts)
        GTEST_SKIP() << whyNot.toStdString();
    ASSERT_TRUE(GF_ConnectToDatabases());
    ::chmod(QFile::encodeName(root.path()).constData(), 0755);
    const QByteArray account = accounts->plain.name.toLocal8Bit();
    const passwd* user = ::getpwnam(account.constData());
    ASSERT_NE(user, nullptr);
    // The user's data folder under this data root belongs to the user, as a home folder would.
    ASSERT_TRUE(QDir(root.filePath("user")).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(root.filePath("user")));
    ASSERT_EQ(::chown(QFile::encodeName(root.filePath("user")).constData(), user->pw_uid, user->pw_gid), 0);

    const ScopedEnvironment dataRoot("ZANDREX_DATA_ROOT", root.path().toStdString());
    EXPECT_EQ(RunRightsProbe({QStringLiteral("--as"), accounts->plain.name, QStringLiteral("databases")}),
              QStringLiteral("result=1 system=") + Under("user/machine"));
    EXPECT_EQ(OwnerOf(Under("user/machine") + TDBUser::DatabaseFileName), user->pw_uid);
    EXPECT_EQ(ModeOf(Under("user/machine")), mode_t(0700));
    EXPECT_EQ(OwnerOf(Under("machine") + TDBUser::DatabaseFileName), 0u);
}

}  // namespace
