// The restart's switches and the restart as an administrator the user names, with the test
// accounts: each answer of the prompt and of the logon check, and the copy that runs as the
// administrator.

#include "foundation/global_vars.h"
#include "foundation/program_restart.h"
#include "tests/support/program_log_capture.h"
#include "tests/support/scripted_credentials_prompt.h"
#include "tests/support/test_accounts.h"
#include "tests/support/test_programs.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <csignal>
#include <pwd.h>
#include <thread>

namespace {

TEST(RestartParameters, RebootWithTheSwitchesKept) {
    EXPECT_EQ(GF_RestartParameters(false, false, false), QStringLiteral("-REBOOT"));
    EXPECT_EQ(GF_RestartParameters(true, false, false), QStringLiteral("-REBOOT -CUIA"));
    EXPECT_EQ(GF_RestartParameters(false, true, true), QStringLiteral("-REBOOT -MULTIUSER -DEBUGMODE"));
    EXPECT_EQ(GF_RestartParameters(true, true, false), QStringLiteral("-REBOOT -CUIA -MULTIUSER"));
}

class AdministratorRestart : public ::testing::Test {
protected:
    void SetUp() override {
        QString whyNot;
        FAccounts = FindTestAccounts(whyNot);
        if (!FAccounts)
            GTEST_SKIP() << whyNot.toStdString();
        GV_AppFileName = TestProgram("zr_started_copy_probe");
        GV_PID = 4242;
        GV_DebugMode = true;  // the step lines are debug lines
    }
    void TearDown() override { GV_DebugMode = false; }

    int32_t restart(const QString& user, const QString& password, uint32_t prompt = 0) {
        FPrompt.next = CredentialsAnswer{prompt, user, QString(), password};
        FError = 77;
        return GF_RestartProgramToAdministrativeUser(FError);
    }

    std::optional<TestAccounts> FAccounts;
    ScriptedCredentialsPrompt FPrompt;
    uint32_t FError = 0;
};

TEST_F(AdministratorRestart, CancelledPrompt) {
    EXPECT_EQ(restart(QString(), QString(), 1223), kAdminRestartCancelled);
    EXPECT_EQ(FError, 0u);
    EXPECT_EQ(FPrompt.asked, QStringList{QStringLiteral("Zandrex Remote|Enter the credentials of an administrator user")});
}

TEST_F(AdministratorRestart, PlainUserIsNoAdministrator) {
    EXPECT_EQ(restart(FAccounts->plain.name, FAccounts->plain.password), kAdminRestartNotAdministrator);
}

TEST_F(AdministratorRestart, WrongPasswordFailsTheLogon) {
    EXPECT_EQ(restart(FAccounts->admin.name, FAccounts->admin.password + QStringLiteral("x")), kAdminRestartLogonFailed);
}

QString ReadProcFile(uint32_t processId, const char* name) {
    QFile file(QStringLiteral("/proc/%1/%2").arg(processId).arg(QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
}

// The copy runs the original executable (no copy in a shared folder) as the administrator.
TEST_F(AdministratorRestart, AdministratorGetsACopyThatElevatesAndEndsThisOne) {
    ProgramLogCapture log;
    ASSERT_EQ(restart(FAccounts->admin.name, FAccounts->admin.password), kAdminRestartStarted);
    EXPECT_EQ(FError, 0u);
    const QRegularExpressionMatch started =
        QRegularExpression(QStringLiteral("Process started (\\d+)")).match(log.text());
    ASSERT_TRUE(started.hasMatch()) << log.text().toStdString();
    const uint32_t copy = started.captured(1).toUInt();
    const QString commandLine = ReadProcFile(copy, "cmdline").replace(QChar(0), QLatin1Char(' ')).trimmed();
    const QString status = ReadProcFile(copy, "status");
    ::kill(pid_t(copy), SIGKILL);
    EXPECT_EQ(commandLine, GV_AppFileName.get() + QStringLiteral(" -TOELEVATE -TOKILL=4242 -DEBUGMODE"));
    const passwd* admin = ::getpwnam(FAccounts->admin.name.toLocal8Bit().constData());
    ASSERT_NE(admin, nullptr);
    EXPECT_TRUE(status.contains(QRegularExpression(QStringLiteral("\\nUid:\\s+%1\\s").arg(admin->pw_uid)))) << status.toStdString();
    EXPECT_TRUE(log.text().contains(QStringLiteral("[GF_RestartProgramToAdministrativeUser] Folder ") +
                                    QFileInfo(GV_AppFileName.get()).absolutePath()));
}

}  // namespace
