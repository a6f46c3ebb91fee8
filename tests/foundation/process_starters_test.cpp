#include "foundation/process_starters.h"

#include "foundation/global_vars.h"
#include "foundation/process_functions.h"
#include "platform/process_job.h"
#include "platform/process_list.h"
#include "tests/support/file_helpers.h"
#include "tests/support/line_child_process.h"
#include "tests/support/test_programs.h"
#include "tests/support/manual_clock.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

class ProcessStarters : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        GV_PID = int32_t(::getpid());
        sleeperName = QStringLiteral("zrsleeper%1").arg(::getpid());
        sleeper = folder.filePath(sleeperName);
        ASSERT_TRUE(QFile::copy(QStringLiteral("/usr/bin/sleep"), sleeper));
    }
    void TearDown() override {
        // Only the test's own sleepers, found by their name.
        while (const std::optional<ProcessEntry> left = FindProcess(sleeperName)) {
            ::kill(pid_t(left->processId), SIGKILL);
            WaitUntilEnded(left->processId);
            if (left->zombie)
                break;
        }
    }

    QTemporaryDir folder;
    QString sleeperName;
    QString sleeper;
};

TEST_F(ProcessStarters, ACompanionRunsInTheJobInASessionOfItsOwn) {
    uint32_t id = 0;
    ASSERT_EQ(EseguiProcessoEx(sleeper, id, 0, QStringLiteral("60")), 0u);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(::getsid(pid_t(id)), pid_t(id));
    EXPECT_TRUE(ProcessJob::open(QString::fromLatin1(kCompanionJobName))->runningProcesses().contains(id));
    EXPECT_TRUE(PF_IsChildProcess(id));

    ::kill(pid_t(id), SIGKILL);
    ASSERT_TRUE(WaitUntilEnded(id));
    EXPECT_FALSE(PF_IsChildProcess(id));
    EXPECT_EQ(ProcessSpawner::instance()->waitForExit(id, 10s), std::optional<int>(128 + SIGKILL));
    EXPECT_FALSE(ProcessJob::open(QString::fromLatin1(kCompanionJobName))->runningProcesses().contains(id));
}

TEST_F(ProcessStarters, TheParametersAreSplitByTheWindowsRules) {
    const QString out = folder.filePath(QStringLiteral("arguments"));
    const QString script = folder.filePath(QStringLiteral("write-arguments"));
    ASSERT_TRUE(WriteWholeFile(script, "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done > \"$ZR_OUT\"\n"));
    QFile::setPermissions(script, QFile::permissions(script) | QFileDevice::ExeOwner);
    qputenv("ZR_OUT", out.toLocal8Bit());
    uint32_t id = 0;
    ASSERT_EQ(PF_RunProcess(script, id, 0, QStringLiteral(R"(a "b c" d\"e "" f\\"g h")"), false), 0u);
    ASSERT_TRUE(ProcessSpawner::instance()->waitForExit(id, 10s).has_value());
    EXPECT_EQ(ReadWholeFile(out), QByteArray(R"([a][b c][d"e][][f\g h])"));
    qunsetenv("ZR_OUT");
}

TEST_F(ProcessStarters, AProgramThatCannotRunGivesTheWindowsCode) {
    const QString plainFile = folder.filePath(QStringLiteral("not-executable"));
    ASSERT_TRUE(WriteWholeFile(plainFile, "data"));
    struct Case {
        QString program;
        uint32_t code;
    } cases[] = {{folder.filePath(QStringLiteral("absent")), 2}, {plainFile, 5}};
    for (const Case& c : cases) {
        uint32_t id = 123;
        EXPECT_EQ(EseguiProcessoEx(c.program, id, 0, {}), c.code) << c.program.toStdString();
        EXPECT_EQ(id, 0u);
        EXPECT_EQ(PF_RunAndWait(c.program, 0, -1), int(c.code));
    }
}

TEST_F(ProcessStarters, RunAndWaitReturnsTheExitCode) {
    const QString written = folder.filePath(QStringLiteral("f"));
    struct Case {
        QString commandLine;
        int seconds;
        int code;
    } cases[] = {
        {QStringLiteral("CMD /C exit 7"), -1, 7},
        {QStringLiteral("cmd /c exit 3"), 10, 3},
        {QStringLiteral("CMD /C echo x > ") + written, 10, 0},
        {QStringLiteral("CMD /C kill -9 $$"), -1, 128 + SIGKILL},
        {QStringLiteral(R"("/bin/sh" -c "exit 4")"), -1, 4},
        {QStringLiteral("false"), 5, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PF_RunAndWait(c.commandLine, 0, c.seconds), c.code) << c.commandLine.toStdString();
    EXPECT_EQ(ReadWholeFile(written), QByteArray("x\n"));
}

TEST_F(ProcessStarters, ACommandOutlivingTheTimeOutIsStillActive) {
    ManualClock clock;
    std::atomic<bool> done = false;
    std::thread mover([&] {
        while (!done) {
            std::this_thread::sleep_for(20ms);
            clock.advance(500ms);
        }
    });
    bool eventLoopRan = false;
    QTimer::singleShot(0, [&] { eventLoopRan = true; });
    const auto realStart = std::chrono::steady_clock::now();
    const int code = PF_RunAndWait(QLatin1Char('"') + sleeper + QStringLiteral("\" 60"), 0, 3);
    done = true;
    mover.join();
    EXPECT_EQ(code, kStillActive);
    EXPECT_TRUE(eventLoopRan);
    EXPECT_LT(std::chrono::steady_clock::now() - realStart, 50s);
    EXPECT_TRUE(FindProcess(sleeperName).has_value());
}

// The harness starts a sleeper in a job, then is killed with SIGKILL: the sleeper dies with it.
TEST_F(ProcessStarters, ChildrenOfEitherJobDieWithTheProgramThatStartedThem) {
    for (const QString& job : {QString::fromLatin1(kCompanionJobName), QStringLiteral("zr_instance_probe")}) {
        LineChildProcess harness({TestProgram("zr_instance_probe").toStdString(), "start-in-job", job.toStdString(),
                                  sleeper.toStdString(), "60"},
                                 {});
        std::size_t from = 0;
        const std::string line = harness.waitLine("", from, 20s);
        ASSERT_FALSE(line.empty()) << job.toStdString();
        const uint32_t child = QString::fromStdString(line).trimmed().toUInt();
        ASSERT_NE(child, 0u);
        const std::optional<ProcessEntry> running = ReadProcess(child);
        ASSERT_TRUE(running && !running->zombie);
        // Another program's child is none of ours.
        EXPECT_FALSE(PF_IsChildProcess(child));

        harness.kill();  // SIGKILL
        harness.waitForExit(10s);
        EXPECT_TRUE(WaitUntilEnded(child)) << job.toStdString();
    }
}

}  // namespace
