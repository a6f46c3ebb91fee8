#include "server/reconnect_backoff.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

constexpr TDateTime kNow = 46096.5;  // 2026-03-15 12:00
constexpr TDateTime kSecond = 1.0 / 86400.0;

struct AgeCase {
    const char* name;
    TDateTime lastActivity;
    int32_t interval;
};

class IntervalByLastActivity : public ::testing::TestWithParam<AgeCase> {};

// The intervals between the tries that `online` lets through, for a link whose last loss set the
// interval from `lastActivity`.
std::vector<int32_t> TryIntervals(ReconnectBackoff& backoff, int tries) {
    std::vector<int32_t> intervals;
    for (int i = 0; i < tries; ++i) {
        intervals.push_back(backoff.intervalSeconds());
        backoff.beforeTry(true);
    }
    return intervals;
}

}  // namespace

TEST_P(IntervalByLastActivity, FollowsTheAgeOfTheLastActivity) {
    ReconnectBackoff backoff;
    EXPECT_EQ(backoff.setFromLastActivity(GetParam().lastActivity, kNow), GetParam().interval);
    EXPECT_EQ(backoff.intervalSeconds(), GetParam().interval);
}

INSTANTIATE_TEST_SUITE_P(
    Ages, IntervalByLastActivity,
    ::testing::Values(AgeCase{"NeverRecorded", 0, 10}, AgeCase{"JustNow", kNow, 3},
                      AgeCase{"TwentyFiveSeconds", kNow - 25 * kSecond, 3},
                      AgeCase{"ThirtySeconds", kNow - 30 * kSecond, 3},
                      AgeCase{"ThirtyOneSeconds", kNow - 31 * kSecond, 10}, AgeCase{"ADay", kNow - 1.0, 10},
                      AgeCase{"ADayAndASecond", kNow - 1.0 - kSecond, 20}, AgeCase{"AWeek", kNow - 7.0, 20},
                      AgeCase{"AWeekAndASecond", kNow - 7.0 - kSecond, 30}, AgeCase{"AYear", kNow - 365.0, 30},
                      // A clock set back must not read as a recent session.
                      AgeCase{"InTheFutureByTwoDays", kNow + 2.0, 20}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReconnectBackoff, FromTheThirdCountedTryEveryShortIntervalBecomesSixtySeconds) {
    for (const TDateTime last : {kNow - 25 * kSecond, TDateTime(0), kNow - 2.0, kNow - 30.0}) {
        ReconnectBackoff backoff;
        const int32_t first = backoff.setFromLastActivity(last, kNow);
        EXPECT_EQ(TryIntervals(backoff, 6), (std::vector<int32_t>{first, first, first, 60, 60, 60})) << first;
        EXPECT_EQ(backoff.attempts(), 6);
    }
}

TEST(ReconnectBackoff, OfflineTriesAreSkippedAndNotCounted) {
    ReconnectBackoff backoff;
    backoff.setFromLastActivity(kNow - 25 * kSecond, kNow);
    EXPECT_TRUE(backoff.beforeTry(true));
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(backoff.beforeTry(false));
    EXPECT_EQ(backoff.attempts(), 1);
    EXPECT_EQ(backoff.intervalSeconds(), 3);
    EXPECT_TRUE(backoff.beforeTry(true));
    EXPECT_EQ(backoff.intervalSeconds(), 3);
    EXPECT_TRUE(backoff.beforeTry(true));
    EXPECT_EQ(backoff.intervalSeconds(), 60);
}

TEST(ReconnectBackoff, LossesShareOneCountUntilTheWatchdogIsReset) {
    ReconnectBackoff backoff;
    backoff.reset();
    // First loss: one try, then connected and lost again before any login.
    backoff.setFromLastActivity(kNow - 5 * kSecond, kNow);
    backoff.beforeTry(true);
    backoff.setFromLastActivity(kNow - 5 * kSecond, kNow);
    backoff.beforeTry(true);
    // Third loss: its first try is the third counted one.
    backoff.setFromLastActivity(kNow - 5 * kSecond, kNow);
    EXPECT_EQ(backoff.intervalSeconds(), 3);
    backoff.beforeTry(true);
    EXPECT_EQ(backoff.attempts(), 3);
    EXPECT_EQ(backoff.intervalSeconds(), 60);

    backoff.reset();
    EXPECT_EQ(backoff.attempts(), 0);
    EXPECT_EQ(backoff.intervalSeconds(), 3);
}
