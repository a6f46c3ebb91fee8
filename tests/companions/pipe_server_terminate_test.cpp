// TERMINATE, as another program sends it to a running instance: the program as `make run` starts
// it, below a data root of its own, ends with exit code 0, not before 100 ms after it received the
// command, its log line on disk.

#include "platform/data_roots.h"
#include "platform/pipe_client.h"
#include "tests/support/file_helpers.h"
#include "tests/support/pid_ini.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ZANDREX_DATA_ROOT"), root.path());
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(ZR_PROGRAM), {QStringLiteral("-NOAUTOELEV")});
    ASSERT_TRUE(program.waitForStarted(10000));
    const qint64 pid = program.processId();
    const QDeadlineTimer running(60000);
    while (!RecordedInPidIni(root.path(), pid) && !running.hasExpired() && program.state() == QProcess::Running)
        program.waitForFinished(100);
    ASSERT_TRUE(RecordedInPidIni(root.path(), pid)) << "the program records itself before its message loop";

    DataRoots::setDataRoot(root.path());
    PipeClient client;
    ASSERT_TRUE(client.connect(QStringLiteral("clientremotepipeipworks%1").arg(pid), 10s)) << client.errorText().toStdString();
    QElapsedTimer sinceSent;
    sinceSent.start();
    ASSERT_TRUE(client.sendLine(QStringLiteral(R"({"command":"TERMINATE"})")).ok());
    ASSERT_TRUE(program.waitForFinished(30000));
    // Received after it was sent, ended at least 100 ms after it was received.
    EXPECT_GE(sinceSent.elapsed(), 100);
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    DataRoots::setDataRoot(QString());

    const QString log = LogText(root.path());
    EXPECT_TRUE(log.contains(QStringLiteral(" - [PipeServerOnDataIn] TERMINATE RECEIVED \r\n"))) << log.toStdString();
    EXPECT_TRUE(RecordedInPidIni(root.path(), pid)) << "left for programs outside that look for the instance";
}

}  // namespace
