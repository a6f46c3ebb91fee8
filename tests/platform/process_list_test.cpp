#include "platform/process_list.h"

#include "tests/support/file_helpers.h"
#include "tests/support/spawned_child.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace {

// A /proc tree built by hand, for the cases a live system does not show on demand.
class FakeProcFolder {
public:
    FakeProcFolder() { EXPECT_TRUE(FFolder.isValid()); }
    QString path() const { return FFolder.path(); }

    void add(uint32_t id, const QByteArray& stat, const QByteArray& executable, const QByteArray& commandLine,
             const std::optional<QByteArray>& environment) {
        const QString base = FFolder.filePath(QString::number(id));
        ASSERT_TRUE(QDir().mkpath(base));
        if (!stat.isEmpty()) {
            ASSERT_TRUE(WriteWholeFile(base + QStringLiteral("/stat"), stat));
        }
        if (!executable.isEmpty()) {
            ASSERT_EQ(::symlink(executable.constData(), (base + QStringLiteral("/exe")).toLocal8Bit().constData()), 0);
        }
        ASSERT_TRUE(WriteWholeFile(base + QStringLiteral("/cmdline"), commandLine));
        if (environment) {
            ASSERT_TRUE(WriteWholeFile(base + QStringLiteral("/environ"), *environment));
        }
    }

private:
    QTemporaryDir FFolder;
};

const ProcessEntry* find(const QList<ProcessEntry>& processes, uint32_t id) {
    const auto found = std::find_if(processes.begin(), processes.end(),
                                    [id](const ProcessEntry& process) { return process.processId == id; });
    return found == processes.end() ? nullptr : &*found;
}

TEST(ProcessList, ReadsEveryFactOfAProcessTree) {
    FakeProcFolder proc;
    proc.add(100, "100 (tool) S 1 100 100 0", "/usr/bin/tool (deleted)", QByteArray("tool\0-x\0", 8),
             QByteArray("A=1\0DISPLAY=:3.0\0ZANDREX_DATA_ROOT=/tmp/root\0B=2\0", 49));
    // The executable link is unreadable: the name comes from the command line, and the short name
    // may hold blanks and parentheses.
    proc.add(200, "200 (we ird) x) S 100 1 1 0", {}, QByteArray("/opt/z/Other\0-y\0", 16), QByteArray("HOME=/\0", 7));
    // A kernel thread: no executable, no command line, an empty environment.
    proc.add(300, "300 (kworker/0:1) I 2 0 0 0", {}, {}, QByteArray());
    // Environment unreadable: the session is unknown.
    proc.add(400, "400 (zombie) Z 100 0 0 0", {}, {}, std::nullopt);
    // Ended during the walk: the folder is still there, its files are gone.
    proc.add(500, {}, {}, {}, std::nullopt);
    ASSERT_TRUE(QDir().mkpath(proc.path() + QStringLiteral("/self")));
    ASSERT_TRUE(QDir().mkpath(proc.path() + QStringLiteral("/sys")));

    const QList<ProcessEntry> processes = ListProcesses(proc.path());
    ASSERT_EQ(processes.size(), 4);
    EXPECT_EQ(processes[0].processId, 100u);
    EXPECT_EQ(processes[3].processId, 400u);

    const ProcessEntry& tool = processes[0];
    EXPECT_EQ(tool.parentId, 1u);
    EXPECT_EQ(tool.fullPath, QStringLiteral("/usr/bin/tool"));
    EXPECT_EQ(tool.name, QStringLiteral("tool"));
    EXPECT_EQ(tool.sessionId, std::optional<uint32_t>(4));
    EXPECT_EQ(tool.dataRoot, QStringLiteral("/tmp/root"));
    EXPECT_FALSE(tool.zombie);

    const ProcessEntry& other = processes[1];
    EXPECT_EQ(other.parentId, 100u);
    EXPECT_TRUE(other.fullPath.isEmpty());
    EXPECT_EQ(other.name, QStringLiteral("Other"));
    EXPECT_EQ(other.sessionId, std::optional<uint32_t>(0));
    EXPECT_TRUE(other.dataRoot.isEmpty());

    EXPECT_EQ(processes[2].name, QStringLiteral("kworker/0:1"));
    EXPECT_EQ(processes[2].sessionId, std::optional<uint32_t>(0));

    const ProcessEntry& zombie = processes[3];
    EXPECT_TRUE(zombie.zombie);
    EXPECT_EQ(zombie.name, QStringLiteral("zombie"));
    EXPECT_FALSE(zombie.sessionId.has_value());
    EXPECT_TRUE(zombie.dataRoot.isEmpty());

    EXPECT_FALSE(ReadProcess(500, proc.path()).has_value());
    EXPECT_FALSE(ReadProcess(600, proc.path()).has_value());
    EXPECT_TRUE(ListProcesses(proc.path() + QStringLiteral("/missing")).isEmpty());
}

TEST(ProcessList, MatchesTheFileNameOrTheWholeNameWithoutRegardToCase) {
    ProcessEntry entry;
    entry.fullPath = QStringLiteral("/opt/zandrex/ZandrexRemoteSystem");
    entry.name = QStringLiteral("ZandrexRemoteSystem");
    const struct {
        const char* name;
        bool matches;
    } cases[] = {
        {"ZandrexRemoteSystem", true},
        {"zandrexremotesystem", true},
        {"ZandrexRemoteSystem.exe", true},
        {"ZANDREXREMOTESYSTEM.EXE", true},
        {"/opt/zandrex/ZandrexRemoteSystem", true},
        {"/OPT/zandrex/zandrexremotesystem", true},
        {"/opt/zandrex/ZandrexRemoteSystem.exe", true},
        {"ZandrexRemote", false},
        {"ZandrexRemoteSystem.ex", false},
        {".exe", false},
        {"", false},
        {"/other/ZandrexRemoteSystem", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(entry.matchesName(QString::fromLatin1(c.name)), c.matches) << c.name;
    ProcessEntry windowsNamed;
    windowsNamed.name = QStringLiteral("Probe.exe");
    EXPECT_TRUE(windowsNamed.matchesName(QStringLiteral("probe.EXE")));
    EXPECT_FALSE(windowsNamed.matchesName(QStringLiteral("probe")));
}

TEST(ProcessList, FindsOwnChildrenWithTheirSessions) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // A name no other test runs, removed once started: the list shows the path without the
    // kernel's " (deleted)" mark.
    const QString program = folder.filePath(QStringLiteral("list_probe_%1").arg(QCoreApplication::applicationPid()));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/usr/bin/sleep"), program));
    const auto start = [&](const std::optional<QByteArray>& display) {
        auto child = std::make_unique<SpawnedChild>(program, QStringList{QStringLiteral("60")}, display);
        EXPECT_TRUE(child->started());
        return child;
    };
    auto withDisplay = start(QByteArray(":41"));
    auto withoutDisplay = start(std::nullopt);
    ASSERT_TRUE(QFile::remove(program));

    const QList<ProcessEntry> processes = ListProcesses();
    const ProcessEntry* first = find(processes, withDisplay->id());
    const ProcessEntry* second = find(processes, withoutDisplay->id());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->parentId, uint32_t(::getpid()));
    EXPECT_EQ(first->fullPath, program);
    EXPECT_EQ(first->name, QFileInfo(program).fileName());
    EXPECT_TRUE(first->matchesName(QFileInfo(program).fileName().toUpper() + QStringLiteral(".exe")));
    EXPECT_EQ(first->sessionId, std::optional<uint32_t>(42));
    EXPECT_EQ(second->sessionId, std::optional<uint32_t>(0));
    EXPECT_FALSE(first->zombie);
    EXPECT_NE(find(processes, uint32_t(::getpid())), nullptr);

    const uint32_t endedId = first->processId;
    withDisplay.reset();  // killed and collected
    withoutDisplay.reset();
    EXPECT_FALSE(ReadProcess(endedId).has_value());
}

// The wait ends when the process does, long before its limit, in every way a process can end;
// one that goes on running holds the waiter until the limit, then no longer.
TEST(ProcessList, WaitingForAProcessEndsWithItOrAtTheLimit) {
    using namespace std::chrono_literals;
    constexpr auto kLongLimit = 120s;
    const auto sleeper = [] {
        auto child = std::make_unique<SpawnedChild>(QStringLiteral("/usr/bin/sleep"), QStringList{QStringLiteral("600")}, std::nullopt);
        EXPECT_TRUE(child->started());
        return child;
    };
    const auto timed = [](uint32_t id, std::chrono::milliseconds limit) {
        const auto began = std::chrono::steady_clock::now();
        const bool ended = WaitForProcessEnd(id, limit);
        return std::pair{ended, std::chrono::steady_clock::now() - began};
    };

    auto running = sleeper();
    const auto [endedAtLimit, heldFor] = timed(running->id(), 300ms);
    EXPECT_FALSE(endedAtLimit);
    EXPECT_GE(heldFor, 300ms);

    // Killed while the waiter waits: left a zombie, as a parent that has not collected it yet.
    auto killedLater = sleeper();
    std::thread killer([&] {
        std::this_thread::sleep_for(200ms);  // lets the waiter start waiting first
        killedLater->killAndLeaveUncollected();
    });
    const auto [endedWhileWaiting, waited] = timed(killedLater->id(), kLongLimit);
    killer.join();
    EXPECT_TRUE(endedWhileWaiting);
    EXPECT_LT(waited, kLongLimit / 2);

    auto zombie = sleeper();
    zombie->killAndLeaveUncollected();
    EXPECT_TRUE(timed(zombie->id(), kLongLimit).first);

    auto collected = sleeper();
    const uint32_t goneId = collected->id();
    collected.reset();
    EXPECT_TRUE(timed(goneId, kLongLimit).first);
}

}  // namespace
