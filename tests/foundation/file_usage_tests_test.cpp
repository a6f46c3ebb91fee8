#include "foundation/file_usage_tests.h"
#include "foundation/wire_path.h"
#include "tests/support/file_helpers.h"
#include "tests/support/file_lock_holder_process.h"

#include "platform/clock.h"

#include <QTemporaryDir>
#include <chrono>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Records every wait instead of sleeping.
class CountingClock final : public IClock {
public:
    CountingClock() { Clock::setClock(this); }
    ~CountingClock() override { Clock::setClock(nullptr); }
    TimePoint now() const override { return TimePoint(FSlept); }
    QDateTime currentDateTime() const override { return QDateTime::currentDateTime(); }
    void sleepFor(std::chrono::milliseconds duration) override {
        FWaits.push_back(duration);
        FSlept += duration;
    }
    const std::vector<std::chrono::milliseconds>& waits() const { return FWaits; }

private:
    std::vector<std::chrono::milliseconds> FWaits;
    std::chrono::milliseconds FSlept{0};
};

TEST(FileUsageTests, AMissingFileIsInUseButNotLocked) {
    EXPECT_TRUE(IsFileInUse(QStringLiteral("/no/such/file")));
    EXPECT_FALSE(IsFileLocked(QStringLiteral("/no/such/file")));
    EXPECT_EQ(GetFileSizeByName(QStringLiteral("/no/such/file")), -1);
}

TEST(FileUsageTests, SeeWhatAnotherProcessHolds) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.txt"));
    WriteWholeFile(path, "data");
    EXPECT_FALSE(IsFileInUse(path));
    EXPECT_FALSE(IsFileLocked(path));
    const struct {
        const char* access;
        const char* share;
        bool inUse;
        bool locked;
    } cases[] = {
        {"r", "r", false, true},     // a reader denying writes: others may read, nobody may take it whole
        {"r", "rw", false, true},
        {"rw", "rw", true, true},    // a writer: reading while denying writes is refused
        {"rw", "-", true, true},
    };
    for (const auto& c : cases) {
        FileLockHolderProcess holder(path, QLatin1String(c.access), QLatin1String(c.share));
        ASSERT_TRUE(holder.holds());
        EXPECT_EQ(IsFileInUse(path), c.inUse) << c.access << "/" << c.share;
        EXPECT_EQ(IsFileLocked(LocalPathToWire(path)), c.locked) << c.access << "/" << c.share;
    }
    EXPECT_FALSE(IsFileLocked(path));
}

TEST(FileUsageTests, InUseMeansNoExclusiveOpenAndUnreadableMeansNoSharedRead) {
    EXPECT_FALSE(GF_IsFileInUse(QString(), true));
    EXPECT_TRUE(GF_IsFileInUse(QStringLiteral("/no/such/file"), false));
    EXPECT_TRUE(GF_CanReadFile(QStringLiteral("/no/such/file")));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lib.so"));
    WriteWholeFile(path, QByteArray(100000, 'x'));
    EXPECT_FALSE(GF_IsFileInUse(path, false));
    EXPECT_FALSE(GF_CanReadFile(path));
    const struct {
        const char* access;
        const char* share;
        bool cannotRead;
    } cases[] = {
        {"r", "r", false},    // others may read along
        {"rw", "rw", false},
        {"r", "-", true},     // nobody else may even read
        {"rw", "-", true},
    };
    for (const auto& c : cases) {
        FileLockHolderProcess holder(path, QLatin1String(c.access), QLatin1String(c.share));
        ASSERT_TRUE(holder.holds());
        EXPECT_TRUE(GF_IsFileInUse(path, false)) << c.access << "/" << c.share;
        EXPECT_EQ(GF_CanReadFile(LocalPathToWire(path)), c.cannotRead) << c.access << "/" << c.share;
        EXPECT_EQ(GF_IsFileInUse(path, true), c.cannotRead) << c.access << "/" << c.share;
    }
}

TEST(FileUsageTests, WaitWhileLockedCountsOneSecondWaitsOnTheReplaceableClock) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("held.bin"));
    WriteWholeFile(path, "data");
    CountingClock clock;
    GF_WaitWhileFileLocked(dir.filePath(QStringLiteral("missing")), 5);
    GF_WaitWhileFileLocked(path, 5);
    EXPECT_TRUE(clock.waits().empty()) << "a missing or free file is not waited for";
    {
        FileLockHolderProcess holder(path, QStringLiteral("rw"), QStringLiteral("-"));
        ASSERT_TRUE(holder.holds());
        GF_WaitWhileFileLocked(path, 3);
    }
    EXPECT_EQ(clock.waits(), std::vector<std::chrono::milliseconds>(3, std::chrono::seconds(1)));
}

TEST(FileUsageTests, SizeOfAFileBeyondFourGigabytes) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sparse.bin"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const qint64 size = (qint64(1) << 32) + 12345;
    ASSERT_TRUE(file.resize(size));  // sparse: no real disk space
    file.close();
    EXPECT_EQ(GetFileSizeByName(path), size);
    EXPECT_EQ(GetFileSizeByName(LocalPathToWire(path)), size);
    EXPECT_EQ(GetFileSizeByName(dir.path()), 0);
}

}  // namespace
