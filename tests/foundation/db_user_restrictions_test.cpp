#include "foundation/db_user.h"
#include "foundation/global_vars.h"
#include "tests/foundation/db_test_support.h"

namespace {

class RestrictionTest : public DatabaseFolderTest {
protected:
    void SetUp() override {
        DatabaseFolderTest::SetUp();
        database = Connected();
        savedId = GV_IDRemote.get();
        GV_IDRemote = QStringLiteral("123456789");
    }
    void TearDown() override {
        GV_IDRemote = savedId;
        DatabaseFolderTest::TearDown();
    }

    std::unique_ptr<TDBUser> database;
    QString savedId;
};

}  // namespace

TEST_F(RestrictionTest, EntriesLoadWhateverTheSetting) {
    QStringList list = {"stale"};
    EXPECT_FALSE(database->LoadRestrictedIDIP(list));
    EXPECT_TRUE(list.isEmpty());

    ASSERT_TRUE(database->ResetRestrictedIDIP());
    for (const char* entry : {"198.51.100.23", "987654321"})
        ASSERT_TRUE(database->InsertRestrictedIDIP(entry, 1));
    ASSERT_TRUE(database->InsertRestrictedIDIP("203.0.113.9", 0));
    EXPECT_EQ(RawDatabase(File()).Rows("SELECT idremote, idip, access FROM connection_restrictions ORDER BY rowid"),
              QStringList({"123456789|198.51.100.23|1", "123456789|987654321|1", "123456789|203.0.113.9|0"}));

    struct Case {
        const char* svalue;
        int nvalue;
        bool restricted;
    };
    for (const Case& c : {Case{nullptr, 0, false}, Case{"1", 1, true}, Case{"0", 0, false}, Case{"1", 2, false}}) {
        if (c.svalue)
            ASSERT_TRUE(database->SetConfigValue("ConnectionRestricted", c.svalue, c.nvalue));
        list = {"stale"};
        EXPECT_EQ(database->LoadRestrictedIDIP(list), c.restricted) << c.nvalue;
        EXPECT_EQ(list, QStringList({"198.51.100.23", "987654321"}));
    }

    ASSERT_TRUE(database->ResetRestrictedIDIP());
    EXPECT_FALSE(database->LoadRestrictedIDIP(list));
    EXPECT_TRUE(list.isEmpty());
}

TEST_F(RestrictionTest, FailuresAreLoggedAndNotConnectedEmptiesTheList) {
    ASSERT_TRUE(database->SetConfigValue("ConnectionRestricted", "1", 1));
    RawDatabase(File()).Execute("DROP TABLE connection_restrictions");
    DatabaseLogCapture log;
    EXPECT_FALSE(database->ResetRestrictedIDIP());
    EXPECT_FALSE(database->InsertRestrictedIDIP("1.2.3.4", 1));
    QStringList list = {"stale"};
    EXPECT_TRUE(database->LoadRestrictedIDIP(list));  // the setting was read before the failure
    EXPECT_TRUE(list.isEmpty());
    const QString text = log.Text();
    for (const char* operation : {"ResetRestrictedIDIP", "InsertRestrictedIDIP", "LoadRestrictedIDIP"})
        EXPECT_TRUE(text.contains(QStringLiteral("[TDBUser.%1] - SqlCipherError error raised, with message : ").arg(operation)))
            << operation;

    database->Disconnect();
    list = {"stale"};
    EXPECT_FALSE(database->LoadRestrictedIDIP(list));
    EXPECT_TRUE(list.isEmpty());
}
