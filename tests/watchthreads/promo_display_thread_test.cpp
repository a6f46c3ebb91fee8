// The promotions display: its pass over a real user database and the program-wide list, its
// 15-minute period on a manual clock, and the list replaced while passes run.

#include "watchthreads/promo_display_thread.h"

#include "foundation/date_time_utils.h"
#include "foundation/db_user.h"
#include "foundation/global_vars.h"
#include "server/rest_thread.h"
#include "tests/foundation/db_test_support.h"
#include "tests/support/manual_clock.h"
#include "tests/support/poll_until.h"
#include "tests/support/recording_main_form.h"

using namespace std::chrono_literals;

namespace {

const QDateTime kStart(QDate(2026, 3, 15), QTime(12, 0));

TMarketingMessages Jobs(const QString& id, int32_t receiver, int32_t occurrences) {
    TMarketingMessages message;
    message.id = id;
    message.event_code = QStringLiteral("JOBS");
    message.receiver_type = receiver;
    message.occurrences = occurrences;
    message.dt_start_utc = QDateTimeToDateTime(kStart.toUTC().addDays(-5));
    message.dt_end_utc = QDateTimeToDateTime(kStart.toUTC().addDays(25));
    message.url = QStringLiteral("https://promo.test/") + id;
    return message;
}

void Publish(std::vector<TMarketingMessages> messages) {
    GV_MarketingMessages = std::make_shared<const std::vector<TMarketingMessages>>(std::move(messages));
}

class PromoDisplayThreadTest : public DatabaseFolderTest {
protected:
    void SetUp() override {
        DatabaseFolderTest::SetUp();
        Database = Connected();
        GV_UserFolder = Folder();
        GV_UserInfoSet = true;
        Window.script("ShowMarketingMessage", true);
    }
    void TearDown() override {
        GV_UserInfoSet = false;
        GV_UserFolder = QString();
        GV_OperatorInfo = CT_TOperatorInfo{};
        Publish({});
        Database.reset();
        DatabaseFolderTest::TearDown();
    }
    PromoDisplayParts parts() { return {.window = Window.interfaceHandle<IMarketingRole>(), .onMainThread = {}}; }
    QStringList shownUrls() const { return Window.Journal.calls().filter("ShowMarketingMessageForm("); }
    void pass() { TTHShowPromoNotifications::DisplayPass(parts(), *Database); }

    ManualClock Clock{kStart};
    std::unique_ptr<TDBUser> Database;
    RecordingMainForm Window;
};

TEST_F(PromoDisplayThreadTest, PassShowsTheDueMessageAndCountsIt) {
    Publish({Jobs("a", 0, 3)});
    pass();
    EXPECT_EQ(shownUrls(), QStringList({"ShowMarketingMessageForm(https://promo.test/a,false)"}));
    const QList<MarketingMessageShown> shown = Database->GetAllMarketingMessage();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].NumberTimesDisplayed, 1);

    pass();  // the same day: not due again
    EXPECT_EQ(shownUrls().size(), 1);
    Clock.setDateTime(kStart.addDays(10));
    pass();
    EXPECT_EQ(shownUrls().size(), 2);
}

TEST_F(PromoDisplayThreadTest, NothingIsShownWhenTheWindowSaysNoOrTheListStartsWithOperators) {
    Publish({Jobs("a", 0, 3)});
    Window.script("ShowMarketingMessage", false);
    pass();
    Window.script("ShowMarketingMessage", true);
    Publish({Jobs("op", 1, 3), Jobs("a", 0, 3)});
    pass();
    EXPECT_TRUE(shownUrls().isEmpty());
    EXPECT_TRUE(Database->GetAllMarketingMessage().isEmpty());
}

TEST_F(PromoDisplayThreadTest, ZeroOccurrencesIsLoggedAndNothingShown) {
    DatabaseLogCapture log;
    Publish({Jobs("z", 0, 0), Jobs("a", 0, 3)});
    pass();
    EXPECT_TRUE(shownUrls().isEmpty());
    EXPECT_TRUE(log.Text().contains("[TTHShowPromoNotifications.GetMarketingMessageList] error raised, with message : "));
}

TEST_F(PromoDisplayThreadTest, FirstPassComesFifteenMinutesAfterStart) {
    Publish({Jobs("a", 0, 3)});
    TTHShowPromoNotifications display(parts());
    const auto waitFor = [](const std::function<bool()>& done) {
        return PollUntil(done, [] { std::this_thread::sleep_for(1ms); }, 20s);
    };
    ASSERT_TRUE(waitFor([&] { return display.WaitsStarted() >= 1; }));
    Clock.advance(14min + 59s);
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(display.PassesDone(), 0);
    Clock.advance(1s);
    ASSERT_TRUE(waitFor([&] { return display.PassesDone() >= 1; }));
    EXPECT_EQ(shownUrls().size(), 1);
    display.Stop();
}

// The fetch publishes a new list while passes read the one they took: under the sanitizers no
// pass may read a list that is being freed.
TEST_F(PromoDisplayThreadTest, ReplacingTheListWhilePassesRunIsClean) {
    Window.script("ShowMarketingMessage", true);
    std::atomic<bool> done{false};
    std::thread fetcher([&] {
        for (int i = 0; !done.load(); ++i) {
            std::vector<TMarketingMessages> list;
            for (int j = 0; j < 20; ++j)
                list.push_back(Jobs(QStringLiteral("m%1-%2").arg(i).arg(j), 2, 3));
            for (TMarketingMessages& message : list)
                message.event_code = QStringLiteral("NEWS");  // read by every pass, shown by none
            Publish(std::move(list));
        }
    });
    auto own = std::make_unique<TDBUser>(Folder());
    ASSERT_EQ(own->ConnectDBNoCreate(), "");
    std::thread reader([&] {
        for (int i = 0; i < 200; ++i)
            TTHShowPromoNotifications::DisplayPass(parts(), *own);
    });
    for (int i = 0; i < 200; ++i)
        pass();
    reader.join();
    done = true;
    fetcher.join();
    EXPECT_TRUE(shownUrls().isEmpty());
}

}  // namespace
