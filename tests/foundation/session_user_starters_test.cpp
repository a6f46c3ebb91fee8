#include "foundation/session_user_starters.h"

#include "foundation/global_vars.h"
#include "foundation/process_user.h"
#include "platform/process_list.h"
#include "platform/user_account.h"
#include "tests/support/file_helpers.h"
#include "tests/support/line_child_process.h"
#include "tests/support/test_programs.h"
#include "tests/support/program_log_capture.h"
#include "tests/support/test_accounts.h"
#include "tests/support/xvfb_display.h"

#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// A folder every user may use, with the probe program: a script that reports who it runs as,
// with what environment and in which folder, then sleeps as the same process.
class StartedForAUser : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        ::chmod(folder.path().toLocal8Bit().constData(), 0777);
        probe = folder.filePath(QStringLiteral("report-probe"));
        ASSERT_TRUE(WriteWholeFile(probe, "#!/bin/sh\n"
                                          "{ echo \"pid=$$\"; echo \"uid=$(id -u)\"; echo \"display=$DISPLAY\"; echo \"home=$HOME\";\n"
                                          "  echo \"cwd=$(pwd)\"; env | sed 's/^/env:/';\n"
                                          "  if xdpyinfo >/dev/null 2>&1; then echo xopen=1; else echo xopen=0; fi; } > \"$1.tmp\"\n"
                                          "mv \"$1.tmp\" \"$1\"\n"
                                          "exec sleep 60\n"));
        ASSERT_TRUE(QFile::setPermissions(probe, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                                     QFileDevice::ReadOther | QFileDevice::ExeOther | QFileDevice::ReadGroup |
                                                     QFileDevice::ExeGroup));
        report = folder.filePath(QStringLiteral("report"));
        accounts = FindTestAccounts(whyNot);
    }
    void TearDown() override {
        // The probe says which process it is: that one ends here even when its id was not known.
        const QStringList lines = QString::fromLocal8Bit(ReadWholeFile(report)).split(QLatin1Char('\n'));
        for (const QString& line : lines) {
            if (line.startsWith(QStringLiteral("pid=")))
                started.push_back(line.mid(4).toUInt());
        }
        for (uint32_t id : started) {
            const std::optional<ProcessEntry> left = ReadProcess(id);
            if (left && left->fullPath == QStringLiteral("/usr/bin/sleep"))
                ::kill(pid_t(id), SIGKILL);
        }
    }

    // The report's lines once the probe wrote it.
    QStringList waitForReport() const {
        for (int step = 0; step < 1500 && !QFile::exists(report); ++step)
            std::this_thread::sleep_for(10ms);
        return QString::fromLocal8Bit(ReadWholeFile(report)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QTemporaryDir folder;
    QString probe;
    QString report;
    QString whyNot;
    std::optional<TestAccounts> accounts;
    std::vector<uint32_t> started;
};

TEST_F(StartedForAUser, RunInteractiveStartsTheProgramAsTheSessionOwner) {
    if (!accounts)
        GTEST_SKIP() << whyNot.toStdString();
    const UserAccount owner = *FindUserAccount(accounts->plain.name);
    const XvfbDisplay display(640, 480, owner.name);
    ASSERT_TRUE(display.started());

    LineChildProcess harness({TestProgram("zr_instance_probe").toStdString(), "run-interactive", probe.toStdString(),
                              ('"' + report + '"').toStdString()},
                             // Without logind, root takes the session's user from the test
                             // override only, never from the owner of the display's socket.
                             {{"DISPLAY", display.name().toStdString()}, {"ZR_TEST_OWN_VARIABLE", "1"},
                              {"ZANDREX_SESSION_USER", owner.name.toStdString()}});
    std::size_t from = 0;
    const uint32_t child = QString::fromStdString(harness.waitLine("", from, 20s)).trimmed().toUInt();
    ASSERT_NE(child, 0u);
    started.push_back(child);

    const QStringList lines = waitForReport();
    EXPECT_TRUE(lines.contains(QStringLiteral("uid=%1").arg(owner.userId))) << lines.join(' ').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("display=") + display.name()));
    EXPECT_TRUE(lines.contains(QStringLiteral("home=") + owner.home));
    EXPECT_TRUE(lines.contains(QStringLiteral("cwd=") + folder.path()));
    EXPECT_FALSE(lines.filter(QStringLiteral("ZR_TEST_OWN_VARIABLE")).size() || lines.filter(QStringLiteral("env:ZR_BUILD_BIN")).size());
    // The identifier text of the owner: five sub-authorities, the last one the owner's user id.
    const QString sid = PU_GetProcessUserSid(child);
    EXPECT_TRUE(sid.startsWith(QStringLiteral("[S-1-5-21-")) && sid.endsWith(QStringLiteral("-%1]").arg(owner.userId)) &&
                sid.count(QLatin1Char('-')) == 7)
        << sid.toStdString();

    // It dies with the program that started it.
    harness.kill();
    harness.waitForExit(10s);
    EXPECT_TRUE(WaitUntilEnded(child));
}

TEST_F(StartedForAUser, RunInteractiveNeedsRoot) {
    if (::geteuid() == 0) {
        // Asked from a process of an ordinary user.
        LineChildProcess harness({TestProgram("zr_instance_probe").toStdString(), "--as", "65534", "run-interactive",
                                  probe.toStdString(), report.toStdString()},
                                 {});
        std::size_t from = 0;
        EXPECT_EQ(QString::fromStdString(harness.waitLine("", from, 20s)).trimmed(), QStringLiteral("0"));
        harness.kill();
        return;
    }
    ProgramLogCapture log;
    GV_ExeFileName = QStringLiteral("zr_test");
    EXPECT_EQ(PF_RunInteractive(probe, report), 0u);
    EXPECT_TRUE(log.text().contains(QStringLiteral("[PF_RunInteractive] not WTSQueryUserToken(SessionID, hToken) ")));
}

TEST_F(StartedForAUser, RunProcessAsUserNeedsTheRightPassword) {
    if (!accounts)
        GTEST_SKIP() << whyNot.toStdString();
    ProgramLogCapture log;
    uint32_t id = 7, error = 0;
    EXPECT_FALSE(PF_RunProcessAsUser(probe, report, {}, accounts->plain.name, {}, QStringLiteral("wrong"), id, error));
    EXPECT_EQ(id, 0u);
    EXPECT_EQ(error, 1326u);
    EXPECT_TRUE(log.text().contains(QStringLiteral("[PF_RunProcessAsUser] CreateProcessWithLogonW failed. Code=1326 (")));
    EXPECT_FALSE(PF_RunProcessAsUser(folder.filePath(QStringLiteral("absent")), {}, {}, accounts->plain.name, {},
                                     accounts->plain.password, id, error));
    EXPECT_EQ(error, 2u);
}

TEST_F(StartedForAUser, RunProcessAsUserStartsTheProgramAsThatUserOnTheCallersDisplay) {
    if (!accounts)
        GTEST_SKIP() << whyNot.toStdString();
    const UserAccount user = *FindUserAccount(accounts->plain.name);
    const XvfbDisplay display(640, 480);
    ASSERT_TRUE(display.started());
    qputenv("DISPLAY", display.name().toLocal8Bit());
    uint32_t id = 0, error = 0;
    const bool done = PF_RunProcessAsUser(probe, QLatin1Char('"') + report + QLatin1Char('"'), folder.path(), user.name, {},
                                          accounts->plain.password, id, error);
    qunsetenv("DISPLAY");
    ASSERT_TRUE(done) << error;
    started.push_back(id);
    const QStringList lines = waitForReport();
    EXPECT_TRUE(lines.contains(QStringLiteral("uid=%1").arg(user.userId))) << lines.join(' ').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("pid=%1").arg(id)));
    EXPECT_TRUE(lines.contains(QStringLiteral("display=") + display.name()));
    EXPECT_TRUE(lines.contains(QStringLiteral("xopen=1")));
    EXPECT_TRUE(lines.contains(QStringLiteral("cwd=") + folder.path()));
}

TEST_F(StartedForAUser, RunProcessAsUserFromAnOrdinaryUser) {
    if (!accounts)
        GTEST_SKIP() << whyNot.toStdString();
    const UserAccount caller = *FindUserAccount(accounts->admin.name);
    const UserAccount user = *FindUserAccount(accounts->plain.name);
    LineChildProcess harness({TestProgram("zr_instance_probe").toStdString(), "--as", std::to_string(caller.userId),
                              "run-as-user", probe.toStdString(), ('"' + report + '"').toStdString(),
                              user.name.toStdString(), accounts->plain.password.toStdString()},
                             {});
    std::size_t from = 0;
    const QList<QByteArray> answer = QByteArray::fromStdString(harness.waitLine("", from, 30s)).trimmed().split(' ');
    ASSERT_EQ(answer.size(), 2);
    EXPECT_EQ(answer[1], QByteArray("0"));
    started.push_back(answer[0].toUInt());
    const QStringList lines = waitForReport();
    EXPECT_TRUE(lines.contains(QStringLiteral("uid=%1").arg(user.userId))) << lines.join(' ').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("pid=") + QString::fromLatin1(answer[0])));
}

}  // namespace
