#include "foundation/app_exit.h"

#include "foundation/global_vars.h"
#include "foundation/program_log.h"
#include "foundation/txt_file_log.h"
#include "tests/support/file_helpers.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>

namespace {

constexpr int kLines = 3000;

// The child of the death test: a worker queues many lines, then ends the process while the log's
// own thread still has most of them to write, and the main thread waits forever in a join.
void QueueLinesAndExitFromAWorker(const QString& folder) {
    GV_MainLog = new TTxtFileLog(folder + QStringLiteral("/exit"), QStringLiteral(".log"), false);
    std::thread worker([] {
        for (int i = 0; i < kLines; ++i)
            GF_WriteLog(QStringLiteral("[AppExitTest] line %1").arg(i), true);
        AppExit(3);
    });
    worker.join();
}

}  // namespace

TEST(AppExitDeathTest, WorkerEndsTheProcessWithItsCodeAndEveryLineOnDisk) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    EXPECT_EXIT(QueueLinesAndExitFromAWorker(folder.path()), ::testing::ExitedWithCode(3), "");
    const QStringList lines = QString::fromUtf8(ReadWholeFile(folder.filePath(QStringLiteral("exit.log")))).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), kLines);
    EXPECT_TRUE(lines.last().trimmed().endsWith(QStringLiteral("[AppExitTest] line %1").arg(kLines - 1)));
}
