#include "foundation/db_user.h"
#include "tests/foundation/db_test_support.h"

namespace {

class HostConfigTest : public DatabaseFolderTest {
protected:
    void SetUp() override {
        DatabaseFolderTest::SetUp();
        database = Connected();
    }
    QStringList Rows() { return RawDatabase(File()).Rows("SELECT Host, Key, SValue FROM HostsConfigs ORDER BY Host, Key"); }

    std::unique_ptr<TDBUser> database;
};

}  // namespace

TEST_F(HostConfigTest, OneValuePerHostAndKey) {
    const QString unicode = QString::fromUtf16(u"\u00e9cran \u4e2d \U0001F600");
    EXPECT_EQ(database->GetHostConfigValueS("111111111", "Quality"), "");
    EXPECT_TRUE(database->SetHostConfigValue("111111111", "Quality", "Ultra"));  // the insert spells ":Host"
    EXPECT_TRUE(database->SetHostConfigValue("111111111", "Scale", unicode));
    EXPECT_TRUE(database->SetHostConfigValue("222222222", "Quality", "Poor"));
    EXPECT_TRUE(database->SetHostConfigValue("111111111", "Quality", "Medium"));
    EXPECT_EQ(Rows(), QStringList({"111111111|Quality|Medium", "111111111|Scale|" + unicode, "222222222|Quality|Poor"}));
    EXPECT_EQ(database->GetHostConfigValueS("111111111", "Quality"), "Medium");
    EXPECT_EQ(database->GetHostConfigValueS("111111111", "Scale"), unicode);
    EXPECT_EQ(database->GetHostConfigValueS("222222222", "Scale"), "");
}

TEST_F(HostConfigTest, FailuresAreLogged) {
    RawDatabase(File()).Execute("DROP TABLE HostsConfigs");
    DatabaseLogCapture log;
    EXPECT_FALSE(database->SetHostConfigValue("111111111", "Quality", "Ultra"));
    EXPECT_EQ(database->GetHostConfigValueS("111111111", "Quality"), "");
    EXPECT_TRUE(log.Text().contains("[TDBUser.SetHostConfigValue] EX no such table: HostsConfigs"));
    EXPECT_TRUE(log.Text().contains("[TDBUser.GetHostConfigValueS] EX no such table: HostsConfigs"));
}
