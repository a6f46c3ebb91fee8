#include "foundation/date_time_utils.h"
#include "foundation/db_user.h"
#include "tests/foundation/db_test_support.h"
#include "tests/support/manual_clock.h"

using namespace std::chrono_literals;

namespace {

class MarketingTest : public DatabaseFolderTest {
protected:
    void SetUp() override {
        DatabaseFolderTest::SetUp();
        database = Connected();
    }

    ManualClock clock{QDateTime(QDate(2026, 3, 15), QTime(10, 0, 0))};
    std::unique_ptr<TDBUser> database;
};

}  // namespace

TEST_F(MarketingTest, EachShowingCountsAndKeepsItsMoment) {
    EXPECT_TRUE(database->UpdateMarketingMessage("promo-1"));
    EXPECT_EQ(RawDatabase(File()).Rows("SELECT * FROM MarketingMessage"), QStringList({"promo-1|1|20260315100000"}));
    for (int i = 0; i < 3; ++i) {
        clock.advance(1h);
        EXPECT_TRUE(database->UpdateMarketingMessage("promo-1"));
    }
    EXPECT_TRUE(database->UpdateMarketingMessage("promo-2"));
    RawDatabase(File()).Execute("INSERT INTO MarketingMessage VALUES ('promo-0', 2, '0')");

    QStringList shown;
    for (const MarketingMessageShown& message : database->GetAllMarketingMessage())
        shown.append(QStringLiteral("%1|%2|%3").arg(message.id).arg(message.NumberTimesDisplayed).arg(
            message.LastTimeShown == 0 ? QStringLiteral("none") : DateTimeToCompact(message.LastTimeShown)));
    shown.sort();
    EXPECT_EQ(shown, QStringList({"promo-0|2|none", "promo-1|4|20260315130000", "promo-2|1|20260315130000"}));
}

TEST_F(MarketingTest, ClearLogEmptiesTheLogTable) {
    RawDatabase(File()).Execute("INSERT INTO Logs(Dataora, msg, Code) VALUES ('20260315', 'one', 1), ('20260315', 'two', 2)");
    database->ClearLog();
    EXPECT_EQ(RawDatabase(File()).Value("SELECT COUNT(*) FROM Logs"), "0");
}

TEST_F(MarketingTest, FailuresAreLogged) {
    RawDatabase(File()).Execute("DROP TABLE MarketingMessage; DROP TABLE Logs;");
    DatabaseLogCapture log;
    EXPECT_FALSE(database->UpdateMarketingMessage("promo-1"));
    EXPECT_TRUE(database->GetAllMarketingMessage().isEmpty());
    database->ClearLog();
    const QString text = log.Text();
    EXPECT_TRUE(text.contains("[TDBUser.UpdateMarketingMessage] - SqlCipherError error raised, with message : no such table"));
    EXPECT_TRUE(text.contains("[TDBUser.GetAllMarketingMessage] - SqlCipherError error raised, with message : no such table"));
    EXPECT_TRUE(text.contains("[TDBUser.ClearLog] EX no such table: Logs"));
}
