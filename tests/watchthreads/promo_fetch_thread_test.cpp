// The promotions fetch on a manual clock that crosses noon, against the local service, with a
// real user database deciding the prevailing use.

#include "watchthreads/promo_fetch_thread.h"

#include "foundation/date_time_utils.h"
#include "foundation/db_user.h"
#include "server/rest_thread.h"
#include "tests/server/local_web_api_fixture.h"
#include "tests/support/manual_clock.h"
#include "tests/support/poll_until.h"
#include "tests/support/recording_main_form.h"

using namespace std::chrono_literals;

namespace {

const QDateTime kBeforeNoon(QDate(2026, 3, 15), QTime(11, 59, 0));

class PromoFetchThreadTest : public LocalWebApiTest {
protected:
    static QByteArray Message(const char* id) {
        return QByteArray(R"({"id":")") + id +
               R"(","version_remote_start":"","version_remote_end":"","dt_start_utc":"2026-03-01 00:00:00",)"
               R"("dt_end_utc":"2026-04-01 00:00:00","enabled":"1","url":"https://promo.test/","message_type":0,)"
               R"("event_code":"JOBS","priority":0,"scheduling":"","receiver_type":0,"occurrences":3})";
    }
    void SetUp() override {
        LocalWebApiTest::SetUp();
        ASSERT_TRUE(Folder.isValid());
        TDBUser database(Folder.path() + "/");
        ASSERT_EQ(database.ConnectDB(), "");
        database.Disconnect();
        GV_UserFolder = Folder.path() + "/";
        GV_UserInfoSet = true;
        GV_ControllerUse = false;
        GV_MarketingMessages = std::make_shared<const std::vector<TMarketingMessages>>();
        Window.AllowDownloadMarketingMessageList = true;
        Answer("GET", "/rest/api/messages/marketing",
               QByteArray(R"({"marketing_notifications":[)") + Message("p1") + "," + Message("p2") + "]}");
    }
    void TearDown() override {
        GV_UserInfoSet = false;
        GV_UserFolder = QString();
        GV_MarketingMessages = std::make_shared<const std::vector<TMarketingMessages>>();
        LocalWebApiTest::TearDown();
    }
    PromoFetchParts parts() {
        return {.window = Window.interfaceHandle<IMarketingRole>(), .siteResponds = [this] { return SiteUp.load(); }};
    }
    // Lets one 10-s period pass and waits until the pass after it is over.
    void tick(TTHGetPromoNotifications& fetch) {
        const int waits = fetch.WaitsStarted();
        Clock.advance(TTHGetPromoNotifications::kPeriod);
        ASSERT_TRUE(PollUntil([&] { return fetch.WaitsStarted() > waits; },
                              [] { std::this_thread::sleep_for(1ms); }, 30s));
    }
    void started(TTHGetPromoNotifications& fetch) {
        ASSERT_TRUE(PollUntil([&] { return fetch.WaitsStarted() >= 1; }, [] { std::this_thread::sleep_for(1ms); }, 30s));
    }
    size_t marketingRequests() {
        size_t n = 0;
        for (const JournalEntry& request : Requests())
            n += request.path == QStringLiteral("/rest/api/messages/marketing") ? 1 : 0;
        return n;
    }

    ManualClock Clock{kBeforeNoon};
    QTemporaryDir Folder;
    RecordingMainForm Window;
    std::atomic<bool> SiteUp{false};
};

TEST_F(PromoFetchThreadTest, OneMorningAndOneAfternoonFetchAcrossNoonAndNoneTheNextDay) {
    TTHGetPromoNotifications fetch(parts());
    started(fetch);

    tick(fetch);  // 11:59:10, the site is down: the morning is marked all the same
    EXPECT_TRUE(Window.GetMorningMarketingMessage());
    EXPECT_FALSE(Window.GetAfternoonMarketingMessage());
    EXPECT_EQ(marketingRequests(), 0u);
    EXPECT_TRUE(GV_ControllerUse.load());

    SiteUp = true;
    for (int i = 0; i < 4; ++i)
        tick(fetch);  // up to 11:59:50: the morning is done
    EXPECT_EQ(fetch.FetchesTried(), 1);

    tick(fetch);  // 12:00:00
    tick(fetch);
    EXPECT_TRUE(Window.GetAfternoonMarketingMessage());
    EXPECT_EQ(fetch.FetchesTried(), 2);
    EXPECT_EQ(marketingRequests(), 1u);
    const MarketingMessagesSnapshot list = GV_MarketingMessages.get();
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ((*list)[0].id, "p1");
    EXPECT_EQ(Window.GetDayCheckMarketingMessage(), std::floor(NowDateTime()));
    const JournalEntry request = Requests().back();
    EXPECT_TRUE(request.query.startsWith("l=0&version=")) << request.query.toStdString();

    Clock.setDateTime(kBeforeNoon.addDays(1).addSecs(-3 * 3600));
    for (int i = 0; i < 3; ++i)
        tick(fetch);
    Clock.setDateTime(kBeforeNoon.addDays(1).addSecs(3600));
    for (int i = 0; i < 3; ++i)
        tick(fetch);
    EXPECT_EQ(fetch.FetchesTried(), 2);
    EXPECT_EQ(marketingRequests(), 1u);
}

TEST_F(PromoFetchThreadTest, HostInstallationNeverFetches) {
    {
        TDBUser database(Folder.path() + "/");
        ASSERT_EQ(database.ConnectDBNoCreate(), "");
        for (int i = 0; i < 3; ++i) {
            TDBUser::ControlAction action;
            action.Control_id = QString::number(100000000 + i);
            action.Action_datetime = DateTimeToCompact(NowDateTime());
            action.Action_description = QStringLiteral("CONNECT");
            database.InsertControlAction(action);
        }
        TDBUser::HistoryHostConnection host;
        host.host_id = QStringLiteral("123456789");
        host.Last_connection_datetime = DateTimeToCompact(NowDateTime());
        database.InsertHistoryHostConnection(host);
        ASSERT_EQ(database.CheckMostUsageTypeControlOrHost(), "H");
    }
    SiteUp = true;
    TTHGetPromoNotifications fetch(parts());
    started(fetch);
    for (int i = 0; i < 3; ++i)
        tick(fetch);
    EXPECT_FALSE(GV_ControllerUse.load());
    EXPECT_EQ(fetch.FetchesTried(), 0);
    EXPECT_FALSE(Window.GetMorningMarketingMessage());
    EXPECT_EQ(marketingRequests(), 0u);
}

TEST_F(PromoFetchThreadTest, NothingBeforeTheUserDataAreReadyOrWithoutPermission) {
    GV_UserInfoSet = false;
    SiteUp = true;
    TTHGetPromoNotifications fetch(parts());
    started(fetch);
    tick(fetch);
    EXPECT_EQ(fetch.FetchesTried(), 0);
    Window.AllowDownloadMarketingMessageList = false;
    GV_UserInfoSet = true;
    tick(fetch);
    EXPECT_EQ(fetch.FetchesTried(), 0);
    Window.AllowDownloadMarketingMessageList = true;
    tick(fetch);
    EXPECT_EQ(fetch.FetchesTried(), 1);
}

}  // namespace
