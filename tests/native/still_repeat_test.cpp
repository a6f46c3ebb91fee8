#include "native/quol/still_repeat.h"

#include <gtest/gtest.h>

#include <vector>

using namespace std::chrono_literals;
using quol::StillRepeat;

namespace {

// The seconds after a change at which a capture ticking every 100 ms sends the last frame again.
std::vector<double> repeatsWithin(StillRepeat& repeat, StillRepeat::Clock::time_point changedAt,
                                  std::chrono::milliseconds span) {
    std::vector<double> at;
    for (auto tick = 100ms; tick <= span; tick += 100ms)
        if (repeat.due(changedAt + tick))
            at.push_back(std::chrono::duration<double>(tick).count());
    return at;
}

}  // namespace

TEST(StillRepeatTest, RepeatsComeSoonAfterAChangeThenEverMoreRarelyUpToALongestWait) {
    StillRepeat repeat(1000ms);
    const auto changedAt = StillRepeat::Clock::time_point{} + 1h;
    repeat.changed(changedAt);
    // 1, 2, 4 and 8 s apart, then 8 s for ever.
    EXPECT_EQ(repeatsWithin(repeat, changedAt, 40s), (std::vector<double>{1, 3, 7, 15, 23, 31, 39}));
}

TEST(StillRepeatTest, AChangeStartsTheWaitsAgain) {
    StillRepeat repeat(1000ms);
    const auto first = StillRepeat::Clock::time_point{} + 1h;
    repeat.changed(first);
    repeatsWithin(repeat, first, 30s);
    const auto second = first + 30s;
    repeat.changed(second);
    EXPECT_FALSE(repeat.due(second + 900ms));
    EXPECT_TRUE(repeat.due(second + 1s));
    EXPECT_FALSE(repeat.due(second + 2900ms));
    EXPECT_TRUE(repeat.due(second + 3s));
}
