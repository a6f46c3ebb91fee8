// What escapes an event handler: recorded in both logs before the process ends (service) or
// starts again with -REBOOT; a restarted copy that fails at once is not restarted again. Each
// case runs the program stand-in (zr_fault_probe) as a process of its own, offscreen.

#include "platform/process_list.h"
#include "tests/support/file_helpers.h"
#include "tests/support/test_programs.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <csignal>
#include <thread>

namespace {

class FaultProbe : public ::testing::Test {
protected:
    void TearDown() override {
        // Copies a failing case left running.
        for (uint32_t copy : startedCopies())
            if (copy != FFirst)
                ::kill(pid_t(copy), SIGKILL);
    }

    // Runs the probe to its end; its exit code (-1 when it did not end by itself).
    int run(const QStringList& arguments, const QString& action, const QString& copyAction = QStringLiteral("wait"),
            bool errorLog = true) {
        QProcess probe;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ZR_PROBE_LOGS"), FLogs.path());
        environment.insert(QStringLiteral("ZR_PROBE_ACTION"), action);
        environment.insert(QStringLiteral("ZR_PROBE_COPY_ACTION"), copyAction);
        environment.insert(QStringLiteral("ZR_PROBE_NO_ERROR_LOG"), errorLog ? QStringLiteral("0") : QStringLiteral("1"));
        probe.setProcessEnvironment(environment);
        probe.start(TestProgram("zr_fault_probe"), arguments);
        if (!probe.waitForStarted(30000))
            return -1;
        FFirst = uint32_t(probe.processId());
        if (!probe.waitForFinished(60000)) {
            probe.kill();
            probe.waitForFinished();
            return -1;
        }
        return probe.exitStatus() == QProcess::NormalExit ? probe.exitCode() : -1;
    }

    QString programLog() const { return QString::fromUtf8(ReadWholeFile(FLogs.filePath(QStringLiteral("program.log")))); }
    QString errorLog() const { return QString::fromUtf8(ReadWholeFile(FLogs.filePath(QStringLiteral("errors.log")))); }

    // The process ids of every "probe started" line, in order.
    QList<uint32_t> startedCopies() const {
        QList<uint32_t> ids;
        QRegularExpressionMatchIterator it = QRegularExpression(QStringLiteral("probe started (\\d+)")).globalMatch(programLog());
        while (it.hasNext())
            ids << it.next().captured(1).toUInt();
        return ids;
    }

    // Waits until the log holds the text, or ten seconds passed.
    bool waitForLog(const QString& text) const {
        for (int step = 0; step < 500; ++step) {
            if (programLog().contains(text))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    QTemporaryDir FLogs;
    uint32_t FFirst = 0;
};

TEST_F(FaultProbe, AsServiceTheButtonsFaultIsRecordedAndTheProcessEnds) {
    EXPECT_EQ(run({QStringLiteral("-SERVICE")}, QStringLiteral("button")), 0);
    EXPECT_TRUE(programLog().contains(QStringLiteral("(#E) QPushButton BT_connetti connection broke"))) << programLog().toStdString();
    EXPECT_TRUE(errorLog().contains(QStringLiteral("|QPushButton BT_connetti connection broke|"))) << errorLog().toStdString();
    EXPECT_EQ(startedCopies().size(), 1);
}

TEST_F(FaultProbe, WithoutSenderOrErrorLogTheLineIsStillWritten) {
    EXPECT_EQ(run({QStringLiteral("-SERVICE")}, QStringLiteral("nosender"), QStringLiteral("wait"), false), 0);
    EXPECT_TRUE(programLog().contains(QStringLiteral("(#E) NIL NoName Object nothing to blame"))) << programLog().toStdString();
    EXPECT_TRUE(errorLog().isEmpty());
}

TEST_F(FaultProbe, AnUnnamedControlIsNoNameObject) {
    EXPECT_EQ(run({QStringLiteral("-SERVICE")}, QStringLiteral("unnamed")), 0);
    EXPECT_TRUE(programLog().contains(QStringLiteral("(#E) QPushButton NoName Object connection broke"))) << programLog().toStdString();
}

// The user's instance restarts with -REBOOT; the copy fails at once and is not restarted again.
TEST_F(FaultProbe, AUserInstanceRestartsOnceAndACopyFailingAtOnceEnds) {
    EXPECT_EQ(run({QStringLiteral("-DEBUGMODE")}, QStringLiteral("button"), QStringLiteral("button")), 0);
    ASSERT_TRUE(waitForLog(QStringLiteral("not restarted again"))) << programLog().toStdString();
    const QList<uint32_t> copies = startedCopies();
    ASSERT_EQ(copies.size(), 2) << programLog().toStdString();
    EXPECT_TRUE(WaitUntilEnded(copies.at(1)));
    EXPECT_TRUE(programLog().contains(QStringLiteral("probe started %1 -REBOOT -DEBUGMODE").arg(copies.at(1))));
    EXPECT_EQ(programLog().count(QStringLiteral("(#E) QPushButton BT_connetti connection broke")), 2);
    EXPECT_EQ(startedCopies().size(), 2) << "the failing copy was restarted";
}

// A restarted copy that ran longer than the guard is restarted as any other instance.
TEST_F(FaultProbe, ARestartedCopyOlderThanAMinuteRestartsAgain) {
    EXPECT_EQ(run({QStringLiteral("-REBOOT")}, QStringLiteral("aged-button")), 0);
    for (int step = 0; step < 500 && startedCopies().size() < 2; ++step)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(startedCopies().size(), 2) << programLog().toStdString();
    EXPECT_FALSE(programLog().contains(QStringLiteral("not restarted again")));
}

// The restart's last line is on disk when the process has ended, and the copy outlives it.
TEST_F(FaultProbe, RestartProgramEndsWithZeroAndTheCopyOutlivesIt) {
    EXPECT_EQ(run({QStringLiteral("-DEBUGMODE"), QStringLiteral("-MULTIUSER")}, QStringLiteral("restart")), 0);
    EXPECT_TRUE(programLog().contains(QStringLiteral("[GF_RestartProgram]  "))) << programLog().toStdString();
    ASSERT_TRUE(waitForLog(QStringLiteral("-REBOOT -MULTIUSER -DEBUGMODE")));
    const QList<uint32_t> copies = startedCopies();
    ASSERT_EQ(copies.size(), 2);
    const std::optional<ProcessEntry> copy = ReadProcess(copies.at(1));
    ASSERT_TRUE(copy);
    EXPECT_FALSE(copy->zombie);
}

}  // namespace
