#include "tests/support/file_helpers.h"

#include <QDate>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The program's start, as `make run` runs it, below a data root of its own: its forced start line
// must be on disk when it has ended, with the origin tag of the way it was started.
TEST(ZandrexRemoteProgram, StartLineIsOnDiskWhenTheProgramEnds) {
    const struct {
        QStringList arguments;
        const char* prefix;
        const char* text;
    } cases[] = {
        {{}, "PROGRAM", "[GF_InitializeGlobalVariables]: Started by user "},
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
        ASSERT_TRUE(program.waitForFinished(30000));
        EXPECT_EQ(program.exitCode(), 0);

        const QString logs = root.filePath(QStringLiteral("machine/Logs"));
        const QStringList files = QDir(logs).entryList(QDir::Files);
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
    }
}

}  // namespace
