// The invitation badge over a real user database, on a manual clock moved one 20-ms step at a time.

#include "watchthreads/invite_badge_thread.h"

#include "foundation/date_time_utils.h"
#include "foundation/db_user.h"
#include "foundation/global_vars.h"
#include "server/invite_badge_request.h"
#include "tests/foundation/db_test_support.h"
#include "tests/support/manual_clock.h"
#include "tests/support/poll_until.h"
#include "tests/support/recording_main_form.h"

using namespace std::chrono_literals;

namespace {

const QDateTime kStart(QDate(2026, 3, 15), QTime(10, 0));

class InviteBadgeThreadTest : public DatabaseFolderTest {
protected:
    void SetUp() override {
        DatabaseFolderTest::SetUp();
        Database = Connected();
        GV_UserFolder = Folder();
        GV_UserInfoSet = true;
        TakeInviteBadgeCountRequest();
    }
    void TearDown() override {
        GV_UserInfoSet = false;
        GV_UserFolder = QString();
        Database.reset();
        DatabaseFolderTest::TearDown();
    }
    InviteBadgeParts parts() {
        return {.window = Window.interfaceHandle<IStatusRole>(), .guiActive = [this] { return Gui.load(); }};
    }
    QStringList badges() const { return Window.Journal.calls().filter("ShowInvite("); }
    // One 20-ms step of the clock, and the thread's pass after it.
    void step(TTHShowUpdateBellButtonBadge& badge) {
        const int steps = badge.StepsStarted();
        Clock.advance(TTHShowUpdateBellButtonBadge::kStep);
        ASSERT_TRUE(PollUntil([&] { return badge.StepsStarted() > steps; }, [] { std::this_thread::sleep_for(100us); },
                              30s));
    }
    void started(TTHShowUpdateBellButtonBadge& badge) {
        ASSERT_TRUE(PollUntil([&] { return badge.StepsStarted() >= 1; }, [] { std::this_thread::sleep_for(1ms); }, 30s));
    }
    // Steps until a new badge call appears; how many steps that took (-1 when none within `limit`).
    int stepsUntilBadge(TTHShowUpdateBellButtonBadge& badge, int limit) {
        const qsizetype before = badges().size();
        for (int i = 1; i <= limit; ++i) {
            step(badge);
            if (badges().size() > before)
                return i;
        }
        return -1;
    }
    void storeInvitation(const QString& id) {
        TDBUser::SessionInvitation invitation;
        invitation.id = invitation.remoteIdFrom = id;
        invitation.dtScad = QDateTimeToDateTime(kStart.addDays(1));
        ASSERT_TRUE(Database->InsertInviteToSession(invitation));
    }

    ManualClock Clock{kStart};
    std::unique_ptr<TDBUser> Database;
    RecordingMainForm Window;
    std::atomic<bool> Gui{true};
};

TEST_F(InviteBadgeThreadTest, FirstCountAtOnceThenEveryTenSeconds) {
    TTHShowUpdateBellButtonBadge badge(parts());
    started(badge);
    EXPECT_EQ(stepsUntilBadge(badge, 2), 1);
    EXPECT_EQ(badges().back(), "ShowInvite(0)");
    EXPECT_EQ(stepsUntilBadge(badge, 600), 500);
    EXPECT_EQ(stepsUntilBadge(badge, 600), 500);
}

TEST_F(InviteBadgeThreadTest, StoredInvitationIsShownAtTheNextStep) {
    TTHShowUpdateBellButtonBadge badge(parts());
    started(badge);
    ASSERT_EQ(stepsUntilBadge(badge, 2), 1);
    for (int i = 0; i < 100; ++i)
        step(badge);

    storeInvitation("111111111");
    RequestInviteBadgeCount();
    EXPECT_EQ(stepsUntilBadge(badge, 5), 1);
    EXPECT_EQ(badges().back(), "ShowInvite(1)");
    EXPECT_EQ(stepsUntilBadge(badge, 600), 500);
}

TEST_F(InviteBadgeThreadTest, NoCountWithoutADisplayOrBeforeTheUserData) {
    Gui = false;
    TTHShowUpdateBellButtonBadge badge(parts());
    started(badge);
    EXPECT_EQ(stepsUntilBadge(badge, 20), -1);
    Gui = true;
    GV_UserInfoSet = false;
    EXPECT_EQ(stepsUntilBadge(badge, 20), -1);
    GV_UserInfoSet = true;
    EXPECT_EQ(stepsUntilBadge(badge, 2), 1);
}

}  // namespace
