#include "native/quol/frame_pacing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

using namespace std::chrono_literals;
using quol::FramePacing;
using Clock = FramePacing::Clock;

namespace {

constexpr std::chrono::microseconds Period{33333};  // 30 frames a second

struct Captured {
    std::vector<Clock::time_point> frames;
    std::vector<std::chrono::microseconds> lags;  // from each shown change to its frame
};

// The capture thread's own wake-up, after the change was seen or its pause ended.
constexpr std::chrono::microseconds WakeUp{300};

// A capture that waits for changes and takes each at once unless the pacing holds it: change `k`
// is seen `seenAfter(k)` after it was drawn, and a frame shows the newest change drawn by then.
Captured capture(const std::vector<Clock::time_point>& changes, const std::function<std::chrono::microseconds(int)>& seenAfter) {
    FramePacing pacing;
    Captured captured;
    auto earliest = Clock::time_point::min();
    for (std::size_t change = 0; change < changes.size(); ++change) {
        const auto at = std::max(changes[change] + seenAfter(static_cast<int>(change)), earliest) + WakeUp;
        while (change + 1 < changes.size() && changes[change + 1] <= at)
            ++change;
        captured.frames.push_back(at);
        captured.lags.push_back(std::chrono::duration_cast<std::chrono::microseconds>(at - changes[change]));
        earliest = pacing.framed(at, Period);
    }
    return captured;
}

std::vector<Clock::time_point> changesEvery(std::chrono::microseconds every, int count, Clock::time_point from) {
    std::vector<Clock::time_point> changes;
    for (int change = 0; change < count; ++change)
        changes.push_back(from + every * change);
    return changes;
}

std::chrono::microseconds shortestGap(const std::vector<Clock::time_point>& frames) {
    auto shortest = std::chrono::microseconds::max();
    for (std::size_t index = 1; index < frames.size(); ++index)
        shortest = std::min(shortest, std::chrono::duration_cast<std::chrono::microseconds>(frames[index] - frames[index - 1]));
    return shortest;
}

const Clock::time_point Start = Clock::time_point{} + 1h;

}  // namespace

// A video of the capture's own rate, each of its frames seen up to 3 ms after it was drawn: every
// one goes on its own frame, as late as it was seen and no later, over ten seconds. (Slots counted
// from each capture instead would move by the wake-up every frame.)
TEST(FramePacingTest, AVideoAtTheRateIsCapturedFrameByFrameWithoutLagBuildingUp) {
    const auto changes = changesEvery(Period, 300, Start);
    const auto captured = capture(changes, [](int change) { return std::chrono::microseconds((change * 7 % 4) * 1000); });
    EXPECT_EQ(captured.frames.size(), changes.size()) << "changes that shared a frame";
    EXPECT_LE(*std::max_element(captured.lags.begin(), captured.lags.end()), 3ms + WakeUp);
}

// Changes twice as often as the rate: the frames keep to the rate, a second at a time and each
// gap, and the newest change waits less than a period.
TEST(FramePacingTest, ChangesFasterThanTheRateAreCapturedAtTheRate) {
    const auto changes = changesEvery(Period / 2, 600, Start);
    const auto captured = capture(changes, [](int) { return 500us; });
    EXPECT_GE(captured.frames.size(), 295u);
    EXPECT_LE(captured.frames.size(), 301u);
    for (auto second = Start; second < Start + 10s; second += 1s)
        EXPECT_LE(std::count_if(captured.frames.begin(), captured.frames.end(),
                                [&](Clock::time_point at) { return at >= second && at < second + 1s; }),
                  31);
    EXPECT_GE(shortestGap(captured.frames), Period * 3 / 4);
    EXPECT_LT(*std::max_element(captured.lags.begin(), captured.lags.end()), Period);
}

// After a still while (or a frame that took long), the next change goes at once, and the credit
// the pause left is no more than a quarter frame: a burst of changes after it is paced again.
TEST(FramePacingTest, AChangeAfterAPauseGoesAtOnceAndNoBurstFollows) {
    std::vector<Clock::time_point> changes = {Start};
    for (const auto& later : changesEvery(1ms, 100, Start + 2s))
        changes.push_back(later);
    const auto captured = capture(changes, [](int) { return 0us; });
    ASSERT_GE(captured.frames.size(), 3u);
    EXPECT_EQ(captured.frames[1], Start + 2s + WakeUp) << "the first change after the pause";
    EXPECT_GE(shortestGap(captured.frames), Period * 3 / 4);
    EXPECT_LE(captured.frames.size(), 6u) << "frames for 100 ms of changes";
}
