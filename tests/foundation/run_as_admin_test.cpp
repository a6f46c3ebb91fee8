#include "foundation/run_as_admin.h"

#include "foundation/global_vars.h"
#include "platform/last_error.h"
#include "tests/support/fake_elevation_broker.h"
#include "tests/support/file_helpers.h"
#include "tests/support/program_log_capture.h"
#include "tests/support/qt_gtest_printers.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

class DebugLogging {
public:
    DebugLogging() { GV_DebugMode = true; }
    ~DebugLogging() { GV_DebugMode = false; }
};

// Waits for a file the started program writes last; false when it does not come.
bool WaitForFile(const QString& path) {
    for (int i = 0; i < 1000 && !QFile::exists(path); ++i)
        QThread::msleep(20);
    return QFile::exists(path);
}

TEST(RunAsAdminTest, TheProgramStartsWithItsCommandLineAndReadsTheGivenInput) {
    DebugLogging debug;
    ProgramLogCapture log;
    QTemporaryDir folder;
    const QString script = folder.filePath(QStringLiteral("elevated.sh"));
    ASSERT_TRUE(WriteWholeFile(script, QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1/args'\ncat > '%1/input.part'\n"
                                                      "mv '%1/input.part' '%1/input'\n")
                                           .arg(folder.path())
                                           .toUtf8()));
    QFile(script).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    FakeElevationBroker broker;
    const QString parameters = QStringLiteral("-INSTALLSERVICE \"pass word\" 42");

    EXPECT_EQ(WF_RunAsAdmin(broker, script, parameters, "the access password\n"), 0u);
    ASSERT_EQ(broker.requests.size(), 1);
    EXPECT_EQ(broker.requests[0].program, script);
    EXPECT_EQ(broker.requests[0].arguments,
              (QStringList{QStringLiteral("-INSTALLSERVICE"), QStringLiteral("pass word"), QStringLiteral("42")}));
    ASSERT_TRUE(WaitForFile(folder.filePath(QStringLiteral("input"))));
    EXPECT_EQ(ReadWholeFile(folder.filePath(QStringLiteral("args"))), QByteArray("-INSTALLSERVICE\npass word\n42\n"));
    EXPECT_EQ(ReadWholeFile(folder.filePath(QStringLiteral("input"))), QByteArray("the access password\n"));
    EXPECT_TRUE(log.text().contains(QStringLiteral("[WF_RunAsAdmin]: runas - ") + parameters));
    EXPECT_FALSE(log.text().contains(QStringLiteral("Error")));
    EXPECT_EQ(LastError::get(), 0u);
}

TEST(RunAsAdminTest, ADismissedPromptOrAFailedStartGivesItsCodeAndAForcedLine) {
    const struct {
        const char* name;
        FakeElevationBroker::Answer answer;
        uint32_t code;
        const char* line;
    } cases[] = {
        {"dismissed", FakeElevationBroker::Answer::Dismiss, 1223, "[WF_RunAsAdmin]: Error The operation was canceled by the user."},
        {"failed", FakeElevationBroker::Answer::Fail, 5, "[WF_RunAsAdmin]: Error Access is denied."},
    };
    for (const auto& c : cases) {
        ProgramLogCapture log;  // debug logging off: only forced lines arrive
        FakeElevationBroker broker;
        broker.answer = c.answer;
        EXPECT_EQ(WF_RunAsAdmin(broker, QStringLiteral("/bin/true"), QStringLiteral("-X"), {}), c.code) << c.name;
        EXPECT_EQ(log.text().count(QStringLiteral("[WF_RunAsAdmin]")), 1) << c.name;
        EXPECT_TRUE(log.text().contains(QLatin1String(c.line))) << c.name << "\n" << log.text().toStdString();
        EXPECT_EQ(LastError::get(), c.code);
    }
}

TEST(RunAsAdminTest, AProgramThatCannotStartIsReportedByTheLauncher) {
    FakeElevationBroker broker;
    EXPECT_EQ(WF_RunAsAdmin(broker, QStringLiteral("/nonexistent/zandrex-program"), QString(), {}), 2u);
}

TEST(RunAsAdminTest, WithoutTheAuthorisationToolTheStartFails) {
    if (!QStandardPaths::findExecutable(QStringLiteral("pkexec")).isEmpty())
        GTEST_SKIP() << "pkexec is installed: the real prompt would ask";
    EXPECT_EQ(WF_RunAsAdmin(QStringLiteral("/bin/true"), QString(), 0), 2u);
}

}  // namespace
