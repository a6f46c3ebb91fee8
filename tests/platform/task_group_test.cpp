#include "platform/task_group.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

namespace {

using namespace std::chrono_literals;

TEST(TaskGroup, StopAndWaitStopsRunningTasksAndWaitsForThem) {
    std::atomic<int> finished{0};
    {
        TaskGroup group;
        for (int i = 0; i < 3; ++i)
            group.Launch([&](std::stop_token stop) {
                while (!stop.stop_requested())
                    std::this_thread::sleep_for(1ms);
                ++finished;
            });
        EXPECT_EQ(group.Running(), 3);
    }  // the destructor stops and waits
    EXPECT_EQ(finished.load(), 3);
}

TEST(TaskGroup, FinishedTasksAreReapedAndNothingStartsAfterTheStop) {
    TaskGroup group;
    std::atomic<int> runs{0};
    group.Launch([&](std::stop_token) { ++runs; });
    while (runs.load() == 0)
        std::this_thread::sleep_for(1ms);
    // A task may start another one.
    group.Launch([&](std::stop_token) { group.Launch([&](std::stop_token) { ++runs; }); });
    for (int i = 0; i < 2000 && (runs.load() < 2 || group.Running() > 0); ++i)
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(runs.load(), 2);
    EXPECT_EQ(group.Running(), 0);
    group.StopAndWait();
    group.Launch([&](std::stop_token) { ++runs; });
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(runs.load(), 2);
}

// What a task's thread keeps per thread (an X connection, a keyboard map lent out) goes when the
// thread ends; a wait for the task must cover that, as a join would.
TEST(TaskGroup, AWaitCoversTheThreadLocalObjectsOfTheTask) {
    struct KeptPerThread {
        std::atomic<bool>* released = nullptr;
        ~KeptPerThread() {
            std::this_thread::sleep_for(50ms);  // a slow clean-up: the wait must not end before it
            if (released)
                *released = true;
        }
    };
    for (int round = 0; round < 3; ++round) {
        std::atomic<bool> released{false};
        TaskGroup group;
        group.Launch([&](std::stop_token) {
            thread_local KeptPerThread kept;
            kept.released = &released;
        });
        group.StopAndWait();
        EXPECT_TRUE(released.load()) << round;
    }
}

// An owner whose last reference goes inside one of its own tasks is destroyed on that task's
// thread: the group stops and waits for the others, lets the calling one go, and nothing aborts.
TEST(TaskGroup, AnOwnerEndingInItsOwnTaskWaitsForTheOthersOnly) {
    struct Owner {
        TaskGroup tasks;
    };
    std::atomic<int> othersFinished{0};
    std::atomic<bool> ownerGone{false};
    auto owner = std::make_shared<Owner>();
    for (int i = 0; i < 2; ++i)
        owner->tasks.Launch([&](std::stop_token stop) {
            while (!stop.stop_requested())
                std::this_thread::sleep_for(1ms);
            ++othersFinished;
        });
    std::promise<void> handedOver;
    owner->tasks.Launch([&, held = owner](std::stop_token) mutable {
        handedOver.get_future().wait();
        held.reset();  // the last reference: ~Owner runs here
        ownerGone = true;
    });
    owner.reset();
    handedOver.set_value();
    for (int i = 0; i < 5000 && !ownerGone.load(); ++i)
        std::this_thread::sleep_for(1ms);
    EXPECT_TRUE(ownerGone.load());
    EXPECT_EQ(othersFinished.load(), 2);
}

}  // namespace
