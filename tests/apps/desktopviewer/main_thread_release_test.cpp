// The end of an object shared with worker threads: it dies on the main thread whoever lets go of
// it last, the owner's wait ends with its death (the clock stands still meanwhile), calls the
// holders hand to the main thread still run during the wait, and a holder that never lets go
// ends the wait at its limit on the program's clock.

#include "apps/desktopviewer/main_thread_release.h"

#include "foundation/main_thread_call.h"
#include "tests/support/manual_clock.h"

#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>

using namespace std::chrono_literals;

namespace {

constexpr auto kLimit = 10s;

// Notes the thread it dies on; read on the main thread once the wait has said it died.
struct DeathWatched {
    std::thread::id* diedOn;
    ~DeathWatched() { *diedOn = std::this_thread::get_id(); }
};

class MainThreadReleaseTest : public ::testing::Test {
protected:
    void SetUp() override { RunOnMainThreadAndWait([] {}); }  // prepares the workers' hand-over

    ManualClock FClock;  // moves only when a test says so
    std::thread::id FDiedOn;
    const std::thread::id FMainThread = std::this_thread::get_id();
};

}  // namespace

TEST_F(MainThreadReleaseTest, AWorkerThatLetsGoLastEndsTheWaitAndTheObjectDiesOnTheMainThread) {
    MainThreadRelease release;
    std::shared_ptr<DeathWatched> object = release.share(new DeathWatched{&FDiedOn});
    bool mainThreadCallRan = false;
    std::promise<void> returned;
    // The holder first hands a call to the main thread and waits for it, as a status thread does,
    // and only then lets go: the wait must keep the event loop running to end at all. A wait the
    // release does not end is ended by its limit after a real while, so that the test fails
    // instead of hanging.
    std::jthread holder([held = object, &mainThreadCallRan, returnedLook = returned.get_future(), this]() mutable {
        RunOnMainThreadAndWait([&mainThreadCallRan] { mainThreadCallRan = true; });
        held.reset();
        if (returnedLook.wait_for(30s) != std::future_status::ready)
            FClock.advance(kLimit);
    });
    object.reset();

    EXPECT_TRUE(release.waitUntilDestroyed(kLimit));
    returned.set_value();
    EXPECT_TRUE(mainThreadCallRan);
    EXPECT_EQ(FDiedOn, FMainThread);
}

TEST_F(MainThreadReleaseTest, AnObjectTheMainThreadLetsGoLastDiesAtOnceAndTheWaitDoesNotBegin) {
    MainThreadRelease release;
    std::shared_ptr<DeathWatched> object = release.share(new DeathWatched{&FDiedOn});
    object.reset();

    EXPECT_EQ(FDiedOn, FMainThread);
    EXPECT_TRUE(release.waitUntilDestroyed(kLimit));
}

TEST_F(MainThreadReleaseTest, AHolderThatKeepsItEndsTheWaitAtItsLimitAndItStillDiesOnTheMainThreadLater) {
    MainThreadRelease release;
    std::shared_ptr<DeathWatched> object = release.share(new DeathWatched{&FDiedOn});
    std::promise<void> letGo;
    std::atomic<bool> firstWaitEnded{false};
    std::jthread holder([held = object, letGo = letGo.get_future(), &firstWaitEnded, this]() mutable {
        // Runs once the main thread serves events, that is once the wait and its limit are set.
        RunOnMainThreadAndWait([] {});
        FClock.advance(kLimit - 1ms);
        RunOnMainThreadAndWait([] {});
        EXPECT_FALSE(firstWaitEnded) << "the wait ended before its limit";
        FClock.advance(1ms);
        letGo.wait();
        held.reset();
    });
    object.reset();

    EXPECT_FALSE(release.waitUntilDestroyed(kLimit));
    firstWaitEnded = true;
    EXPECT_EQ(FDiedOn, std::thread::id());
    letGo.set_value();
    EXPECT_TRUE(release.waitUntilDestroyed(kLimit));
    EXPECT_EQ(FDiedOn, FMainThread);
}
