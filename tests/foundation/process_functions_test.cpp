#include "foundation/process_functions.h"

#include "foundation/global_vars.h"
#include "platform/process_list.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <chrono>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

// A child started without QProcess (which would reap it itself), with DISPLAY set as asked;
// killed and collected when the test ends, even when it fails.
class SpawnedSleeper {
public:
    SpawnedSleeper(const QString& program, const QByteArray& display) {
        std::vector<QByteArray> environment;
        for (char** entry = environ; *entry != nullptr; ++entry) {
            if (!QByteArray(*entry).startsWith("DISPLAY="))
                environment.emplace_back(*entry);
        }
        environment.push_back("DISPLAY=" + display);
        std::vector<char*> environmentPointers;
        for (QByteArray& entry : environment)
            environmentPointers.push_back(entry.data());
        environmentPointers.push_back(nullptr);
        QByteArray path = program.toLocal8Bit();
        char seconds[] = "60";
        char* arguments[] = {path.data(), seconds, nullptr};
        EXPECT_EQ(::posix_spawn(&FId, path.constData(), nullptr, nullptr, arguments, environmentPointers.data()), 0);
    }
    ~SpawnedSleeper() {
        if (FId > 0) {
            ::kill(FId, SIGKILL);
            ::waitpid(FId, nullptr, 0);
        }
    }
    uint32_t id() const { return uint32_t(FId); }
    void killAndLeaveUncollected() { ::kill(FId, SIGKILL); }
    void forget() { FId = 0; }

private:
    pid_t FId = 0;
};

bool waitUntilZombie(uint32_t id) {
    for (int step = 0; step < 500; ++step) {
        const std::optional<ProcessEntry> process = ReadProcess(id);
        if (process && process->zombie)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

class ProcessFunctionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        name = QStringLiteral("pf_probe_%1").arg(QCoreApplication::applicationPid());
        program = folder.filePath(name);
        ASSERT_TRUE(QFile::copy(QStringLiteral("/usr/bin/sleep"), program));
        GV_PID = int32_t(::getpid());
    }

    QTemporaryDir folder;
    QString name;
    QString program;
};

TEST_F(ProcessFunctionsTest, FindsAProcessByNameAndSession) {
    EXPECT_EQ(PF_GetOwnProcessId(), uint32_t(::getpid()));
    EXPECT_EQ(PF_GetProcessIdByName(name), 0u);
    const SpawnedSleeper sleeper(program, ":57");
    EXPECT_EQ(PF_GetProcessIdByName(name), sleeper.id());
    EXPECT_EQ(PF_GetProcessIdByName(name.toUpper() + QStringLiteral(".exe")), sleeper.id());
    EXPECT_EQ(PF_GetProcessIdByName(program), sleeper.id());
    EXPECT_TRUE(PF_processExists(name, 58));
    EXPECT_FALSE(PF_processExists(name, 57));
    EXPECT_FALSE(PF_processExists(name, 0));
    EXPECT_EQ(PF_GetProcessImagePath(sleeper.id()), program);
    EXPECT_EQ(PF_GetProcessImagePath(PF_GetOwnProcessId()), QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget());
}

TEST_F(ProcessFunctionsTest, AnUnreadableProcessRaisesTheSystemError) {
    uint32_t ended = 0;
    {
        const SpawnedSleeper sleeper(program, ":0");
        ended = sleeper.id();
    }
    try {
        PF_GetProcessImagePath(ended);
        FAIL() << "no error for an ended process";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code().value(), 2);
        EXPECT_FALSE(std::string(error.what()).empty());
    }
}

TEST_F(ProcessFunctionsTest, OnlyARunningChildOfOursIsAChild) {
    SpawnedSleeper sleeper(program, ":0");
    EXPECT_TRUE(PF_IsChildProcess(sleeper.id()));
    EXPECT_TRUE(PF_IsChildAppRunningInSameSession(sleeper.id()));
    // The own process is another program's child; pid 1 is nobody's.
    EXPECT_FALSE(PF_IsChildProcess(PF_GetOwnProcessId()));
    EXPECT_FALSE(PF_IsChildProcess(1));
    EXPECT_FALSE(PF_IsChildProcess(0));

    // Ended but not collected: it is no longer running, and the test collects it.
    sleeper.killAndLeaveUncollected();
    ASSERT_TRUE(waitUntilZombie(sleeper.id()));
    EXPECT_FALSE(PF_IsChildProcess(sleeper.id()));
    EXPECT_FALSE(ReadProcess(sleeper.id()).has_value());
    EXPECT_EQ(::waitpid(pid_t(sleeper.id()), nullptr, WNOHANG), -1);
    sleeper.forget();
}

}  // namespace
