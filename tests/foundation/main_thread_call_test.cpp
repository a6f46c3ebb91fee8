// Calls a worker makes on the main thread: they run there, in order, and a program that ends while
// one waits still ends.

#include "foundation/main_thread_call.h"
#include "tests/support/finished_child_process.h"
#include "tests/support/sanitizer_slowdown.h"
#include "tests/support/test_programs.h"

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace std::chrono_literals;

namespace {

TEST(MainThreadCall, AWorkersCallRunsOnTheMainThreadAndTheWorkerWaitsForIt) {
    std::atomic<bool> ranOnMain{false};
    std::atomic<bool> returned{false};
    std::thread worker([&] {
        RunOnMainThreadAndWait([&] { ranOnMain = QThread::currentThread() == QCoreApplication::instance()->thread(); });
        returned = true;
    });
    const auto deadline = std::chrono::steady_clock::now() + SanitizerScaled(10s);
    while (!returned && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    worker.join();
    EXPECT_TRUE(ranOnMain);
}

// Before, the task waited for ever and the program's end, which waits for the process's tasks,
// never came.
TEST(MainThreadCall, AProgramThatEndsWhileATaskWaitsForTheMainThreadStillEnds) {
    ChildRunOptions options;
    options.timeout = SanitizerScaled(30s);
    const FinishedChild probe = RunChildToEnd(TestProgram("zr_main_thread_end_probe"), {}, options);
    EXPECT_FALSE(probe.timedOut) << "the program did not end";
    EXPECT_EQ(probe.exitCode, 0) << probe.errors;
    EXPECT_EQ(probe.output, "ended\n");
}

}  // namespace
