#include "platform/interprocess_path_lock.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <future>
#include <gtest/gtest.h>
#include <memory>

using namespace std::chrono_literals;
using Mode = InterprocessPathLock::Mode;

TEST(InterprocessPathLockTest, ExclusiveExcludesEveryOtherHolder) {
    QTemporaryDir folder;
    const QString path = folder.filePath("shared.ini");
    InterprocessPathLock first(path, Mode::Exclusive, 100ms, true);
    ASSERT_TRUE(first.isLocked()) << first.errorText().toStdString();
    EXPECT_TRUE(QFile::exists(path));

    InterprocessPathLock second(path, Mode::Exclusive, 20ms);
    EXPECT_FALSE(second.isLocked());
    EXPECT_EQ(second.errorText(), "timed out");
    InterprocessPathLock reader(path, Mode::Shared, 20ms);
    EXPECT_FALSE(reader.isLocked());
}

TEST(InterprocessPathLockTest, ReadersShareAndAreReleasedOnDestruction) {
    QTemporaryDir folder;
    const QString path = folder.filePath("shared.ini");
    {
        InterprocessPathLock a(path, Mode::Shared, 100ms, true);
        InterprocessPathLock b(path, Mode::Shared, 100ms);
        EXPECT_TRUE(a.isLocked());
        EXPECT_TRUE(b.isLocked());
        InterprocessPathLock writer(path, Mode::Exclusive, 20ms);
        EXPECT_FALSE(writer.isLocked());
    }
    InterprocessPathLock writer(path, Mode::Exclusive, 100ms);
    EXPECT_TRUE(writer.isLocked());
}

TEST(InterprocessPathLockTest, FoldersAndMissingPaths) {
    QTemporaryDir folder;
    InterprocessPathLock onFolder(folder.path(), Mode::Exclusive, 100ms);
    EXPECT_TRUE(onFolder.isLocked());
    InterprocessPathLock again(folder.path(), Mode::Exclusive, 20ms);
    EXPECT_FALSE(again.isLocked());

    const QString missing = folder.filePath("missing");
    InterprocessPathLock noCreate(missing, Mode::Exclusive, 20ms);
    EXPECT_FALSE(noCreate.isLocked());
    EXPECT_FALSE(noCreate.errorText().isEmpty());
    EXPECT_FALSE(QFile::exists(missing));
    InterprocessPathLock inMissingFolder(folder.filePath("no/such/file"), Mode::Exclusive, 20ms, true);
    EXPECT_FALSE(inMissingFolder.isLocked());
}

namespace {

// Holds the lock on a path in another process (util-linux flock) until its input closes or it is
// killed; "READY" on its output says it holds it.
class OtherProcessHolder {
public:
    explicit OtherProcessHolder(const QString& path) {
        FProcess.start(QStringLiteral("flock"), {QStringLiteral("-x"), path, QStringLiteral("sh"), QStringLiteral("-c"),
                                                 QStringLiteral("echo READY; cat >/dev/null")});
        FReady = FProcess.waitForReadyRead(10000) && FProcess.readAll().startsWith("READY");
    }
    ~OtherProcessHolder() {
        FProcess.kill();
        FProcess.waitForFinished(10000);
    }
    bool ready() const { return FReady; }
    void kill() {
        FProcess.kill();
        FProcess.waitForFinished(10000);
    }

private:
    QProcess FProcess;
    bool FReady = false;
};

struct WaiterOutcome {
    bool locked = false;
    QString error;
};

// A waiter that takes the lock on its own thread, with a limit far beyond any test's run.
std::future<WaiterOutcome> waitForLock(const QString& path, Mode mode) {
    return std::async(std::launch::async, [path, mode] {
        const InterprocessPathLock waiter(path, mode, 10min);
        return WaiterOutcome{waiter.isLocked(), waiter.errorText()};
    });
}

}  // namespace

// The waiter is woken by the release itself: with a limit of minutes, it gets the lock as the
// holder lets go, whether the holder closes its lock, or its process ends without any clean-up.
TEST(InterprocessPathLockTest, AWaiterGetsTheLockWhenTheHolderLetsGo) {
    QTemporaryDir folder;
    const QString file = folder.filePath("shared.ini");
    const QString subfolder = folder.filePath("sub");
    ASSERT_TRUE(QDir().mkpath(subfolder));
    for (const QString& path : {file, subfolder}) {
        for (const Mode waiterMode : {Mode::Exclusive, Mode::Shared}) {
            SCOPED_TRACE(path.toStdString());
            auto holder = std::make_unique<InterprocessPathLock>(path, Mode::Exclusive, 100ms, true);
            ASSERT_TRUE(holder->isLocked());
            std::future<WaiterOutcome> waiter = waitForLock(path, waiterMode);
            // Lets the waiter reach its wait; the outcome is the same if it has not.
            EXPECT_EQ(waiter.wait_for(100ms), std::future_status::timeout);
            holder.reset();
            const WaiterOutcome outcome = waiter.get();
            EXPECT_TRUE(outcome.locked) << outcome.error.toStdString();
        }
    }

    OtherProcessHolder other(file);
    ASSERT_TRUE(other.ready());
    std::future<WaiterOutcome> waiter = waitForLock(file, Mode::Exclusive);
    EXPECT_EQ(waiter.wait_for(100ms), std::future_status::timeout);
    other.kill();
    const WaiterOutcome outcome = waiter.get();
    EXPECT_TRUE(outcome.locked) << outcome.error.toStdString();
}

TEST(InterprocessPathLockTest, AHolderInAnotherProcessThatNeverLetsGoTimesTheWaiterOut) {
    QTemporaryDir folder;
    const QString file = folder.filePath("shared.ini");
    OtherProcessHolder other(file);
    ASSERT_TRUE(other.ready());
    // Closes of other opens of the file wake the waiter without releasing anything.
    std::future<WaiterOutcome> waiter = std::async(std::launch::async, [file] {
        const InterprocessPathLock lock(file, Mode::Shared, 300ms);
        return WaiterOutcome{lock.isLocked(), lock.errorText()};
    });
    for (int i = 0; i < 5; ++i) {
        QFile reader(file);
        ASSERT_TRUE(reader.open(QIODevice::ReadOnly));
    }
    const WaiterOutcome outcome = waiter.get();
    EXPECT_FALSE(outcome.locked);
    EXPECT_EQ(outcome.error, "timed out");
}
