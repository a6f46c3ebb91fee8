#include "foundation/db_user.h"
#include "tests/foundation/db_test_support.h"

#include <latch>
#include <thread>

using namespace std::chrono_literals;

namespace {

class ConfigStoreTest : public DatabaseFolderTest {
protected:
    void SetUp() override {
        DatabaseFolderTest::SetUp();
        database = Connected();
    }
    QStringList RowsOf(const QString& key) {
        RawDatabase raw(File());
        return raw.Rows("SELECT SValue || '|' || NValue FROM Configs WHERE Key='" + key + "' ORDER BY rowid");
    }
    static QList<TDBUser::Configs> Accounts(const QStringList& values) {
        QList<TDBUser::Configs> accounts;
        for (const QString& value : values)
            accounts.append({"M_ACCOUNTS", value, 0});
        return accounts;
    }

    std::unique_ptr<TDBUser> database;
};

}  // namespace

TEST_F(ConfigStoreTest, ReadsAndWritesOfSingleValuedKeys) {
    EXPECT_EQ(database->GetConfigValueS("Missing"), "");
    EXPECT_EQ(database->GetConfigValueN("Missing"), 0);
    EXPECT_TRUE(database->GetConfigValueSList("Missing").isEmpty());

    EXPECT_TRUE(database->SetConfigValue("AllowOnlyViewing", "1", 0));
    EXPECT_EQ(database->GetConfigValueS("AllowOnlyViewing"), "1");
    EXPECT_EQ(database->GetConfigValueN("AllowOnlyViewing"), 0);  // a flag lives in SValue only
    EXPECT_TRUE(database->SetConfigValue("ConnectionRestricted", "1", 1));
    EXPECT_EQ(database->GetConfigValueN("ConnectionRestricted"), 1);
    EXPECT_TRUE(database->SetConfigValue("AllowOnlyViewing", "0", 0));
    EXPECT_EQ(RowsOf("AllowOnlyViewing"), QStringList({"0|0.0"}));
    EXPECT_EQ(database->GetConfigValueS("allowonlyviewing"), "");  // keys compare exactly
}

TEST_F(ConfigStoreTest, TextsKeepEveryUnicodeCharacter) {
    const QString texts[] = {
        QString::fromUtf16(u"Soci\u00e9t\u00e9 G\u00e9n\u00e9rale \u00a5"),
        QString::fromUtf16(u"\u4e2d\u6587\u516c\u53f8"),
        QString::fromUtf16(u"\u0645\u0631\u062d\u0628\u0627"),
        QString::fromUcs4(U"emoji \U0001F600 and \U00020000"),
        QString::fromUtf16(u"quote ' and \" and ; DROP TABLE Configs; --"),
    };
    for (const QString& text : texts) {
        ASSERT_TRUE(database->SetConfigValue("CompanyNameOrganization", text, 0));
        EXPECT_EQ(database->GetConfigValueS("CompanyNameOrganization"), text);
        ASSERT_TRUE(database->updateMultipleRecord({{text, text, 1}}));
        EXPECT_EQ(database->GetConfigValueSList(text), QStringList({text}));
    }
}

TEST_F(ConfigStoreTest, MultiValuedKeys) {
    ASSERT_TRUE(database->updateMultipleRecord(Accounts({"alice=1", "bob=2", "carol=3"})));
    EXPECT_EQ(database->GetConfigValueSList("M_ACCOUNTS"), QStringList({"alice=1", "bob=2", "carol=3"}));
    EXPECT_EQ(database->GetConfigValueS("M_ACCOUNTS"), "alice=1");  // the first row only
    ASSERT_TRUE(database->updateMultipleRecord(Accounts({"dave=4"})));
    EXPECT_EQ(database->GetConfigValueSList("M_ACCOUNTS"), QStringList({"dave=4"}));

    ASSERT_TRUE(database->updateMultipleRecord(Accounts({"a", "b"})));
    EXPECT_TRUE(database->SetConfigValue("M_ACCOUNTS", "same", 5));  // rewrites every row of the key
    EXPECT_EQ(RowsOf("M_ACCOUNTS"), QStringList({"same|5.0", "same|5.0"}));

    EXPECT_TRUE(database->DeleteAllRercordByKey("M_ACCOUNTS"));
    EXPECT_TRUE(database->GetConfigValueSList("M_ACCOUNTS").isEmpty());
    EXPECT_FALSE(database->updateMultipleRecord({}));
    QList<TDBUser::Configs> mixed = Accounts({"x"});
    mixed.append({"C_ACCOUNTS", "y", 0});
    EXPECT_FALSE(database->updateMultipleRecord(mixed));
    EXPECT_TRUE(database->GetConfigValueSList("M_ACCOUNTS").isEmpty());
    EXPECT_TRUE(database->GetConfigValueSList("C_ACCOUNTS").isEmpty());
}

TEST_F(ConfigStoreTest, UpdateMultipleRecordIsAllOrNothing) {
    ASSERT_TRUE(database->updateMultipleRecord(Accounts({"keep1", "keep2"})));
    {
        RawDatabase raw(File());
        raw.Execute("CREATE TRIGGER refuse BEFORE INSERT ON Configs WHEN NEW.SValue = 'boom' "
                    "BEGIN SELECT RAISE(ABORT, 'refused by test'); END;");
    }
    DatabaseLogCapture log;
    EXPECT_FALSE(database->updateMultipleRecord(Accounts({"new1", "boom", "new3"})));
    EXPECT_EQ(database->GetConfigValueSList("M_ACCOUNTS"), QStringList({"keep1", "keep2"}));
    EXPECT_TRUE(log.Text().contains("[TDBUser.updateMultipleRecord] EX refused by test"));
    // The connection is usable afterwards: no transaction was left open.
    EXPECT_TRUE(database->SetConfigValue("After", "ok", 0));
    EXPECT_EQ(RawDatabase(File()).Value("SELECT SValue FROM Configs WHERE Key='After'"), "ok");
}

TEST_F(ConfigStoreTest, DefaultsAreInsertedOnlyForKeysWithoutRows) {
    ASSERT_TRUE(database->SetConfigValue("WindowsNotifications", "", 0));
    ASSERT_TRUE(database->DeleteAllRercordByKey("PromoNotifications"));
    database.reset();
    for (int i = 0; i < 10; ++i)
        Connected();
    EXPECT_EQ(RowsOf("WindowsNotifications"), QStringList({"|0.0"}));   // the user's empty text stays alone
    EXPECT_EQ(RowsOf("PromoNotifications"), QStringList({"1|1.0"}));   // a deleted key gets its default once
    EXPECT_EQ(RowsOf("NotShareClipboardd"), QStringList({"0|0.0"}));
    EXPECT_EQ(RowsOf("DBPatch"), QStringList({"2|2.0"}));
}

TEST_F(ConfigStoreTest, FailuresAreLoggedAndGiveEmptyResults) {
    TDBUser::BusyTimeout = 100ms;
    auto busy = std::make_unique<TDBUser>(Folder());  // built after the change of timeout
    ASSERT_EQ(busy->ConnectDB(), "");
    RawDatabase holder(File());
    holder.Execute("BEGIN EXCLUSIVE");
    DatabaseLogCapture log;
    EXPECT_FALSE(busy->SetConfigValue("SpeedSetTuning", "2", 2));
    EXPECT_EQ(busy->GetConfigValueS("WindowsNotifications"), "");
    EXPECT_EQ(busy->GetConfigValueN("DBPatch"), 0);
    EXPECT_TRUE(busy->GetConfigValueSList("M_ACCOUNTS").isEmpty());
    EXPECT_FALSE(busy->updateMultipleRecord(Accounts({"a"})));
    EXPECT_FALSE(busy->DeleteAllRercordByKey("M_ACCOUNTS"));
    holder.Execute("COMMIT");
    const QString text = log.Text();
    for (const char* line : {"[TDBUser.SetConfigValue] EX database is locked", "[TDBUser.GetConfigValueS] EX ",
                             "[TDBUser.GetConfigValueSList] EX M_ACCOUNTS :", "[TDBUser.updateMultipleRecord] EX ",
                             "[TDBUser.DeleteAllRercordByKey] EX "})
        EXPECT_TRUE(text.contains(line)) << line;
    EXPECT_TRUE(busy->SetConfigValue("SpeedSetTuning", "2", 2));
    EXPECT_EQ(RowsOf("SpeedSetTuning"), QStringList({"2|2.0"}));

    busy->Disconnect();  // not connected: nothing happens, nothing is logged
    EXPECT_FALSE(busy->SetConfigValue("SpeedSetTuning", "3", 3));
    EXPECT_EQ(busy->GetConfigValueS("SpeedSetTuning"), "");
    EXPECT_EQ(RowsOf("SpeedSetTuning"), QStringList({"2|2.0"}));
}

TEST_F(ConfigStoreTest, ConcurrentWritersOfANewKeyLeaveOneRow) {
    constexpr int kWriters = 4;
    constexpr int kKeys = 30;
    std::latch opened(kWriters);
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([&, w] {
            TDBUser own(Folder());  // every thread opens its own instance
            EXPECT_EQ(own.ConnectDB(), "");
            opened.arrive_and_wait();
            for (int k = 0; k < kKeys; ++k)
                EXPECT_TRUE(own.SetConfigValue(QStringLiteral("Shared%1").arg(k), QString::number(w), w));
        });
    }
    for (auto& writer : writers)
        writer.join();
    RawDatabase raw(File());
    EXPECT_EQ(raw.Value("SELECT count(*) FROM Configs WHERE Key LIKE 'Shared%'"), QString::number(kKeys));
}
