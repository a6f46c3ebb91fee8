#include "tools/localservice/thread_call_queue.h"

#include <QThread>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

// A queue on a running thread of its own, as the local service keeps one.
class ThreadCallQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        Queue.moveToThread(&Thread);
        Thread.start();
    }
    void TearDown() override {
        Thread.quit();
        Thread.wait();
    }

    QThread Thread;
    ThreadCallQueue Queue;
};

TEST_F(ThreadCallQueueTest, CallsRunOnTheQueuesThreadAndHandBackTheirResults) {
    QThread* ranOn = nullptr;
    std::vector<int> values{1, 2, 3};
    const int sum = Queue.call([&] {
        ranOn = QThread::currentThread();
        values.push_back(4);  // the caller's data, changed there and read here after the call
        return values[0] + values[1] + values[2] + values[3];
    });
    EXPECT_EQ(ranOn, &Thread);
    EXPECT_EQ(sum, 10);
    EXPECT_EQ(values.size(), 4u);
}

TEST_F(ThreadCallQueueTest, WorkFromManyThreadsRunsInEachThreadsOrder) {
    constexpr int kThreads = 4;
    constexpr int kEach = 200;
    std::vector<std::vector<int>> seen(kThreads);  // touched on the queue's thread only
    std::vector<std::thread> callers;
    for (int caller = 0; caller < kThreads; ++caller)
        callers.emplace_back([&, caller] {
            for (int n = 0; n < kEach; ++n)
                Queue.post([&seen, caller, n] { seen[caller].push_back(n); });
            Queue.run([] {});  // everything this thread posted has run once this returns
        });
    for (auto& caller : callers)
        caller.join();
    const auto snapshot = Queue.call([&] { return seen; });
    for (const auto& values : snapshot) {
        ASSERT_EQ(values.size(), std::size_t(kEach));
        for (int n = 0; n < kEach; ++n)
            EXPECT_EQ(values[n], n);
    }
}

TEST_F(ThreadCallQueueTest, WorkGivenOnTheQueuesOwnThreadRunsAtOnce) {
    const bool nestedRanInline = Queue.call([&] {
        bool ran = false;
        Queue.run([&] { ran = true; });  // would wait for itself forever if it were queued
        return ran;
    });
    EXPECT_TRUE(nestedRanInline);
}

}  // namespace
