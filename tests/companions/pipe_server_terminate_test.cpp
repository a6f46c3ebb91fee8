// TERMINATE, as another program sends it to a running instance: the program as `make run` starts
// it, below a data root of its own, ends with exit code 0, not before 100 ms after it received the
// command, its log line on disk.

#include "platform/data_roots.h"
#include "platform/pipe_client.h"
#include "tests/support/file_helpers.h"
#include "tests/support/line_child_process.h"
#include "tests/support/pid_ini.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>

using namespace std::chrono_literals;

namespace {

QString LogText(const QString& root) {
    QString text;
    const QDir logs(root + QStringLiteral("/machine/Logs"));
    for (const QString& name : logs.entryList(QDir::Files))
        text += QString::fromUtf8(ReadWholeFile(logs.filePath(name)));
    return text;
}

TEST(PipeServerTerminate, EndsTheProgramWithCodeZeroAfterItsLogLine) {
    QTemporaryDir root;
    // Our own fork and exec: the client below locks data its reader thread shares, which the
    // thread sanitizer follows only in a parent that Qt's process start left untouched.
    LineChildProcess program(std::vector<std::string>{ZR_PROGRAM, "-NOAUTOELEV"},
                             {{"ZANDREX_DATA_ROOT", root.path().toStdString()}});
    const qint64 pid = program.pid();
    const QDeadlineTimer running(60000);
    while (!RecordedInPidIni(root.path(), pid) && !running.hasExpired() && !program.exited())
        std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(RecordedInPidIni(root.path(), pid)) << "the program records itself before its message loop";

    DataRoots::setDataRoot(root.path());
    PipeClient client;
    ASSERT_TRUE(client.connect(QStringLiteral("clientremotepipeipworks%1").arg(pid), 10s)) << client.errorText().toStdString();
    QElapsedTimer sinceSent;
    sinceSent.start();
    ASSERT_TRUE(client.sendLine(QStringLiteral(R"({"command":"TERMINATE"})")).ok());
    const std::optional<int> exitCode = program.waitForExit(30s);
    ASSERT_TRUE(exitCode.has_value());
    // Received after it was sent, ended at least 100 ms after it was received.
    EXPECT_GE(sinceSent.elapsed(), 100);
    EXPECT_EQ(*exitCode, 0);  // -1 would be a signal
    DataRoots::setDataRoot(QString());

    const QString log = LogText(root.path());
    EXPECT_TRUE(log.contains(QStringLiteral(" - [PipeServerOnDataIn] TERMINATE RECEIVED \r\n"))) << log.toStdString();
    EXPECT_TRUE(RecordedInPidIni(root.path(), pid)) << "left for programs outside that look for the instance";
}

}  // namespace
