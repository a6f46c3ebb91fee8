// The viewer's input queue: events leave in the order posted, on its own worker, a send that
// waits holds back only the queue, a full queue refuses more, and a failed send is logged without
// the event it carried.

#include "ui/viewer/viewer_input_queue.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// A send that records what it was handed, and can be held at its next call until released.
class RecordingSend {
public:
    bool operator()(const QByteArray& Pack) {
        std::unique_lock lock(FLock);
        FSenders.push_back(std::this_thread::get_id());
        if (FHold) {
            FEntered.set_value();
            FReleased.wait(lock, [this] { return !FHold; });
        }
        FSent.push_back(Pack);
        return Pack != "refused";
    }
    std::future<void> HoldNext() {
        std::lock_guard lock(FLock);
        FHold = true;
        FEntered = {};
        return FEntered.get_future();
    }
    void Release() {
        {
            std::lock_guard lock(FLock);
            FHold = false;
        }
        FReleased.notify_all();
    }
    std::vector<QByteArray> Sent() {
        std::lock_guard lock(FLock);
        return FSent;
    }
    std::vector<std::thread::id> Senders() {
        std::lock_guard lock(FLock);
        return FSenders;
    }

private:
    std::mutex FLock;  // guards everything below
    std::condition_variable FReleased;
    bool FHold = false;
    std::promise<void> FEntered;
    std::vector<QByteArray> FSent;
    std::vector<std::thread::id> FSenders;
};

struct ViewerInputQueueTest : ::testing::Test {
    RecordingSend Send;
    std::mutex LogLock;
    QStringList Logged;  // guarded by LogLock
    TViewerInputQueue Queue{[this](const QByteArray& Pack) { return Send(Pack); },
                            [this](const QString& Line) {
                                std::lock_guard lock(LogLock);
                                Logged << Line;
                            }};
    QStringList Log() {
        std::lock_guard lock(LogLock);
        return Logged;
    }
};

TEST_F(ViewerInputQueueTest, EventsLeaveInOrderOffThePostingThread) {
    std::vector<QByteArray> posted;
    for (int i = 0; i < 200; ++i) {
        posted.push_back(QByteArray("|Mouse|Move|") + QByteArray::number(i));
        ASSERT_TRUE(Queue.Post(posted.back()));
    }
    ASSERT_TRUE(Queue.Flush(20s));
    EXPECT_EQ(Send.Sent(), posted);
    for (const std::thread::id sender : Send.Senders())
        EXPECT_NE(sender, std::this_thread::get_id());
}

TEST_F(ViewerInputQueueTest, AWaitingSendHoldsBackOnlyTheQueueAndAFullQueueRefusesMore) {
    std::future<void> entered = Send.HoldNext();
    ASSERT_TRUE(Queue.Post("first"));
    ASSERT_EQ(entered.wait_for(20s), std::future_status::ready);
    // The worker is in its send: every post returns at once, until the queue is full.
    int refused = 0;
    for (std::size_t i = 0; i < TViewerInputQueue::kPendingLimit + 5; ++i)
        refused += Queue.Post(QByteArray::number(int(i))) ? 0 : 1;
    EXPECT_EQ(refused, 5);
    EXPECT_FALSE(Queue.Flush(0ms));
    EXPECT_EQ(Log().size(), 1) << "one line for a run of refusals";
    Send.Release();
    ASSERT_TRUE(Queue.Flush(20s));
    EXPECT_EQ(Send.Sent().size(), TViewerInputQueue::kPendingLimit + 1);
    // Room again: a post is taken.
    EXPECT_TRUE(Queue.Post("after"));
    ASSERT_TRUE(Queue.Flush(20s));
    EXPECT_EQ(Send.Sent().back(), QByteArray("after"));
}

TEST_F(ViewerInputQueueTest, AFailedSendIsLoggedOncePerRunWithoutItsEvent) {
    for (const char* pack : {"refused", "refused", "ok", "refused"})
        ASSERT_TRUE(Queue.Post(pack));
    ASSERT_TRUE(Queue.Flush(20s));
    EXPECT_EQ(Send.Sent().size(), 4u);
    const QStringList log = Log();
    ASSERT_EQ(log.size(), 2);
    for (const QString& line : log)
        EXPECT_FALSE(line.contains(QLatin1String("refused"))) << line.toStdString();
}

}  // namespace

namespace {

// The queue's end: it waits for the send under way, which is never cut short; what it hands on
// is a prefix of what was posted, in order (the events still waiting once it closes are dropped);
// and a send after its end would touch a queue already gone, which the sanitizers report.
TEST(ViewerInputQueueEnd, TheSendUnderWayFinishesAndWhatLeftIsAPrefixInOrder) {
    RecordingSend send;
    auto queue = std::make_unique<TViewerInputQueue>([&send](const QByteArray& Pack) { return send(Pack); },
                                                     [](const QString&) {});
    std::future<void> entered = send.HoldNext();
    const std::vector<QByteArray> posted{"under way", "waiting 1", "waiting 2"};
    for (const QByteArray& pack : posted)
        ASSERT_TRUE(queue->Post(pack));
    ASSERT_EQ(entered.wait_for(20s), std::future_status::ready);
    std::thread release([&send] { send.Release(); });
    queue.reset();
    release.join();
    const std::vector<QByteArray> sent = send.Sent();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front(), QByteArray("under way"));
    EXPECT_TRUE(std::equal(sent.begin(), sent.end(), posted.begin()));
}

}  // namespace
