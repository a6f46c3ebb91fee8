// Work left for the main thread by short-lived threads: it runs there, in the order each thread
// posted it, a throwing work does not stop the rest, and work still waiting when the mailbox goes
// never runs.

#include "server/main_thread_mailbox.h"
#include "tests/support/poll_until.h"
#include "tests/support/program_log_capture.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

bool PumpUntil(const std::function<bool()>& done) {
    return PollUntil(done, [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); }, 15s);
}

TEST(MainThreadMailboxTest, WorkFromManyThreadsRunsOnTheMainThreadInEachThreadsOrder) {
    ProgramLogCapture log;
    MainThreadMailbox mailbox;
    constexpr int kThreads = 8;
    constexpr int kEach = 50;
    std::vector<std::vector<int>> seen(kThreads);  // main thread only
    int offThread = 0;
    {
        std::vector<std::jthread> posters;
        for (int t = 0; t < kThreads; ++t)
            posters.emplace_back([&, t] {
                for (int i = 0; i < kEach; ++i)
                    mailbox.Post([&, t, i] {
                        if (QThread::currentThread() != QCoreApplication::instance()->thread())
                            ++offThread;
                        seen[t].push_back(i);
                        if (i == 7)
                            throw std::runtime_error("work that fails");
                    });
            });
    }
    ASSERT_TRUE(PumpUntil([&] {
        for (const std::vector<int>& one : seen)
            if (int(one.size()) < kEach)
                return false;
        return true;
    }));
    EXPECT_EQ(offThread, 0);
    for (const std::vector<int>& one : seen)
        for (int i = 0; i < kEach; ++i)
            EXPECT_EQ(one[i], i);
    EXPECT_TRUE(log.text().contains(QStringLiteral("[MainThreadMailbox.Drain] EX work that fails")));
}

TEST(MainThreadMailboxTest, WorkStillWaitingWhenTheMailboxGoesNeverRuns) {
    auto ran = std::make_shared<std::atomic<int>>(0);
    {
        MainThreadMailbox mailbox;
        std::jthread poster([&] {
            for (int i = 0; i < 10; ++i)
                mailbox.Post([ran] { ++*ran; });
        });
    }
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(ran->load(), 0);
}

}  // namespace
