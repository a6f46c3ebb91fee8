// The system-rights companion: it reads back exactly what the program writes (split at blanks as
// the elevation prompt splits it), refuses anything else without starting a process, and ends
// only a process that runs the program itself.

#include "apps/zandrex_remote_system/system_companion_request.h"
#include "apps/zandrex_remote_system/system_companion_runner.h"
#include "foundation/elevation.h"
#include "tests/support/file_helpers.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/spawned_child.h"
#include "tests/support/test_programs.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

namespace {

const QString kProgram = QStringLiteral("/opt/Zandrex Remote/ZandrexRemote");

std::optional<SystemCompanionRequest> ParseWritten(const QString& parameters, QString& whyNot) {
    return ParseSystemCompanionRequest(QProcess::splitCommand(parameters), whyNot);
}

TEST(SystemCompanionRequest, ReadsWhatTheProgramWrites) {
    ElevationParameterFacts facts{kProgram, 3, true, QStringLiteral("812"), true, {"-SERVICE", "-MULTIUSER"}};
    QString whyNot;
    const auto request = ParseWritten(GF_ElevationParameters(facts), whyNot);
    ASSERT_TRUE(request) << whyNot.toStdString();
    EXPECT_EQ(request->ProgramName, kProgram);
    EXPECT_EQ(request->Session, 3u);
    EXPECT_TRUE(request->UIA);
    EXPECT_EQ(request->PidToKill, std::optional<uint32_t>(812));
    EXPECT_TRUE(request->DebugMode);
    EXPECT_EQ(request->Parameters, (QStringList{"-SYSNAE", "-DEBUGMODE", "-SERVICE", "-MULTIUSER"}));

    const auto plain = ParseWritten(GF_ElevationParameters({kProgram, 0, false, {}, false, {}}), whyNot);
    ASSERT_TRUE(plain) << whyNot.toStdString();
    EXPECT_FALSE(plain->PidToKill);
    EXPECT_FALSE(plain->DebugMode);
    EXPECT_EQ(plain->Parameters, QStringList{"-SYSNAE"});
}

TEST(SystemCompanionRequest, MalformedRequestsAreRefused) {
    const char* rows[] = {
        "",
        "+Caller=RPA +ProgramName=\"/p\" +Session=1 +UIA=0",                                  // no list
        "+Caller=RPA +ProgramName=\"/p\" +Session=1 +UIA=0 +Parameters:-SYSNAE",               // unquoted list
        "+Caller=RPA +ProgramName=\"/p\" +Session=1 +UIA=0 +Parameters:'-SYSNAE",              // unclosed list
        "+Caller=XYZ +ProgramName=\"/p\" +Session=1 +UIA=0 +Parameters:'-SYSNAE'",             // other caller
        "+Caller=RPA +ProgramName=\"p\" +Session=1 +UIA=0 +Parameters:'-SYSNAE'",              // relative path
        "+Caller=RPA +ProgramName=\"/p\" +Session=x +UIA=0 +Parameters:'-SYSNAE'",             // session
        "+Caller=RPA +ProgramName=\"/p\" +Session=-1 +UIA=0 +Parameters:'-SYSNAE'",            // negative session
        "+Caller=RPA +ProgramName=\"/p\" +Session=1 +UIA=2 +Parameters:'-SYSNAE'",             // UIA
        "+Caller=RPA +ProgramName=\"/p\" +Session=1 +Parameters:'-SYSNAE'",                    // UIA missing
        "+Caller=RPA +ProgramName=\"/p\" +Session=1 +UIA=0 +PidToKill=0 +Parameters:'-SYSNAE'",   // pid 0
        "+Caller=RPA +ProgramName=\"/p\" +Session=1 +UIA=0 +PidToKill=1x +Parameters:'-SYSNAE'",  // pid text
        "+Caller=RPA +ProgramName=\"/p\" +Session=1 +UIA=0 +DebugMode=yes +Parameters:'-SYSNAE'",
        "+Caller=RPA +Caller=RPA +ProgramName=\"/p\" +Session=1 +UIA=0 +Parameters:'-SYSNAE'",  // repeated
        "+Caller=RPA +ProgramName=\"/p\" +Session=1 +UIA=0 +Shell=/bin/sh +Parameters:'-SYSNAE'",  // unknown
        "+Caller=RPA +ProgramName=\"/p\" -Session=1 +UIA=0 +Parameters:'-SYSNAE'",             // not an item
    };
    for (const char* row : rows) {
        QString whyNot;
        EXPECT_FALSE(ParseWritten(QString::fromUtf8(row), whyNot)) << row;
        EXPECT_FALSE(whyNot.isEmpty()) << row;
    }
}

QString Companion() { return qEnvironmentVariable("ZR_BUILD_BIN") + QStringLiteral("/ZandrexRemoteSystem"); }

// Runs the companion program with the arguments, its standard error into errorFile; its exit
// code, -1 when it did not exit. Started without QProcess: a QProcess child before the spawner's
// first start confuses the thread sanitizer about the spawner's lock.
int RunCompanion(const QStringList& arguments, const QString& errorFile) {
    std::vector<QByteArray> words{Companion().toLocal8Bit()};
    for (const QString& argument : arguments)
        words.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    const QByteArray errorPath = QFile::encodeName(errorFile);
    ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t child = -1;
    const int spawned = ::posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (spawned != 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// The real program: a malformed request ends with its own code and starts nothing.
TEST(SystemCompanionProgram, MalformedRequestStartsNothing) {
    QTemporaryDir folder;
    const QString report = folder.filePath(QStringLiteral("report"));
    ScopedEnvironment reportVariable("ZR_PROBE_REPORT", report.toStdString());
    const QString errors = folder.filePath(QStringLiteral("errors"));
    const QStringList arguments = QProcess::splitCommand(QStringLiteral("+Caller=RPA +ProgramName=\"") +
                                                         TestProgram("zr_started_copy_probe") +
                                                         QStringLiteral("\" +Session=1 +UIA=0 +Parameters:-SYSNAE"));
    EXPECT_EQ(RunCompanion(arguments, errors), kCompanionMalformed);
    EXPECT_TRUE(ReadWholeFile(errors).contains("malformed request"));
    EXPECT_FALSE(QFileInfo::exists(report));
}

// A process id that names another program is left running; the program still starts.
TEST(SystemCompanionRunner, OnlyTheProgramItselfIsEnded) {
    SpawnedChild other(QStringLiteral("/bin/sleep"), {QStringLiteral("60")}, std::nullopt);
    ASSERT_TRUE(other.started());
    SystemCompanionRequest request;
    request.ProgramName = TestProgram("zr_started_copy_probe");
    request.PidToKill = other.id();
    QStringList report;
    ASSERT_EQ(RunSystemCompanion(request, report), kCompanionStarted) << report.join('\n').toStdString();
    EXPECT_TRUE(other.running());
    ASSERT_EQ(report.size(), 2);
    EXPECT_TRUE(report.front().contains(QStringLiteral("is not the program"))) << report.front().toStdString();
    const uint32_t started = report.back().section(QLatin1Char(' '), -1).toUInt();
    ASSERT_GT(started, 0u);
    ::kill(pid_t(started), SIGKILL);
}

// A program others may change would run as root: refused before anything is ended or started.
TEST(SystemCompanionRunner, AProgramOthersMayChangeIsRefused) {
    QTemporaryDir folder;
    const QString program = folder.filePath(QStringLiteral("program"));
    ASSERT_TRUE(QFile::copy(TestProgram("zr_started_copy_probe"), program));
    QFile::setPermissions(program, QFileDevice::Permissions(0x7777));
    SpawnedChild old(program, {}, std::nullopt);
    ASSERT_TRUE(old.started());
    SystemCompanionRequest request;
    request.ProgramName = program;
    request.PidToKill = old.id();
    QStringList report;
    EXPECT_EQ(RunSystemCompanion(request, report), kCompanionRefused);
    EXPECT_TRUE(old.running());
}

}  // namespace
