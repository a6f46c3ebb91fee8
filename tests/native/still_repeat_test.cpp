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

TEST(StillRepeatTest, RepeatsComeSoonAfterAChangeThenAtTheLongestWaitForEver) {
    struct Case {
        std::chrono::milliseconds first, longest;
        std::vector<double> at;  // seconds after the change, within 6 s
    };
    const Case cases[] = {
        // The screen's own pace: never three seconds without a frame, never a second.
        {250ms, 750ms, {0.3, 0.8, 1.6, 2.4, 3.2, 4.0, 4.8, 5.6}},
        {1000ms, 2000ms, {1, 3, 5}},
        // A longest below the first is the first: a steady pace.
        {2000ms, 500ms, {2, 4, 6}},
    };
    for (const Case& item : cases) {
        StillRepeat repeat(item.first, item.longest);
        const auto changedAt = StillRepeat::Clock::time_point{} + 1h;
        repeat.changed(changedAt);
        EXPECT_EQ(repeatsWithin(repeat, changedAt, 6s), item.at) << item.first.count() << "/" << item.longest.count() << " ms";
    }
}

TEST(StillRepeatTest, AChangeStartsTheWaitsAgain) {
    StillRepeat repeat(1000ms, 4000ms);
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
