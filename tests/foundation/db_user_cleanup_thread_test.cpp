#include "foundation/db_user_cleanup_thread.h"

#include "foundation/date_time_utils.h"
#include "foundation/db_user.h"
#include "foundation/global_vars.h"
#include "tests/foundation/db_test_support.h"
#include "tests/support/manual_clock.h"
#include "tests/support/sanitizer_slowdown.h"

#include <QFile>
#include <thread>

using namespace std::chrono_literals;

namespace {

const QDateTime kStart(QDate(2026, 3, 15), QTime(10, 0, 0));

// Polls until the condition holds; false when it still does not after the limit.
template <class Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds limit = SanitizerScaled(10000ms)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

class CleanUpThreadTest : public DatabaseFolderTest {
protected:
    void SetUp() override {
        DatabaseFolderTest::SetUp();
        savedFolder = GV_UserFolder.get();
        savedInfoSet = GV_UserInfoSet.load();
        GV_UserFolder = Folder();
        GV_UserInfoSet = false;
    }
    void TearDown() override {
        GV_UserFolder = savedFolder;
        GV_UserInfoSet = savedInfoSet;
        DatabaseFolderTest::TearDown();
    }
    // A user database with a history row of each age and an invitation of each state.
    void FillDatabase() {
        auto database = Connected();
        for (const char* stamp : {"20240101000000", "20260101000000"}) {
            TDBUser::HistoryHostConnection host;
            host.host_id = QLatin1String(stamp).left(4);
            host.Last_connection_datetime = QLatin1String(stamp);
            database->InsertHistoryHostConnection(host);
        }
        for (int days : {-1, 1}) {
            TDBUser::SessionInvitation invitation;
            invitation.id = invitation.remoteIdFrom = QString::number(days);
            invitation.dtScad = QDateTimeToDateTime(kStart.addDays(days));
            ASSERT_TRUE(database->InsertInviteToSession(invitation));
        }
    }
    QStringList Remaining() {
        RawDatabase raw(File());
        return raw.Rows("SELECT Host_id FROM History ORDER BY 1") + raw.Rows("SELECT id FROM InviteToSession ORDER BY 1");
    }
    // Lets the thread run a while on the unchanged clock.
    static void LetItRun() { std::this_thread::sleep_for(300ms); }

    ManualClock clock{kStart};
    QString savedFolder;
    bool savedInfoSet = false;
};

}  // namespace

TEST_F(CleanUpThreadTest, NothingBeforeFiveMinutesAndStopEndsTheWaitWithoutADatabase) {
    GV_UserInfoSet = true;
    TTHClearOldSqlLiteDbData thread;
    ASSERT_TRUE(WaitUntil([&] { return thread.WaitsStarted() == 1; }));
    clock.advance(5min - 1s);
    LetItRun();
    EXPECT_FALSE(thread.Finished());
    EXPECT_FALSE(QFile::exists(File()));

    thread.Stop();  // the clock stays short of the mark: the thread ends on its own steps
    EXPECT_TRUE(thread.WaitFor(SanitizerScaled(5000ms)));
    EXPECT_EQ(thread.WaitsStarted(), 1);
    EXPECT_FALSE(QFile::exists(File()));
}

TEST_F(CleanUpThreadTest, DestroyedDuringItsWaitItEnds) {
    auto thread = std::make_unique<TTHClearOldSqlLiteDbData>();
    ASSERT_TRUE(WaitUntil([&] { return thread->WaitsStarted() == 1; }));
    thread.reset();  // stops and joins
    EXPECT_FALSE(QFile::exists(File()));
}

TEST_F(CleanUpThreadTest, CleansAtTheFirstMarkAfterTheUserIsKnown) {
    FillDatabase();
    const QStringList before = Remaining();
    ASSERT_EQ(before, QStringList({"2024", "2026", "-1", "1"}));

    TTHClearOldSqlLiteDbData thread;
    ASSERT_TRUE(WaitUntil([&] { return thread.WaitsStarted() == 1; }));
    clock.advance(5min);
    ASSERT_TRUE(WaitUntil([&] { return thread.WaitsStarted() == 2; }));  // the user is not known yet: wait again
    EXPECT_EQ(Remaining(), before);

    GV_UserInfoSet = true;
    clock.advance(5min - 1s);
    LetItRun();
    EXPECT_EQ(Remaining(), before);
    clock.advance(1s);
    ASSERT_TRUE(thread.WaitFor(SanitizerScaled(10000ms)));
    EXPECT_EQ(Remaining(), QStringList({"2026", "1"}));
    EXPECT_EQ(thread.WaitsStarted(), 2);  // one clean-up, then the thread ends
}

TEST_F(CleanUpThreadTest, AFolderWithoutADatabaseLogsBothFailuresAndEnds) {
    GV_UserInfoSet = true;
    DatabaseLogCapture log;
    TTHClearOldSqlLiteDbData thread;
    ASSERT_TRUE(WaitUntil([&] { return thread.WaitsStarted() == 1; }));
    clock.advance(5min);
    ASSERT_TRUE(thread.WaitFor(SanitizerScaled(10000ms)));
    EXPECT_EQ(thread.WaitsStarted(), 1);
    const QString text = log.Text();
    EXPECT_TRUE(text.contains("[TDBUser.DeleteOldHistoryRercord] EX no such table: History")) << text.toStdString();
    EXPECT_TRUE(text.contains("[TDBUser.DeleteExpiredInvite] - SqlCipherError error raised, with message : no such table"));
}
