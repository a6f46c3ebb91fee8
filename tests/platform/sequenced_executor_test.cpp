#include "platform/sequenced_executor.h"

#include "tests/support/manual_clock.h"
#include "tests/support/platform_log_capture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr auto kLimit = 30s;  // real time a test waits for another thread at most

// What the jobs did, in the order they did it; any thread.
class Journal {
public:
    void add(int entry) {
        std::lock_guard guard(FLock);
        FEntries.push_back(entry);
    }
    std::vector<int> entries() const {
        std::lock_guard guard(FLock);
        return FEntries;
    }

private:
    mutable std::mutex FLock;
    std::vector<int> FEntries;
};

// Posts a marker behind everything queued and waits until it ran: all before it ran or was dropped.
bool Drain(SequencedExecutor& executor) {
    auto ran = std::make_shared<std::promise<void>>();
    std::future<void> done = ran->get_future();
    executor.post([ran] { ran->set_value(); });
    return done.wait_for(kLimit) == std::future_status::ready;
}

// A thing a job holds, counting how often one was released.
struct Held {
    explicit Held(std::atomic<int>& released) : released(released) {}
    ~Held() { ++released; }
    std::atomic<int>& released;
};

TEST(SequencedExecutor, RunsJobsOneAtATimeInPostedOrderFromAnyThread) {
    SequencedExecutor executor(QStringLiteral("order"));
    Journal journal;
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    auto job = [&](int entry) {
        return [&, entry] {
            overlapped = overlapped || ++inside > 1;
            EXPECT_TRUE(executor.onThisThread());
            journal.add(entry);
            --inside;
        };
    };
    // Each poster's own jobs keep their order; several posters never run two jobs at once.
    std::vector<std::thread> posters;
    for (int poster = 0; poster < 3; ++poster)
        posters.emplace_back([&, poster] {
            for (int i = 0; i < 100; ++i)
                executor.post(job(poster * 1000 + i));
        });
    for (auto& poster : posters)
        poster.join();
    ASSERT_TRUE(Drain(executor));
    EXPECT_FALSE(overlapped.load());
    EXPECT_FALSE(executor.onThisThread());
    std::vector<int> last(3, -1);
    const std::vector<int> entries = journal.entries();
    ASSERT_EQ(entries.size(), 300u);
    for (int entry : entries) {
        EXPECT_GT(entry % 1000, last[entry / 1000]) << entry;
        last[entry / 1000] = entry % 1000;
    }
}

TEST(SequencedExecutor, AJobThatThrowsIsLoggedAndTheNextOneRuns) {
    PlatformLogCapture log;
    SequencedExecutor executor(QStringLiteral("thrower"));
    Journal journal;
    executor.post([] { throw std::runtime_error("broken pipe"); });
    executor.post([] { throw 42; });
    executor.post([&] { journal.add(1); });
    ASSERT_TRUE(Drain(executor));
    EXPECT_EQ(journal.entries(), std::vector<int>{1});
    EXPECT_TRUE(log.text().contains(QStringLiteral("[SequencedExecutor.run] EX thrower: broken pipe"))) << log.text().toStdString();
    EXPECT_TRUE(log.text().contains(QStringLiteral("[SequencedExecutor.run] EX thrower: unknown exception")));
}

// Timers fall due on the program's clock, not on real time: a test clock that never moves keeps
// them waiting however long it takes, and each advance lets through exactly those now due.
TEST(SequencedExecutor, TimersRunWhenTheClockReachesThemInDueThenPostedOrder) {
    ManualClock clock;
    SequencedExecutor executor(QStringLiteral("timers"));
    Journal journal;
    executor.postAfter(10min, [&] { journal.add(3); });
    executor.postAfter(5s, [&] { journal.add(1); });
    executor.postAfter(5s, [&] { journal.add(2); });  // same time: after the one posted first
    executor.post([&] { journal.add(-1); });
    executor.postAfter(0ms, [&] { journal.add(0); });  // due at once: behind what is queued

    ASSERT_TRUE(Drain(executor));
    std::this_thread::sleep_for(100ms);  // real time passes; the clock does not
    EXPECT_EQ(journal.entries(), (std::vector<int>{-1, 0}));

    clock.advance(4999ms);
    ASSERT_TRUE(Drain(executor));
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(journal.entries(), (std::vector<int>{-1, 0}));

    clock.advance(1ms);
    const auto deadline = std::chrono::steady_clock::now() + kLimit;
    while (journal.entries().size() < 4 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(journal.entries(), (std::vector<int>{-1, 0, 1, 2}));

    // A timer posted from a job counts from the clock's time then.
    executor.post([&] { executor.postAfter(1min, [&] { journal.add(4); }); });
    ASSERT_TRUE(Drain(executor));
    clock.advance(10min - 5s);  // the ten-minute timer is due; the new one-minute one too
    while (journal.entries().size() < 6 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(journal.entries(), (std::vector<int>{-1, 0, 1, 2, 4, 3}));
}

// A clock that moves with real time, as the system's does, and counts how often it is read.
class CountingRealClock final : public IClock {
public:
    CountingRealClock() { Clock::setClock(this); }
    ~CountingRealClock() override { Clock::setClock(nullptr); }
    TimePoint now() const override {
        ++reads;
        return std::chrono::steady_clock::now();
    }
    QDateTime currentDateTime() const override { return QDateTime::currentDateTime(); }
    void sleepFor(std::chrono::milliseconds duration) override { std::this_thread::sleep_for(duration); }
    bool movesOnlyWithRealTime() const override { return true; }
    mutable std::atomic<int> reads{0};
};

// On a clock that moves only with real time the thread sleeps until the timer is due: it neither
// runs the job early nor reads the clock over and over while it waits.
TEST(SequencedExecutor, OnARealTimeClockATimerIsWaitedForInOnePiece) {
    CountingRealClock clock;
    SequencedExecutor executor(QStringLiteral("real time"));
    ASSERT_TRUE(Drain(executor));
    std::promise<std::chrono::steady_clock::time_point> ran;
    std::future<std::chrono::steady_clock::time_point> ranAt = ran.get_future();
    const int readsBefore = clock.reads.load();
    const auto posted = std::chrono::steady_clock::now();
    executor.postAfter(400ms, [&] { ran.set_value(std::chrono::steady_clock::now()); });
    ASSERT_EQ(ranAt.wait_for(kLimit), std::future_status::ready);
    EXPECT_GE(ranAt.get() - posted, 400ms);
    // The post and each wake-up read it once or twice; a look every few milliseconds would be dozens.
    EXPECT_LE(clock.reads.load() - readsBefore, 8);
}

// A close while the thread sleeps until a timer of the system clock takes that timer from under
// the wait: it is released without running, and the thread's wait reads nothing of it after.
TEST(SequencedExecutor, ACloseDuringAWaitForARealTimeTimerReleasesIt) {
    std::atomic<int> released{0};
    std::atomic<bool> ran{false};
    {
        SequencedExecutor executor(QStringLiteral("closed while waiting"));
        executor.postAfter(1h, [&ran, held = std::make_shared<Held>(released)] { ran = true; });
        ASSERT_TRUE(Drain(executor));
        executor.close();
        EXPECT_EQ(released.load(), 1);
    }
    EXPECT_FALSE(ran.load());
}

// A thread asleep until a timer of the system clock looks again when a test installs its own
// clock: the timer then falls due as that clock moves, not an hour of real time later.
TEST(SequencedExecutor, ReplacingTheClockWakesAThreadWaitingForATimer) {
    SequencedExecutor executor(QStringLiteral("replaced"));
    std::promise<void> ran;
    std::future<void> done = ran.get_future();
    executor.postAfter(1h, [&] { ran.set_value(); });
    ASSERT_TRUE(Drain(executor));
    ManualClock clock;  // starts at the system clock's time
    clock.advance(1h + 1s);
    EXPECT_EQ(done.wait_for(kLimit), std::future_status::ready);
    executor.close();
}

// close() from another thread waits for the job that runs; what was queued or waiting for its
// time is released without running, and nothing posted afterwards runs.
TEST(SequencedExecutor, CloseWaitsForTheRunningJobAndReleasesTheQueuedOnes) {
    SequencedExecutor executor(QStringLiteral("closing"));
    std::atomic<int> released{0};
    std::atomic<int> ran{0};
    std::promise<void> started, finish;
    std::atomic<bool> runningJobDone{false};
    executor.post([&] {
        started.set_value();
        finish.get_future().wait();
        runningJobDone = true;
    });
    ASSERT_EQ(started.get_future().wait_for(kLimit), std::future_status::ready);
    for (int i = 0; i < 5; ++i)
        executor.post([&, held = std::make_shared<Held>(released)] { ++ran; });
    executor.postAfter(0ms, [&, held = std::make_shared<Held>(released)] { ++ran; });
    executor.postAfter(1h, [&, held = std::make_shared<Held>(released)] { ++ran; });

    std::atomic<bool> closed{false};
    std::thread closer([&] {
        executor.close();
        closed = true;
    });
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(closed.load()) << "close() returned while a job was still running";
    finish.set_value();
    closer.join();
    EXPECT_TRUE(runningJobDone.load());
    EXPECT_TRUE(executor.isClosed());
    EXPECT_EQ(released.load(), 7);

    executor.post([&, held = std::make_shared<Held>(released)] { ++ran; });
    executor.postAfter(0ms, [&, held = std::make_shared<Held>(released)] { ++ran; });
    EXPECT_EQ(released.load(), 9);  // released at once, on the poster's thread
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(ran.load(), 0);
}

// Called from a job, close() cannot wait for that job: it returns at once, the job goes on to its
// end, and the jobs behind it never run.
TEST(SequencedExecutor, CloseFromInsideAJobLetsThatJobFinish) {
    SequencedExecutor executor(QStringLiteral("inside"));
    Journal journal;
    std::promise<void> jobEnded;
    executor.post([&] {
        executor.post([&] { journal.add(99); });
        executor.close();
        journal.add(1);  // still running after close()
        jobEnded.set_value();
    });
    ASSERT_EQ(jobEnded.get_future().wait_for(kLimit), std::future_status::ready);
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(journal.entries(), std::vector<int>{1});
    EXPECT_TRUE(executor.isClosed());
}

// An owner whose last reference goes inside one of its own jobs is destroyed on the executor's
// thread: the executor does not wait for itself, the job runs to its end, and nothing aborts.
TEST(SequencedExecutor, AnOwnerEndingInItsOwnJobEndsTheExecutorThere) {
    struct Owner {
        explicit Owner(std::atomic<int>& released) : held(released) {}
        Held held;
        SequencedExecutor jobs{QStringLiteral("owner")};
    };
    std::atomic<int> released{0};
    auto owner = std::make_shared<Owner>(released);
    std::promise<void> handedOver, ended;
    owner->jobs.post([&, last = owner]() mutable {
        handedOver.get_future().wait();
        last.reset();  // ~Owner runs here, on the executor's own thread
        ended.set_value();
    });
    owner->jobs.post([&] { ADD_FAILURE() << "a job behind the owner's end ran"; });
    owner.reset();
    handedOver.set_value();
    ASSERT_EQ(ended.get_future().wait_for(kLimit), std::future_status::ready);
    EXPECT_EQ(released.load(), 1);
}

}  // namespace
