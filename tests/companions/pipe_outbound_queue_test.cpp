#include "companions/pipe_outbound_queue.h"
#include "platform/data_roots.h"
#include "platform/pipe_client.h"
#include "platform/pipe_server.h"
#include "tests/support/manual_clock.h"
#include "tests/support/program_log_capture.h"
#include "tests/support/qt_gtest_printers.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <atomic>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace std::chrono_literals;

namespace {

struct Attempt {
    int connectionId;
    QString line;
    IClock::TimePoint at;
    bool sent;
};

// The pipe as the queue sees it: each connection refuses ("would block") as many sends as the test
// asks, then takes them, and its wait for room always waits out its limit. Those waits move the
// manual clock, so the back-off runs its whole course at once and the same way every run.
class ScriptedPipe {
public:
    explicit ScriptedPipe(ManualClock& clock) : FClock(clock) {}

    void refuse(int connectionId, int times, PipeSendResult answer = {PipeSendStatus::WouldBlock, QStringLiteral("would block")}) {
        std::lock_guard lock(FLock);
        FRefusals[connectionId] = {times, answer};
    }
    // Sends wait while held: a test queues several lines before the sender thread sees any.
    void holdSends(bool held) {
        {
            std::lock_guard lock(FLock);
            FHeld = held;
        }
        FHeldChanged.notify_all();
    }
    PipeSendResult send(int connectionId, const QString& line) {
        std::unique_lock lock(FLock);
        FHeldChanged.wait(lock, [this] { return !FHeld; });
        auto& refusal = FRefusals[connectionId];
        const bool sent = refusal.first <= 0;
        if (!sent)
            --refusal.first;
        FAttempts.push_back({connectionId, line, Clock::now(), sent});
        return sent ? PipeSendResult{} : refusal.second;
    }
    bool waitForRoom(std::chrono::milliseconds limit) {
        {
            std::lock_guard lock(FLock);
            if (!FClockTaken) {
                FClock.advanceWhenSleeping(std::this_thread::get_id());
                FClockTaken = true;
            }
        }
        Clock::sleepFor(limit);
        return false;
    }
    PipeOutboundQueue::RoomWait roomWait() {
        return [this](int, std::chrono::milliseconds limit) { return waitForRoom(limit); };
    }
    std::vector<Attempt> attempts() const {
        std::lock_guard lock(FLock);
        return FAttempts;
    }
    QStringList delivered(int connectionId) const {
        QStringList lines;
        for (const Attempt& a : attempts())
            if (a.sent && a.connectionId == connectionId)
                lines << a.line;
        return lines;
    }

private:
    ManualClock& FClock;
    mutable std::mutex FLock;
    std::condition_variable FHeldChanged;
    bool FHeld = false;
    bool FClockTaken = false;
    std::map<int, std::pair<int, PipeSendResult>> FRefusals;
    std::vector<Attempt> FAttempts;
};

template <class Condition>
bool WaitUntil(Condition done, std::chrono::milliseconds limit = 60s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

TEST(PipeOutboundQueueTest, RetryDelaysFollowTheTableAndThe401stFailureDrops) {
    EXPECT_EQ(PipeOutboundQueue::retryDelay(1), 10ms);
    EXPECT_EQ(PipeOutboundQueue::retryDelay(7), 10ms);
    EXPECT_EQ(PipeOutboundQueue::retryDelay(8), 20ms);
    EXPECT_EQ(PipeOutboundQueue::retryDelay(40), 320ms);
    EXPECT_EQ(PipeOutboundQueue::retryDelay(48), 500ms);
    EXPECT_EQ(PipeOutboundQueue::retryDelay(400), 500ms);

    ProgramLogCapture log;
    ManualClock clock;
    ScriptedPipe pipe(clock);
    pipe.refuse(7, 1000);
    PipeOutboundQueue queue([&](int id, const QString& line) { return pipe.send(id, line); }, pipe.roomWait());
    queue.enqueue(7, QStringLiteral("stuck"));
    ASSERT_TRUE(WaitUntil([&] { return queue.pending() == 0; }));

    const std::vector<Attempt> attempts = pipe.attempts();
    ASSERT_EQ(attempts.size(), 401u);
    for (std::size_t k = 1; k < attempts.size(); ++k)
        ASSERT_EQ(std::chrono::duration_cast<std::chrono::milliseconds>(attempts[k].at - attempts[k - 1].at),
                  PipeOutboundQueue::retryDelay(int(k)))
            << "delay after failure " << k;
    EXPECT_TRUE(log.text().contains(QStringLiteral("[PipeOut] drop after retries (413) conn=7")));
}

TEST(PipeOutboundQueueTest, OtherFailuresDropAtOnce) {
    ProgramLogCapture log;
    ManualClock clock;
    ScriptedPipe pipe(clock);
    pipe.refuse(3, 1, {PipeSendStatus::Failed, QStringLiteral("no such connection")});
    PipeOutboundQueue queue([&](int id, const QString& line) { return pipe.send(id, line); }, pipe.roomWait());
    queue.enqueue(3, QStringLiteral("lost"));
    queue.enqueue(3, QStringLiteral("next"));
    ASSERT_TRUE(WaitUntil([&] { return queue.pending() == 0; }));
    EXPECT_EQ(pipe.attempts().size(), 2u);
    EXPECT_EQ(pipe.delivered(3), QStringList(QStringLiteral("next")));
    EXPECT_TRUE(log.text().contains(QStringLiteral("[PipeOut] SendLine EX conn=3 no such connection")));
}

// A viewer must never read "COMPLETED" before an earlier progress line that was retried; another
// connection goes on receiving meanwhile.
TEST(PipeOutboundQueueTest, OrderHoldsPerConnectionDuringRetries) {
    ManualClock clock;
    ScriptedPipe pipe(clock);
    pipe.refuse(1, 20);
    pipe.holdSends(true);
    PipeOutboundQueue queue([&](int id, const QString& line) { return pipe.send(id, line); }, pipe.roomWait());
    queue.enqueue(1, QStringLiteral("TRANSFERING 40%"));
    queue.enqueue(2, QStringLiteral("B1"));
    queue.enqueue(1, QStringLiteral("COMPLETED"));
    queue.enqueue(2, QStringLiteral("B2"));
    pipe.holdSends(false);
    ASSERT_TRUE(WaitUntil([&] { return queue.pending() == 0; }));

    EXPECT_EQ(pipe.delivered(1), QStringList({"TRANSFERING 40%", "COMPLETED"}));
    EXPECT_EQ(pipe.delivered(2), QStringList({"B1", "B2"}));
    const std::vector<Attempt> attempts = pipe.attempts();
    const auto firstOfOne = std::find_if(attempts.begin(), attempts.end(), [](const Attempt& a) { return a.sent && a.connectionId == 1; });
    const auto lastOfTwo = std::find_if(attempts.rbegin(), attempts.rend(), [](const Attempt& a) { return a.sent && a.connectionId == 2; });
    EXPECT_LT(lastOfTwo->at, firstOfOne->at) << "the other connection was not held up";
    for (const Attempt& a : attempts)
        EXPECT_FALSE(a.connectionId == 1 && a.line == QLatin1String("COMPLETED") && a.at < firstOfOne->at)
            << "a later line was tried while the first waited";
}

// A full pipe holds up its own lines only: while the queue waits for one companion to make room,
// the lines queued for another go out. Here the first companion makes room only once the other
// has had its lines, so a queue that sent nothing while it waited for room would never get there.
TEST(PipeOutboundQueueTest, LinesForAnotherCompanionGoWhileTheQueueWaitsForRoom) {
    ManualClock clock;  // never advanced: the refused line's retry never falls due
    constexpr int kLines = 3;
    std::mutex lock;
    std::condition_variable changed;
    bool waitingForRoom = false;
    int deliveredToTwo = 0;
    int deliveredWhileWaiting = 0;
    PipeOutboundQueue queue(
        [&](int id, const QString&) {
            if (id == 1)
                return PipeSendResult{PipeSendStatus::WouldBlock, QStringLiteral("would block")};
            std::lock_guard guard(lock);
            ++deliveredToTwo;
            deliveredWhileWaiting += waitingForRoom ? 1 : 0;
            changed.notify_all();
            return PipeSendResult{};
        },
        [&](int, std::chrono::milliseconds limit) {
            std::unique_lock guard(lock);
            if (deliveredToTwo == kLines) {
                changed.wait_for(guard, limit, [] { return false; });  // it stays full
                return false;
            }
            waitingForRoom = true;
            changed.notify_all();
            changed.wait_for(guard, 60s, [&] { return deliveredToTwo == kLines; });
            waitingForRoom = false;
            return false;
        });
    queue.enqueue(1, QStringLiteral("stuck"));
    {
        std::unique_lock guard(lock);
        ASSERT_TRUE(changed.wait_for(guard, 60s, [&] { return waitingForRoom; }));
    }
    for (int line = 1; line <= kLines; ++line)
        queue.enqueue(2, QStringLiteral("line %1").arg(line));
    std::unique_lock guard(lock);
    ASSERT_TRUE(changed.wait_for(guard, 60s, [&] { return deliveredToTwo == kLines; })) << deliveredToTwo << " lines went";
    EXPECT_EQ(deliveredWhileWaiting, kLines);
}

// The system's time, counting every sleep any thread takes on the program's clock.
class SleepCountingClock final : public IClock {
public:
    SleepCountingClock() { Clock::setClock(this); }
    ~SleepCountingClock() override { Clock::setClock(nullptr); }
    TimePoint now() const override { return std::chrono::steady_clock::now(); }
    QDateTime currentDateTime() const override { return QDateTime::currentDateTime(); }
    void sleepFor(std::chrono::milliseconds duration) override {
        ++FSleeps;
        std::this_thread::sleep_for(duration);
    }
    int sleeps() const { return FSleeps; }

private:
    std::atomic<int> FSleeps{0};
};

// The sender thread sleeps until a line comes and sends it without a pause between passes: a
// queue that looked for lines on a timer would sleep while idle and before each line.
TEST(PipeOutboundQueueTest, AnIdleQueueSleepsUntilALineIsQueuedAndSendsItAtOnce) {
    SleepCountingClock clock;
    std::atomic<int> sent{0};
    PipeOutboundQueue queue([&](int, const QString&) {
        ++sent;
        return PipeSendResult{};
    });
    for (int line = 1; line <= 3; ++line) {
        const int before = clock.sleeps();
        queue.enqueue(4, QStringLiteral("line %1").arg(line));
        ASSERT_TRUE(WaitUntil([&] { return sent == line && queue.pending() == 0; }));
        // Idle for a while: nothing wakes the thread.
        std::this_thread::sleep_for(200ms);
        EXPECT_EQ(clock.sleeps(), before) << "line " << line;
    }
}

TEST(PipeOutboundQueueTest, WouldBlockIsRecognisedByEitherMark) {
    EXPECT_TRUE(PipeOutboundQueue::isWouldBlockError(QStringLiteral("Error 413")));
    EXPECT_TRUE(PipeOutboundQueue::isWouldBlockError(QStringLiteral("Operation Would Block")));
    EXPECT_FALSE(PipeOutboundQueue::isWouldBlockError(QStringLiteral("connection closed")));
}

}  // namespace

namespace {

// The companion's end of a real pipe that reads nothing until it is told to, then every line.
class StalledReader {
public:
    PipeClient client{{.events = {.dataIn = [this](const QString& text, bool eol) { take(text, eol); }}}};

    ~StalledReader() { read(); }  // a reader thread stuck here would hold the client's end
    void read() {
        {
            std::lock_guard guard(FLock);
            FReading = true;
        }
        FChanged.notify_all();
    }
    bool waitForLines(int count) {
        std::unique_lock guard(FLock);
        return FChanged.wait_for(guard, 60s, [&] { return FLines.size() >= count; });
    }
    QStringList lines() {
        std::lock_guard guard(FLock);
        return FLines;
    }

private:
    void take(const QString& text, bool eol) {
        std::unique_lock guard(FLock);
        FChanged.wait(guard, [&] { return FReading; });  // a companion busy with something else
        FPartial += text;
        if (!eol)
            return;
        FLines.append(std::exchange(FPartial, QString()));
        FChanged.notify_all();
    }

    std::mutex FLock;
    std::condition_variable FChanged;
    bool FReading = false;
    QString FPartial;
    QStringList FLines;
};

}  // namespace

// A companion that stops reading fills its pipe, and the lines queued meanwhile wait for their
// retry. Once it reads again they go, all of them and in their order, without waiting out their
// delays: the program's clock never moves here, so only the pipe's own room lets them out.
TEST(PipeOutboundQueueTest, LinesWaitingOnAFullPipeGoAsSoonAsTheCompanionReads) {
    QTemporaryDir root;
    DataRoots::setDataRoot(root.path());
    ManualClock clock;  // never advanced
    std::atomic<int> connection{0};
    std::atomic<int> refused{0};
    {
        PipeServer server({.pipeName = QStringLiteral("zrqueueroom%1").arg(::getpid()),
                           .events = {.connected = [&](int id) { connection = id; }}});
        ASSERT_TRUE(server.listen());
        StalledReader companion;
        ASSERT_TRUE(companion.client.connect(server.pipeName(), 5s));
        ASSERT_TRUE(WaitUntil([&] { return connection.load() != 0; }));
        PipeOutboundQueue queue(
            [&](int id, const QString& line) {
                PipeSendResult result = server.SendLine(id, line);
                if (result.status == PipeSendStatus::WouldBlock)
                    ++refused;
                return result;
            },
            [&](int id, std::chrono::milliseconds limit) { return server.waitForRoom(id, limit); });
        // Lines smaller than a socket buffer's unit go out whole or not at all.
        constexpr int kLines = 20000;
        const QString filler(150, QLatin1Char('p'));
        for (int i = 0; i < kLines; ++i)
            queue.enqueue(connection, QString::number(i) + QLatin1Char(':') + filler);
        ASSERT_TRUE(WaitUntil([&] { return refused.load() > 0; })) << "the pipe never filled";
        companion.read();
        ASSERT_TRUE(companion.waitForLines(kLines)) << companion.lines().size() << " lines arrived";
        const QStringList lines = companion.lines();
        for (int i = 0; i < kLines; ++i)
            ASSERT_TRUE(lines[i].startsWith(QString::number(i) + QLatin1Char(':'))) << "line " << i << ": " << lines[i].left(20).toStdString();
        EXPECT_TRUE(WaitUntil([&] { return queue.pending() == 0; }));
    }
    DataRoots::setDataRoot(QString());
}

namespace {

// A companion reading every line the moment it comes, over a real pipe.
class ReadingCompanion : public StalledReader {
public:
    ReadingCompanion() { read(); }
};

// Lines numbered "<producer>:<n>:" in the order one producer queued them, whole.
::testing::AssertionResult InOrderAndWhole(const QStringList& lines, const QString& producer, int count, int length) {
    int next = 0;
    for (const QString& line : lines) {
        if (!line.startsWith(producer + QLatin1Char(':')))
            continue;
        if (line.section(QLatin1Char(':'), 1, 1).toInt() != next || line.size() != length)
            return ::testing::AssertionFailure() << "line " << next << " of " << producer.toStdString() << ": "
                                                 << line.left(30).toStdString() << " (" << line.size() << " characters)";
        ++next;
    }
    if (next != count)
        return ::testing::AssertionFailure() << next << " of " << count << " lines of " << producer.toStdString();
    return ::testing::AssertionSuccess();
}

QString NumberedLine(const QString& producer, int n) {
    const QString head = producer + QLatin1Char(':') + QString::number(n).rightJustified(5, QLatin1Char('0')) + QLatin1Char(':');
    return head + QString(200 - head.size(), QLatin1Char('l'));
}

// Two companions on real pipes, each fed by a producer thread of its own, two more producers
// sharing the first: every line arrives whole, once, in the order its producer queued it.
TEST(PipeOutboundQueueTest, LinesFromSeveralProducersArriveWholeAndInOrderAtReadingCompanions) {
    QTemporaryDir root;
    DataRoots::setDataRoot(root.path());
    std::atomic<int> first{0}, second{0};
    {
        PipeServer server({.pipeName = QStringLiteral("zrqueuefast%1").arg(::getpid()), .events = {.connected = [&](int id) {
                               (first.load() == 0 ? first : second) = id;
                           }}});
        ASSERT_TRUE(server.listen());
        ReadingCompanion one, two;
        ASSERT_TRUE(one.client.connect(server.pipeName(), 5s));
        ASSERT_TRUE(WaitUntil([&] { return first.load() != 0; }));
        ASSERT_TRUE(two.client.connect(server.pipeName(), 5s));
        ASSERT_TRUE(WaitUntil([&] { return second.load() != 0; }));
        PipeOutboundQueue queue([&](int id, const QString& line) { return server.SendLine(id, line); },
                                [&](int id, std::chrono::milliseconds limit) { return server.waitForRoom(id, limit); });
        constexpr int kLines = 5000;
        const struct {
            QString name;
            int connection;
        } producers[] = {{QStringLiteral("a"), first}, {QStringLiteral("b"), first}, {QStringLiteral("c"), second}};
        std::vector<std::thread> threads;
        for (const auto& producer : producers)
            threads.emplace_back([&queue, &producer] {
                for (int n = 0; n < kLines; ++n)
                    queue.enqueue(producer.connection, NumberedLine(producer.name, n));
            });
        for (std::thread& thread : threads)
            thread.join();
        ASSERT_TRUE(one.waitForLines(2 * kLines)) << one.lines().size();
        ASSERT_TRUE(two.waitForLines(kLines)) << two.lines().size();
        EXPECT_TRUE(WaitUntil([&] { return queue.pending() == 0; }));
        EXPECT_EQ(one.lines().size(), 2 * kLines);
        EXPECT_EQ(two.lines().size(), kLines);
        EXPECT_TRUE(InOrderAndWhole(one.lines(), QStringLiteral("a"), kLines, 200));
        EXPECT_TRUE(InOrderAndWhole(one.lines(), QStringLiteral("b"), kLines, 200));
        EXPECT_TRUE(InOrderAndWhole(two.lines(), QStringLiteral("c"), kLines, 200));
    }
    DataRoots::setDataRoot(QString());
}

// A companion that goes away with lines still queued for it: they are dropped, and the other
// companion, behind it in the queue, still gets all of its lines in order.
TEST(PipeOutboundQueueTest, ACompanionThatGoesAwayLosesItsLinesAndHoldsUpNoOther) {
    QTemporaryDir root;
    DataRoots::setDataRoot(root.path());
    ProgramLogCapture log;  // the lines dropped are logged
    std::atomic<int> first{0}, second{0};
    {
        PipeServer server({.pipeName = QStringLiteral("zrqueuegone%1").arg(::getpid()), .events = {.connected = [&](int id) {
                               (first.load() == 0 ? first : second) = id;
                           }}});
        ASSERT_TRUE(server.listen());
        // Reads nothing (its events would come only from doEvents): its pipe fills.
        PipeClient leaving({.delivery = PipeDelivery::CallingThread});
        ReadingCompanion staying;
        ASSERT_TRUE(leaving.connect(server.pipeName(), 5s));
        ASSERT_TRUE(WaitUntil([&] { return first.load() != 0; }));
        ASSERT_TRUE(staying.client.connect(server.pipeName(), 5s));
        ASSERT_TRUE(WaitUntil([&] { return second.load() != 0; }));
        std::atomic<int> refused{0};
        PipeOutboundQueue queue(
            [&](int id, const QString& line) {
                PipeSendResult result = server.SendLine(id, line);
                if (result.status == PipeSendStatus::WouldBlock)
                    ++refused;
                return result;
            },
            [&](int id, std::chrono::milliseconds limit) { return server.waitForRoom(id, limit); });
        constexpr int kLines = 5000;
        for (int n = 0; n < kLines; ++n) {
            queue.enqueue(first, NumberedLine(QStringLiteral("x"), n));
            queue.enqueue(second, NumberedLine(QStringLiteral("y"), n));
        }
        ASSERT_TRUE(WaitUntil([&] { return refused.load() > 0; })) << "the leaving companion's pipe never filled";
        leaving.disconnect();
        ASSERT_TRUE(staying.waitForLines(kLines)) << staying.lines().size();
        EXPECT_TRUE(InOrderAndWhole(staying.lines(), QStringLiteral("y"), kLines, 200));
        EXPECT_TRUE(WaitUntil([&] { return queue.pending() == 0; }));
    }
    DataRoots::setDataRoot(QString());
}

}  // namespace
