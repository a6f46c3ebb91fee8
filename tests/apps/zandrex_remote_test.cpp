#include "tests/support/file_helpers.h"
#include "tests/support/line_child_process.h"
#include "tests/support/pid_ini.h"
#include "tests/support/poll_until.h"

#include <QDate>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <chrono>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <thread>
#include <vector>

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
        std::vector<std::string> command{ZR_PROGRAM};
        for (const QString& argument : c.arguments)
            command.push_back(argument.toStdString());
        LineChildProcess program(command, {{"ZANDREX_DATA_ROOT", root.path().toStdString()}});
        const qint64 pid = program.pid();
        ASSERT_GT(pid, 0);
        PollUntil([&] { return RecordedInPidIni(root.path(), pid) || program.exited(); },
                  [] { std::this_thread::sleep_for(std::chrono::milliseconds(100)); }, std::chrono::seconds(60));
        ASSERT_TRUE(RecordedInPidIni(root.path(), pid));
        EXPECT_EQ(program.terminate(std::chrono::seconds(30)), std::optional<int>(0));  // SIGTERM: the end of the session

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
