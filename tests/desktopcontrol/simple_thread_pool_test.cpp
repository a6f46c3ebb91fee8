#include "desktopcontrol/simple_thread_pool.h"

#include <gtest/gtest.h>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace {

using namespace std::chrono_literals;

// An item that tells when it is released, handled or not.
struct CountedItem {
    int Number;
    std::atomic<int>* Released;
    ~CountedItem() { ++*Released; }
};

// What the handler saw, and a gate the test may close to hold the worker inside a handler.
struct HandlerLog {
    std::mutex Lock;
    std::condition_variable Changed;
    std::vector<int> Handled;
    bool GateOpen = true;
    bool Waiting = false;

    void Handle(const CountedItem& item) {
        std::unique_lock lock(Lock);
        Waiting = true;
        Changed.notify_all();
        Changed.wait(lock, [&] { return GateOpen; });
        Waiting = false;
        Handled.push_back(item.Number);
        Changed.notify_all();
        if (item.Number < 0)
            throw std::runtime_error("handler failed");
    }
    template <class Predicate>
    bool WaitFor(Predicate done) {
        std::unique_lock lock(Lock);
        return Changed.wait_for(lock, 20s, [&] { return done(); });
    }
    void SetGate(bool open) {
        std::lock_guard lock(Lock);
        GateOpen = open;
        Changed.notify_all();
    }
};

class SimpleThreadPool : public ::testing::Test {
protected:
    std::unique_ptr<CountedItem> Item(int number) { return std::unique_ptr<CountedItem>(new CountedItem{number, &Released}); }
    std::atomic<int> Released{0};
    HandlerLog Log;
};

TEST_F(SimpleThreadPool, HandlesQuickAddsInOrderAndSurvivesAThrowingHandler) {
    {
        TSimpleThreadPool<CountedItem> pool([&](std::unique_ptr<CountedItem> item) { Log.Handle(*item); });
        pool.Add(Item(1));
        pool.Add(Item(2));
        pool.Add(Item(3));
        pool.Add(Item(-4));  // throws
        pool.Add(Item(5));
        ASSERT_TRUE(Log.WaitFor([&] { return Log.Handled.size() == 5; }));
    }
    EXPECT_EQ(Log.Handled, (std::vector<int>{1, 2, 3, -4, 5}));
    EXPECT_EQ(Released.load(), 5);  // the handler owned each item, the failed one too
}

TEST_F(SimpleThreadPool, ABurstAddedWhileTheWorkerIsBusyIsDrainedInOrder) {
    TSimpleThreadPool<CountedItem> pool([&](std::unique_ptr<CountedItem> item) { Log.Handle(*item); });
    Log.SetGate(false);
    pool.Add(Item(0));
    ASSERT_TRUE(Log.WaitFor([&] { return Log.Waiting; }));
    // Each Add signals the one event; the worker takes all of them in one wake-up.
    for (int i = 1; i <= 50; ++i)
        pool.Add(Item(i));
    Log.SetGate(true);
    ASSERT_TRUE(Log.WaitFor([&] { return Log.Handled.size() == 51; }));
    for (int i = 0; i <= 50; ++i)
        EXPECT_EQ(Log.Handled[i], i);
}

TEST_F(SimpleThreadPool, DestructionReleasesQueuedItemsWithoutHandlingThem) {
    auto pool = std::make_unique<TSimpleThreadPool<CountedItem>>(
        [&](std::unique_ptr<CountedItem> item) { Log.Handle(*item); });
    Log.SetGate(false);
    pool->Add(Item(1));
    ASSERT_TRUE(Log.WaitFor([&] { return Log.Waiting; }));
    pool->Add(Item(2));
    pool->Add(Item(3));
    TSimpleThreadPool<CountedItem>* const raw = pool.get();
    auto destroyed = std::async(std::launch::async, [&] { pool.reset(); });
    // The destruction has begun (the queued items are already out of the queue); the handler
    // that runs may finish.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!raw->Terminating() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    Log.SetGate(true);
    ASSERT_EQ(destroyed.wait_for(20s), std::future_status::ready);
    EXPECT_EQ(Log.Handled, std::vector<int>{1});
    EXPECT_EQ(Released.load(), 3);
}

TEST_F(SimpleThreadPool, AnAddAfterDestructionBeganIsReleasedAtOnce) {
    auto pool = std::make_unique<TSimpleThreadPool<CountedItem>>(
        [&](std::unique_ptr<CountedItem> item) { Log.Handle(*item); });
    Log.SetGate(false);
    pool->Add(Item(1));
    ASSERT_TRUE(Log.WaitFor([&] { return Log.Waiting; }));
    TSimpleThreadPool<CountedItem>* const raw = pool.get();
    auto destroyed = std::async(std::launch::async, [&] { pool.reset(); });
    while (!raw->Terminating())
        std::this_thread::sleep_for(1ms);
    raw->Add(Item(2));  // still alive: its destruction waits for the handler held at the gate
    EXPECT_EQ(Released.load(), 1);
    Log.SetGate(true);
    ASSERT_EQ(destroyed.wait_for(20s), std::future_status::ready);
    EXPECT_EQ(Released.load(), 2);
}

// The handler drops the last reference to the pool's owner: the pool is destroyed on its own
// worker and must neither wait for itself nor touch what it freed.
TEST_F(SimpleThreadPool, APoolDestroyedByItsOwnHandlerLetsItsWorkerGo) {
    struct Owner {
        std::unique_ptr<TSimpleThreadPool<CountedItem>> Pool;
    };
    auto owner = std::make_shared<Owner>();
    std::promise<void> added;
    std::shared_future<void> bothAdded = added.get_future().share();
    std::promise<void> done;
    owner->Pool = std::make_unique<TSimpleThreadPool<CountedItem>>(
        [&, bothAdded, held = std::weak_ptr<Owner>(owner)](std::unique_ptr<CountedItem> item) {
            if (item->Number != 1)
                return;
            bothAdded.wait();
            std::shared_ptr<Owner> last = held.lock();
            owner.reset();
            last.reset();  // the pool goes here, on its worker
            done.set_value();
        });
    owner->Pool->Add(Item(1));
    owner->Pool->Add(Item(2));
    added.set_value();
    ASSERT_EQ(done.get_future().wait_for(20s), std::future_status::ready);
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (Released.load() < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(Released.load(), 2);
}

}  // namespace
