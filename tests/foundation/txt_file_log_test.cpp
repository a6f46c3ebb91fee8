#include "foundation/global_vars.h"
#include "foundation/program_log.h"
#include "foundation/program_version.h"
#include "foundation/txt_file_log.h"
#include "foundation/zrtc_txt_file_log.h"
#include "tests/support/file_helpers.h"
#include "tests/support/line_child_process.h"
#include "tests/support/manual_clock.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

using namespace std::chrono_literals;

namespace {

const QByteArray kBom("\xEF\xBB\xBF");

class TxtFileLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        GV_DebugMode = false;
        GV_PID = 5120;
        GV_SessionID = 1;
        GV_ProcessUserName = QStringLiteral("operator");
        GV_SessionUserName = QStringLiteral("operator");
        CT_ProgramVersionInfo version;
        version.Major = 4;
        version.Minor = 6;
        version.Release = 2;
        version.Build = 1;
        GV_ProgramVersion = version;
    }
    void TearDown() override {
        GV_MainLog = nullptr;
        GV_ErrorLog = nullptr;
    }
    QString Base(const char* name) const { return folder.filePath(QLatin1String(name)); }

    QTemporaryDir folder;
    ManualClock clock{QDateTime(QDate(2026, 3, 15), QTime(14, 3, 27, 512))};
};

}  // namespace

TEST_F(TxtFileLogTest, ProgramLogLineFormatAndDatedName) {
    TTxtFileLog log(Base("Zandrex_remote"), QStringLiteral(".log"), true);
    log._prefix = QStringLiteral("PROGRAM");
    GV_MainLog = &log;
    GF_WriteLog(QStringLiteral("[GF_InitializeGlobalVariables]: Started by user"), true);
    ASSERT_TRUE(log.Drain(2s));
    EXPECT_EQ(ReadWholeFile(Base("Zandrex_remote_20260315.log")),
              kBom + "<PROGRAM> [5120|1|operator|operator]4.6.2.1 - 14:03.27.512 - "
                     "[GF_InitializeGlobalVariables]: Started by user\r\n");
}

TEST_F(TxtFileLogTest, WritesOnlyWhenForcedOrInDebugMode) {
    TTxtFileLog log(Base("gated"), QStringLiteral(".log"), false);
    GV_MainLog = &log;
    GF_WriteLog(QStringLiteral("not written"), false);
    GF_WriteLog(QStringLiteral("forced"), true);
    GV_DebugMode = true;
    GF_WriteLog(QStringLiteral("debug"), false);
    ASSERT_TRUE(log.Drain(2s));
    const QByteArray text = ReadWholeFile(Base("gated.log"));
    EXPECT_FALSE(text.contains("not written"));
    EXPECT_TRUE(text.contains("forced"));
    EXPECT_TRUE(text.contains("debug"));
}

TEST_F(TxtFileLogTest, WriteLogBeforeTheLogExistsDoesNothing) {
    GV_MainLog = nullptr;
    GF_WriteLog(QStringLiteral("nowhere"), true);
    GF_DrainLogs(10ms);
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
}

TEST_F(TxtFileLogTest, ErrorLineAlwaysWrittenWithLiteralMilliseconds) {
    TTxtFileLog log(Base("LastErrorInfo"), QStringLiteral(".log"), false);
    log.LogError(42, QStringLiteral("Access violation"));
    clock.advance(1000ms);
    log.LogError(7, QStringLiteral("second"));
    ASSERT_TRUE(log.Drain(2s));
    EXPECT_EQ(ReadWholeFile(Base("LastErrorInfo.log")),
              kBom + "42|Access violation|2026-03-15 14:03:27.000\r\n7|second|2026-03-15 14:03:28.000\r\n");
}

TEST_F(TxtFileLogTest, ExistingFileGetsNoSecondByteOrderMark) {
    ASSERT_TRUE(WriteWholeFile(Base("existing.log"), kBom + "old line\r\n"));
    TTxtFileLog log(Base("existing"), QStringLiteral(".log"), false);
    log.Log(QStringLiteral("new"), true);
    ASSERT_TRUE(log.Drain(2s));
    const QByteArray text = ReadWholeFile(Base("existing.log"));
    EXPECT_TRUE(text.startsWith(kBom + "old line\r\n<"));
    EXPECT_EQ(text.count(kBom), 1);
}

TEST_F(TxtFileLogTest, UnicodeTextIsWrittenAsUtf8) {
    TTxtFileLog log(Base("unicode"), QStringLiteral(".log"), false);
    log.Log(QString::fromUtf8("Zo\u00eb \u65e5\u672c \U0001F600"), true);
    ASSERT_TRUE(log.Drain(2s));
    EXPECT_TRUE(ReadWholeFile(Base("unicode.log")).endsWith(QString::fromUtf8(" - Zo\u00eb \u65e5\u672c \U0001F600\r\n").toUtf8()));
}

TEST_F(TxtFileLogTest, PackLogNumbersItsLinesFromOne) {
    ZRTC::TTxtFileLog log(Base("ZRTCFEx.txt"), QStringLiteral(".log"), true);
    log.Log(QStringLiteral("first"));
    log.Log(QStringLiteral("second"));
    ASSERT_TRUE(log.Drain(2s));
    EXPECT_EQ(ReadWholeFile(Base("ZRTCFEx.txt_20260315.log")),
              kBom + "[1] 15/03/2026 14:03.27.512 - first\r\n[2] 15/03/2026 14:03.27.512 - second\r\n");
}

namespace {

// Answers each read of the wall clock with the next of its times (the last one repeats), so a
// test decides which time the queuing caller sees and which the writing thread sees.
class ScriptedClock final : public IClock {
public:
    explicit ScriptedClock(QList<QDateTime> times) : FTimes(std::move(times)) { Clock::setClock(this); }
    ~ScriptedClock() override { Clock::setClock(nullptr); }
    TimePoint now() const override { return std::chrono::steady_clock::now(); }
    QDateTime currentDateTime() const override {
        std::lock_guard lock(FLock);
        return FTimes.size() > 1 ? FTimes.takeFirst() : FTimes.first();
    }
    void sleepFor(std::chrono::milliseconds duration) override { std::this_thread::sleep_for(duration); }

private:
    mutable std::mutex FLock;
    mutable QList<QDateTime> FTimes;
};

}  // namespace

TEST_F(TxtFileLogTest, ALineQueuedBeforeMidnightLandsInTheFileOfTheDayItIsWritten) {
    ScriptedClock midnight({QDateTime(QDate(2026, 3, 15), QTime(23, 59, 59, 990)),
                            QDateTime(QDate(2026, 3, 16), QTime(0, 0, 0, 5))});
    TTxtFileLog log(Base("Zandrex_remote"), QStringLiteral(".log"), true);
    log._prefix = QStringLiteral("PROGRAM");
    log.Log(QStringLiteral("[Test] last line of the day"), true);
    ASSERT_TRUE(log.Drain(2s));
    EXPECT_FALSE(QFile::exists(Base("Zandrex_remote_20260315.log")));
    EXPECT_EQ(ReadWholeFile(Base("Zandrex_remote_20260316.log")),
              kBom + "<PROGRAM> [5120|1|operator|operator]4.6.2.1 - 23:59.59.990 - [Test] last line of the day\r\n");
}

TEST_F(TxtFileLogTest, ALogFreedRightAfterItsLastLinesKeepsThemAll) {
    // A transfer's log is freed as soon as the transfer ends, with its last lines still queued.
    constexpr int kLines = 2000;
    {
        ZRTC::TTxtFileLog log(Base("TFileInfo"), QStringLiteral(".log"), false);
        for (int i = 1; i <= kLines; ++i)
            log.Log(QStringLiteral("line %1").arg(i));
    }
    const QByteArray text = ReadWholeFile(Base("TFileInfo.log"));
    EXPECT_EQ(text.count("\r\n"), kLines);
    EXPECT_TRUE(text.endsWith("] 15/03/2026 14:03.27.512 - line 2000\r\n"));
}

TEST(LogFilePath, DatedAndUndatedNames) {
    const QDate day(2026, 1, 2);
    EXPECT_EQ(LogFilePath({QString(), QStringLiteral(".log"), QStringLiteral("/l/Zandrex_remote"), true}, day),
              QStringLiteral("/l/Zandrex_remote_20260102.log"));
    EXPECT_EQ(LogFilePath({QString(), QStringLiteral(".log"), QStringLiteral("/l/LastErrorInfo"), false}, day),
              QStringLiteral("/l/LastErrorInfo.log"));
}

// --- Two processes -------------------------------------------------------------------------
// The test program starts copies of itself; in a copy, ZR_LOG_CHILD says what to do.

namespace {

constexpr int kLinesPerWriter = 1500;

// This test program again, running only LogChild.Run in `mode`.
std::unique_ptr<LineChildProcess> StartChild(const QString& mode, const QString& base) {
    return std::make_unique<LineChildProcess>(
        std::vector<std::string>{QCoreApplication::applicationFilePath().toStdString(), "--gtest_filter=LogChild.Run"},
        std::map<std::string, std::string>{{"ZR_LOG_CHILD", mode.toStdString()}, {"ZR_LOG_BASE", base.toStdString()}});
}

}  // namespace

TEST(LogChild, Run) {
    const QString mode = qEnvironmentVariable("ZR_LOG_CHILD");
    if (mode.isEmpty())
        GTEST_SKIP() << "only runs as a child of the two-process tests";
    auto* log = new TTxtFileLog(qEnvironmentVariable("ZR_LOG_BASE"), QStringLiteral(".log"), false);
    GV_MainLog = log;
    if (mode == QLatin1String("writer")) {
        for (int i = 0; i < kLinesPerWriter; ++i)
            GF_WriteLog(QStringLiteral("pid %1 line %2").arg(QCoreApplication::applicationPid()).arg(i), true);
        GF_DrainLogs(10s);
    } else if (mode == QLatin1String("exit")) {
        GF_WriteLog(QStringLiteral("[Crash] the last line before exit"), true);
        GF_DrainLogs();
        std::_Exit(3);  // no destructors, as a crash handler's exit
    }
}

TEST(TwoProcesses, AppendingToOneFileLosesNoLine) {
    QTemporaryDir folder;
    const QString base = folder.filePath(QStringLiteral("shared"));
    const auto first = StartChild(QStringLiteral("writer"), base);
    const auto second = StartChild(QStringLiteral("writer"), base);
    ASSERT_EQ(first->waitForExit(60s), std::optional<int>(0));
    ASSERT_EQ(second->waitForExit(60s), std::optional<int>(0));
    const QByteArray text = ReadWholeFile(base + QStringLiteral(".log"));
    ASSERT_TRUE(text.startsWith(kBom));
    EXPECT_EQ(text.count(kBom), 1);
    const QList<QByteArray> lines = text.mid(3).split('\n');
    int complete = 0;
    for (const QByteArray& line : lines)
        if (line.endsWith('\r') && line.contains(" line "))
            ++complete;
    EXPECT_EQ(complete, 2 * kLinesPerWriter);
}

TEST(TwoProcesses, TheLastLineBeforeAnExitIsOnDisk) {
    QTemporaryDir folder;
    const QString base = folder.filePath(QStringLiteral("exit"));
    const auto child = StartChild(QStringLiteral("exit"), base);
    EXPECT_EQ(child->waitForExit(30s), std::optional<int>(3));
    EXPECT_TRUE(ReadWholeFile(base + QStringLiteral(".log")).contains("[Crash] the last line before exit\r\n"));
}
