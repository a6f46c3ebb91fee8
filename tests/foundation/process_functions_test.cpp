#include "foundation/process_functions.h"

#include "foundation/global_vars.h"
#include "platform/process_list.h"
#include "tests/support/file_helpers.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/test_programs.h"
#include "tests/support/spawned_child.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <chrono>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {

// The long-running test program: sleep, under a name of the test's own.
class SpawnedSleeper : public SpawnedChild {
public:
    SpawnedSleeper(const QString& program, const QByteArray& display)
        : SpawnedChild(program, {QStringLiteral("60")}, display) {}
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

    // Ended but not collected: it is no longer running, and collecting it stays with its owner
    // (here the test), whose exit status is still there to read.
    sleeper.killAndLeaveUncollected();
    ASSERT_TRUE(waitUntilZombie(sleeper.id()));
    EXPECT_FALSE(PF_IsChildProcess(sleeper.id()));
    int status = 0;
    EXPECT_EQ(::waitpid(pid_t(sleeper.id()), &status, WNOHANG), pid_t(sleeper.id()));
    EXPECT_TRUE(WIFSIGNALED(status));
    sleeper.forget();
}

}  // namespace

namespace {

// Copies of the probe programs under names unique to the test, in a folder every user may enter
// (so that the kill test can run one of them as another user).
class ProbeCopies : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                                            QFileDevice::ReadOther | QFileDevice::ExeOther |
                                                            QFileDevice::ReadGroup | QFileDevice::ExeGroup));
        base = QStringLiteral("zrprobe%1").arg(::getpid());
        GV_PID = int32_t(::getpid());
        // The copies find our shared library where the programs do: beside them in ../bin.
        const QString libraries = folder.filePath(QStringLiteral("bin"));
        ASSERT_TRUE(QDir().mkpath(libraries));
        QFile::setPermissions(libraries, QFile::permissions(folder.path()));
        const QString monitors = QStringLiteral("/libzr_platform_monitors.so");
        ASSERT_TRUE(QFile::copy(qEnvironmentVariable("ZR_BUILD_BIN") + monitors, libraries + monitors));
    }
    // A copy of `program` named `name` in a sub-folder of its own (two copies may share a name).
    QString copy(const QString& program, const QString& name) {
        const QString subFolder = folder.filePath(QString::number(++copies));
        EXPECT_TRUE(QDir().mkpath(subFolder));
        QFile::setPermissions(subFolder, QFile::permissions(folder.path()));
        const QString path = subFolder + QLatin1Char('/') + name;
        EXPECT_TRUE(QFile::copy(program, path));
        return path;
    }
    QString probe(const QString& name) { return copy(TestProgram("zr_instance_probe"), name); }

    // Runs a probe in the given mode and returns what it printed.
    static QString ask(const QString& program, const QStringList& arguments, const QByteArray& display = {}) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DISPLAY"));
        if (!display.isEmpty())
            environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        if (!process.waitForFinished(20000))
            process.kill();
        process.waitForFinished();
        return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
    }

    QTemporaryDir folder;
    QString base;
    int copies = 0;
};

// Waits until the probes run their program with its arguments and environment in place: the
// executable link changes early in an exec, the arguments and environment only later. A busy
// machine can take seconds to start them.
bool RunningTheirProgram(std::initializer_list<const SpawnedChild*> children, const QString& name) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < until) {
        bool all = true;
        for (const SpawnedChild* child : children) {
            const std::optional<ProcessEntry> process = ReadProcess(child->id());
            all = all && process && process->name == name &&
                  !ReadWholeFile(QStringLiteral("/proc/%1/cmdline").arg(child->id())).isEmpty();
        }
        if (all)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Whether the process has taken the given user as all its user ids (a probe started with "--as"
// switches only once it runs, and until then it is root's process).
bool RunsAs(const SpawnedChild& child, const QString& uid) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    const QByteArray wanted = QStringLiteral("Uid:\t%1\t%1\t%1\t%1").arg(uid).toLatin1();
    while (std::chrono::steady_clock::now() < until) {
        if (ReadWholeFile(QStringLiteral("/proc/%1/status").arg(child.id())).contains(wanted))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST_F(ProbeCopies, FindsTheCopiesOfTheProgramWithTheirSessions) {
    const QString wait = QStringLiteral("wait");
    // A same-named program with another original file name, started first (its id is lower).
    const SpawnedChild impostor(copy(TestProgram("zr_other_probe"), base), {wait}, QByteArray(":62"));
    const SpawnedChild first(probe(base), {wait}, QByteArray(":61"));
    const SpawnedChild second(probe(base), {wait}, QByteArray(":62.0"));
    ASSERT_TRUE(RunningTheirProgram({&impostor, &first, &second}, base));
    EXPECT_EQ(PF_GetSessionIdOfProcess(first.id()), 62u);
    EXPECT_EQ(PF_GetSessionIdOfProcess(second.id()), 63u);
    EXPECT_EQ(PF_GetSessionIdOfProcess(0), kUnknownSessionId);

    QStringList ids, sessions;
    ASSERT_TRUE(PF_CheckAltreIstanzeExeByOriginalFileName(PF_GetOwnProcessId(), ids, sessions));
    ASSERT_EQ(ids.size(), sessions.size());
    EXPECT_FALSE(ids.contains(QString::number(impostor.id())));
    const qsizetype firstAt = ids.indexOf(QString::number(first.id()));
    const qsizetype secondAt = ids.indexOf(QString::number(second.id()));
    ASSERT_GE(firstAt, 0);
    ASSERT_GE(secondAt, 0);
    EXPECT_EQ(sessions[firstAt], QStringLiteral("62"));
    EXPECT_EQ(sessions[secondAt], QStringLiteral("63"));

    // The skipped id is left out.
    QStringList withoutFirst, theirSessions;
    PF_CheckAltreIstanzeExeByOriginalFileName(first.id(), withoutFirst, theirSessions);
    EXPECT_FALSE(withoutFirst.contains(QString::number(first.id())));
    EXPECT_TRUE(withoutFirst.contains(QString::number(second.id())));

    // A copy of another installation (its own data root) is no instance of this one.
    std::optional<SpawnedChild> foreign;
    {
        const ScopedEnvironment elsewhere("ZANDREX_DATA_ROOT", folder.filePath(QStringLiteral("elsewhere")).toStdString());
        foreign.emplace(probe(base), QStringList{wait}, QByteArray(":62"));
    }
    ASSERT_TRUE(RunningTheirProgram({&*foreign}, base));
    QStringList withoutForeign, foreignSessions;
    PF_CheckAltreIstanzeExeByOriginalFileName(PF_GetOwnProcessId(), withoutForeign, foreignSessions);
    EXPECT_FALSE(withoutForeign.contains(QString::number(foreign->id())));
    EXPECT_TRUE(withoutForeign.contains(QString::number(second.id())));
    foreign.reset();

    // Asked from a copy of the program: only the other copy in the asker's own session counts.
    const QString asker = TestProgram("zr_instance_probe");
    EXPECT_EQ(ask(asker, {QStringLiteral("instance"), base}, ":62"), QString::number(second.id()));
    EXPECT_EQ(ask(asker, {QStringLiteral("instance"), base + QStringLiteral(".EXE")}, ":61"), QString::number(first.id()));
    EXPECT_EQ(ask(asker, {QStringLiteral("instance"), base}, ":9"), QStringLiteral("-1"));
    EXPECT_EQ(ask(asker, {QStringLiteral("instance"), base}), QStringLiteral("-1"));
    // A program with another original file name finds only the copy carrying its own.
    EXPECT_EQ(ask(TestProgram("zr_other_probe"), {QStringLiteral("instance"), base}, ":62"), QString::number(impostor.id()));
}

TEST_F(ProbeCopies, KillByNameEndsTheNameAndItsLeftoverCopy) {
    const QStringList wait{QStringLiteral("wait")};
    const QString leftoverName = base + QStringLiteral("_bk");
    SpawnedChild current(probe(base), wait, std::nullopt);
    SpawnedChild leftover(probe(leftoverName), wait, std::nullopt);
    SpawnedChild skipped(probe(base), wait, std::nullopt);
    // Without a version block: spared while only version 4 and later is asked.
    SpawnedChild unversioned(copy(QStringLiteral("/usr/bin/sleep"), base), {QStringLiteral("60")}, std::nullopt);
    // The same name in another installation (its own data root): never this one's to end.
    std::optional<SpawnedChild> foreign;
    {
        const ScopedEnvironment elsewhere("ZANDREX_DATA_ROOT", folder.filePath(QStringLiteral("elsewhere")).toStdString());
        foreign.emplace(probe(base), wait, std::nullopt);
    }
    ASSERT_TRUE(RunningTheirProgram({&current, &skipped, &unversioned, &*foreign}, base));
    ASSERT_TRUE(RunningTheirProgram({&leftover}, leftoverName));

    EXPECT_TRUE(PF_KillProcessesByName(skipped.id(), base + QStringLiteral(".exe"), true));
    EXPECT_EQ(current.collectSignal(), SIGKILL);
    EXPECT_EQ(leftover.collectSignal(), SIGKILL);
    EXPECT_TRUE(skipped.running());
    EXPECT_TRUE(unversioned.running());

    EXPECT_TRUE(PF_KillProcessesByName(0, base, false));
    EXPECT_EQ(skipped.collectSignal(), SIGKILL);
    EXPECT_EQ(unversioned.collectSignal(), SIGKILL);
    EXPECT_FALSE(PF_KillProcessesByName(0, base, false));
    EXPECT_TRUE(foreign->running());
}

TEST_F(ProbeCopies, KillByNameGoesOnPastAProcessItCannotRead) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root: a process of another user is the one this user cannot read";
    const QString nobody = QStringLiteral("65534");
    // Root's copy comes first in the walk; the asker, running as nobody, cannot read it.
    SpawnedChild unreadable(probe(base), {QStringLiteral("wait")}, std::nullopt);
    SpawnedChild readable(probe(base), {QStringLiteral("--as"), nobody, QStringLiteral("wait")}, std::nullopt);
    ASSERT_TRUE(RunningTheirProgram({&unreadable, &readable}, base));
    ASSERT_TRUE(RunsAs(readable, nobody));
    ASSERT_LT(unreadable.id(), readable.id()) << "process ids wrapped around; the order of the walk is not the one tested";

    EXPECT_EQ(ask(TestProgram("zr_instance_probe"), {QStringLiteral("--as"), nobody, QStringLiteral("kill"), QStringLiteral("0"), base,
                                                     QStringLiteral("0")}),
              QStringLiteral("1"));
    EXPECT_EQ(readable.collectSignal(), SIGKILL);
    EXPECT_TRUE(unreadable.running());
}

}  // namespace
