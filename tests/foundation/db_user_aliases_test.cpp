#include "foundation/db_user.h"
#include "tests/foundation/db_test_support.h"

using namespace std::chrono_literals;

namespace {

class AliasTest : public DatabaseFolderTest {
protected:
    void SetUp() override {
        DatabaseFolderTest::SetUp();
        database = Connected();
    }
    QStringList Aliases() { return RawDatabase(File()).Rows("SELECT IdRemote, Alias FROM PCAlias ORDER BY IdRemote"); }

    std::unique_ptr<TDBUser> database;
};

}  // namespace

TEST_F(AliasTest, AnAliasBelongsToOneHostAndAHostHasOneAlias) {
    const QString office = QString::fromUtf16(u"B\u00fcro \U0001F5A5");
    EXPECT_TRUE(database->InsertAlias("111111111", office));
    EXPECT_EQ(database->GetIdFromAlias(office), "111111111");
    EXPECT_EQ(database->GetAliasFromId("111111111"), office);

    EXPECT_TRUE(database->InsertAlias("222222222", office));  // moves from host A to host B
    EXPECT_EQ(database->GetIdFromAlias(office), "222222222");
    EXPECT_EQ(database->GetAliasFromId("111111111"), "");

    EXPECT_TRUE(database->InsertAlias("222222222", "Laptop"));  // replaces B's first alias
    EXPECT_EQ(database->GetIdFromAlias(office), "");
    EXPECT_EQ(database->GetAliasFromId("222222222"), "Laptop");
    EXPECT_EQ(Aliases(), QStringList({"222222222|Laptop"}));
    EXPECT_EQ(database->GetIdFromAlias("laptop"), "");  // aliases compare exactly
}

// These reads and clears once let a database error through, which restarted the whole program.
TEST_F(AliasTest, ABusyDatabaseReadsEmptyWithALogLineInsteadOfRaising) {
    ASSERT_TRUE(database->InsertAlias("111111111", "Office"));
    TDBUser::BusyTimeout = 100ms;
    TDBUser busy(Folder());  // built after the change of timeout
    ASSERT_EQ(busy.ConnectDB(), "");
    RawDatabase holder(File());
    holder.Execute("BEGIN EXCLUSIVE; INSERT INTO Logs(Dataora, msg, Code) VALUES ('x', 'y', 1);");
    DatabaseLogCapture log;
    EXPECT_EQ(busy.GetIdFromAlias("Office"), "");
    EXPECT_EQ(busy.GetAliasFromId("111111111"), "");
    EXPECT_EQ(busy.CheckMostUsageTypeControlOrHost(), "C");  // both counts read 0
    busy.ClearLog();
    EXPECT_FALSE(busy.InsertAlias("222222222", "Home"));
    holder.Execute("COMMIT");
    const QString text = log.Text();
    for (const char* line : {"[TDBUser.GetIdFromAlias] EX database is locked", "[TDBUser.GetAliasFromId] EX database is locked",
                             "[TDBUser.CheckMostUsageTypeControlOrHost] EX database is locked",
                             "[TDBUser.ClearLog] EX database is locked", "[TDBUser.InsertAlias] EX "})
        EXPECT_TRUE(text.contains(line)) << line;
    EXPECT_EQ(busy.GetIdFromAlias("Office"), "111111111");
    EXPECT_EQ(Aliases(), QStringList({"111111111|Office"}));

    busy.Disconnect();
    EXPECT_FALSE(busy.InsertAlias("222222222", "Home"));
    EXPECT_EQ(busy.GetIdFromAlias("Office"), "");
}
