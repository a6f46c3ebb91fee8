// The liveness watch over a real controller registry, on a manual clock that only the watch's own
// sleeps move: every round comes at the same clock time on every run, however loaded the machine.

#include "watchthreads/controls_are_connected_thread.h"

#include "desktopcontrol/controls.h"
#include "foundation/date_time_utils.h"
#include "tests/support/manual_clock.h"
#include "tests/support/poll_until.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>

using namespace std::chrono_literals;

namespace {

// The session component as the watch sees it: the registry, and the probes and closes it is asked
// for, each stamped with the clock's seconds since the test began.
class WatchedComponent {
public:
    explicit WatchedComponent(ManualClock& clock) : FClock(clock), FStart(clock.now()) {}

    IControlPCPtr add(const QString& id, int32_t version) {
        TControlPCDescription description;
        description.id = id;
        description.FullVersionRemote = version;
        auto control = TControlPC::Create(description);
        control->SetLastContactDateTime(NowDateTime());
        Controls.AddOrReplace(control);
        return control;
    }
    // A controller that answers its probe at once, as the peer-event handler records an answer.
    void answerProbes(const QString& id) {
        std::lock_guard lock(FLock);
        FAnswering[id] = true;
    }

    ControlsWatchTarget target() {
        return ControlsWatchTarget{
            .snapshot = [this] { return Controls.ToArray(); },
            .sendContact =
                [this](const QString& id) {
                    note(FProbes, id);
                    IControlPCPtr control;
                    if (answering(id) && Controls.TryGetControl(id, control)) {
                        control->SetLastContactDateTime(NowDateTime());
                        control->SetAttemptToContact(0);
                    }
                },
            .closeCall =
                [this](const QString& id) {
                    note(FCloses, id);
                    Controls.RemoveById(id);
                },
        };
    }

    std::vector<double> probes(const QString& id) const { return times(FProbes, id); }
    std::vector<double> closes(const QString& id) const { return times(FCloses, id); }
    double seconds() const { return std::chrono::duration<double>(FClock.now() - FStart).count(); }

    TControls Controls;

private:
    using Times = std::map<QString, std::vector<double>>;
    void note(Times& times, const QString& id) {
        std::lock_guard lock(FLock);
        times[id].push_back(seconds());
    }
    std::vector<double> times(const Times& times, const QString& id) const {
        std::lock_guard lock(FLock);
        const auto it = times.find(id);
        return it == times.end() ? std::vector<double>{} : it->second;
    }
    bool answering(const QString& id) const {
        std::lock_guard lock(FLock);
        return FAnswering.count(id) != 0;
    }

    ManualClock& FClock;
    const IClock::TimePoint FStart;
    mutable std::mutex FLock;  // guards the three maps
    Times FProbes;
    Times FCloses;
    std::map<QString, bool> FAnswering;
};

class ControlsAreConnectedThreadTest : public ::testing::Test {
protected:
    // Runs the watch until the clock has passed `seconds`, the watch alone moving it.
    void runFor(double seconds) {
        TTHControlsAreConnected watch(Component.target());
        Clock.advanceWhenSleeping(watch.ThreadId());
        ASSERT_TRUE(PollUntil([&] { return Component.seconds() >= seconds; },
                              [] { std::this_thread::sleep_for(1ms); }, 60s));
        watch.Stop();
        ASSERT_TRUE(watch.Join(10s));
        Clock.advanceWhenSleeping({});
    }

    ManualClock Clock;
    WatchedComponent Component{Clock};
};

TEST_F(ControlsAreConnectedThreadTest, SilentControllerIsProbedFourTimesThenClosedWithinTheWindow) {
    Component.add("silent", 40703004);
    runFor(60);

    const auto probes = Component.probes("silent");
    ASSERT_EQ(probes.size(), 4u);
    EXPECT_GT(probes.front(), 5.0);
    for (size_t i = 1; i < probes.size(); ++i)
        EXPECT_NEAR(probes[i] - probes[i - 1], 5.0, 0.2);
    const auto closes = Component.closes("silent");
    ASSERT_EQ(closes.size(), 1u);
    EXPECT_GE(closes.front(), 26.0);
    EXPECT_LE(closes.front(), 31.0);
}

TEST_F(ControlsAreConnectedThreadTest, OnlyControllersAboveTheOldProtocolAreWatched) {
    Component.add("old", 40703003);
    Component.add("new", 40703004);
    runFor(60);

    EXPECT_TRUE(Component.probes("old").empty());
    EXPECT_TRUE(Component.closes("old").empty());
    EXPECT_TRUE(Component.Controls.IsControl("old"));
    EXPECT_EQ(Component.probes("new").size(), 4u);
    EXPECT_EQ(Component.closes("new").size(), 1u);
}

TEST_F(ControlsAreConnectedThreadTest, AnsweringControllerIsNeverClosed) {
    Component.add("answers", 40800000);
    Component.answerProbes("answers");
    runFor(120);

    EXPECT_FALSE(Component.probes("answers").empty());
    EXPECT_TRUE(Component.closes("answers").empty());
    EXPECT_TRUE(Component.Controls.IsControl("answers"));
}

TEST_F(ControlsAreConnectedThreadTest, StopDuringTheWaitEndsWithoutTheClockMoving) {
    Component.add("silent", 40703004);
    TTHControlsAreConnected watch(Component.target());
    ASSERT_TRUE(PollUntil([&] { return watch.RoundsDone() >= 1; }, [] { std::this_thread::sleep_for(1ms); }, 10s));
    const auto before = Clock.now();

    watch.Stop();
    EXPECT_TRUE(watch.Join(10s));
    EXPECT_EQ(Clock.now(), before);
    EXPECT_EQ(watch.RoundsDone(), 1);
}

TEST_F(ControlsAreConnectedThreadTest, JoinGivesUpAtItsLimitWhileTheWatchRuns) {
    TTHControlsAreConnected watch(Component.target());
    ASSERT_TRUE(PollUntil([&] { return watch.RoundsDone() >= 1; }, [] { std::this_thread::sleep_for(1ms); }, 10s));
    const auto began = std::chrono::steady_clock::now();
    EXPECT_FALSE(watch.Join(300ms));
    EXPECT_GE(std::chrono::steady_clock::now() - began, 300ms);

    watch.Stop();
    EXPECT_TRUE(watch.Join(10s));
}

// Two owners waiting for the end at once: one joins, the other finds the thread joined, and
// neither joins it a second time.
TEST_F(ControlsAreConnectedThreadTest, TwoThreadsJoiningAtOnceBothSeeTheEnd) {
    TTHControlsAreConnected watch(Component.target());
    ASSERT_TRUE(PollUntil([&] { return watch.RoundsDone() >= 1; }, [] { std::this_thread::sleep_for(1ms); }, 10s));
    std::atomic<int> joined{0};
    std::thread other([&] { joined += watch.Join(10s) ? 1 : 0; });
    watch.Stop();
    joined += watch.Join(10s) ? 1 : 0;
    other.join();
    EXPECT_EQ(joined.load(), 2);
    EXPECT_EQ(watch.ThreadId(), std::thread::id());
}

TEST_F(ControlsAreConnectedThreadTest, SuspendedWatchNeverRuns) {
    Component.add("silent", 40703004);
    {
        TTHControlsAreConnected watch(Component.target(), true);
        Clock.advance(60s);
        EXPECT_TRUE(watch.Join(1s));
        EXPECT_EQ(watch.RoundsDone(), 0);
    }
    EXPECT_TRUE(Component.probes("silent").empty());
}

}  // namespace
