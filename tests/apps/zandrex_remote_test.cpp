#include "tests/support/file_helpers.h"
#include "tests/support/pid_ini.h"

#include <QDate>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>

namespace {

// The program's start, as `make run` runs it, below a data root of its own: it runs its message
// loop until the end of the session (a termination signal), and then its forced start line is
// the first on disk, with the origin tag of the way it was started, and the end of the session
// the last.
TEST(ZandrexRemoteProgram, StartAndEndLinesAreOnDiskWhenTheProgramEnds) {
    const struct {
        QStringList arguments;
        const char* prefix;
        const char* text;
    } cases[] = {
        {{"-NOAUTOELEV"}, "PROGRAM", "[GF_InitializeGlobalVariables]: Started by user "},
        {{"-SERVICE"}, "AUTO", "[GF_InitializeGlobalVariables]: Started by service "},
        {{"-service", "-DEBUGMODE"}, "AUTO", "[GF_InitializeGlobalVariables]: Started by service "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        QTemporaryDir root;
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ZANDREX_DATA_ROOT"), root.path());
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(ZR_PROGRAM), c.arguments);
        ASSERT_TRUE(program.waitForStarted(10000));
        const qint64 pid = program.processId();
        const QDeadlineTimer running(60000);
        while (!RecordedInPidIni(root.path(), pid) && !running.hasExpired() && program.state() == QProcess::Running)
            program.waitForFinished(100);
        ASSERT_TRUE(RecordedInPidIni(root.path(), pid));
        ::kill(pid_t(pid), SIGTERM);
        ASSERT_TRUE(program.waitForFinished(30000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);

        const QString logs = root.filePath(QStringLiteral("machine/Logs"));
        // The program's own log; the session component keeps one of its own beside it.
        const QStringList files = QDir(logs).entryList({QStringLiteral("Zandrex_remote_*.log")}, QDir::Files);
        ASSERT_EQ(files.size(), 1) << files.join(' ').toStdString();
        // Named by the date of writing: a run across midnight leaves the day before in the name.
        EXPECT_TRUE(files.first() == QStringLiteral("Zandrex_remote_%1.log").arg(QDate::currentDate().toString("yyyyMMdd")) ||
                    files.first() == QStringLiteral("Zandrex_remote_%1.log").arg(QDate::currentDate().addDays(-1).toString("yyyyMMdd")))
            << files.first().toStdString();

        const QByteArray text = ReadWholeFile(logs + QLatin1Char('/') + files.first());
        // The start line is the first; the rest of the start-up writes its own lines after it.
        const QRegularExpression line(
            QStringLiteral("^<%1> \\[%2\\|\\d+\\|[^|]*\\|[^|\\]]*\\]\\d+\\.\\d+\\.\\d+\\.\\d+ - "
                           "\\d\\d:\\d\\d\\.\\d\\d\\.\\d\\d\\d - %3\\r\\n")
                .arg(QLatin1String(c.prefix), QString::number(pid),
                     QRegularExpression::escape(QLatin1String(c.text))));
        EXPECT_TRUE(text.startsWith("\xEF\xBB\xBF"));
        EXPECT_TRUE(line.match(QString::fromUtf8(text.mid(3))).hasMatch()) << text.toStdString();
        EXPECT_TRUE(text.endsWith(" - [ZandrexRemote]: end of session (signal 15)\r\n")) << text.toStdString();
    }
}

}  // namespace
