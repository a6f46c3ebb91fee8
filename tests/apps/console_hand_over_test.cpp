// A second start with console links, between two real processes of the program on one data root
// and the pipe-bridge stand-in started for the running one: the running instance is woken and
// connects to each valid link's host in argument order; the second start ends with exit code 0.

#include "tests/companions/console/console_link_encoder.h"
#include "tests/support/companion_process.h"
#include "tests/support/file_helpers.h"

#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <thread>

namespace {

using namespace std::chrono_literals;

// The texts one process wrote to the program log below the data root, in order.
QStringList LogTexts(const QString& root, qint64 pid) {
    const QString folder = root + QStringLiteral("/machine/Logs/");
    static const QRegularExpression line(
        QStringLiteral("^<\\w+> \\[(\\d+)\\|[^\\]]*\\]\\S* - \\d\\d:\\d\\d\\.\\d\\d\\.\\d\\d\\d - (.*)$"));
    QStringList texts;
    for (const QString& file : QDir(folder).entryList({QStringLiteral("*.log")}, QDir::Files, QDir::Name)) {
        QString text = QString::fromUtf8(ReadWholeFile(folder + file));
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        for (const QString& entry : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
            const QRegularExpressionMatch match = line.match(entry);
            if (match.hasMatch() && match.captured(1).toLongLong() == pid)
                texts << match.captured(2);
        }
    }
    return texts;
}

// The main block probe below the data root; ZR_PROBE_STAY keeps the running instance's loop going.
class ProgramProcess {
public:
    ProgramProcess(const QString& root, const QStringList& arguments, const QString& routines, bool stay) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ZANDREX_DATA_ROOT"), root);
        environment.insert(QStringLiteral("ZR_PROBE_ROUTINES"), routines);
        environment.insert(QStringLiteral("ZR_PROBE_STAY"), stay ? QStringLiteral("1") : QStringLiteral("0"));
        FProcess.setProcessEnvironment(environment);
        FProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        FProcess.start(QStringLiteral(ZR_MAIN_BLOCK_PROBE), QStringList{QStringLiteral("-DEBUGMODE")} + arguments);
        FProcess.waitForStarted(10000);
    }
    ~ProgramProcess() {
        if (FProcess.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(FProcess.processId()), SIGTERM);
        if (!FProcess.waitForFinished(10000)) {
            FProcess.kill();
            FProcess.waitForFinished(10000);
        }
    }
    qint64 pid() const { return FProcess.processId(); }
    // Waits for a line of output beginning with `start`; true when it came within 30 s.
    bool waitForLine(const QString& start) {
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (std::chrono::steady_clock::now() < deadline) {
            while (FProcess.canReadLine()) {
                const QString line = QString::fromUtf8(FProcess.readLine()).trimmed();
                FOutput << line;
                if (line.startsWith(start))
                    return true;
            }
            if (FProcess.state() == QProcess::NotRunning)
                return false;
            FProcess.waitForReadyRead(200);
        }
        return false;
    }
    // The exit code once it ended by itself; -1 when it did not end normally within 60 s.
    int finish() {
        if (!FProcess.waitForFinished(60000))
            return -1;
        FOutput << QString::fromUtf8(FProcess.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return FProcess.exitStatus() == QProcess::NormalExit ? FProcess.exitCode() : -1;
    }
    QStringList output() const { return FOutput; }

private:
    QProcess FProcess;
    QStringList FOutput;
};

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout = 30s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

const QString kConnectLine = QStringLiteral("[TPrimaryForm.BT_connettiClick] im connectiog to HOST: ");

QStringList Connects(const QStringList& texts) {
    QStringList connects;
    for (const QString& text : texts)
        if (text.startsWith(kConnectLine))
            connects << text.mid(kConnectLine.size());
    return connects;
}

TEST(ConsoleHandOver, ASecondStartHandsItsLinksToTheRunningInstanceThroughTheBridge) {
    const struct Row {
        const char* name;
        bool splitAnswer;
    } rows[] = {{"the bridge answers in one piece", false}, {"the bridge answers in two pieces", true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir root, records;
        ProgramProcess running(root.path(), {}, QString(), true);
        ASSERT_TRUE(running.waitForLine(QStringLiteral("WINDOW visible=1"))) << running.output().join('\n').toStdString();

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ZANDREX_DATA_ROOT"), root.path());
        const QString pidPiece = QStringLiteral("-pid=%1").arg(running.pid());
        // The scripted answer is the bridge's own command line, so that it can be sent in two pieces.
        const QString answer = QStringLiteral(R"({"command":"COMMANDLINE","cmdln":"zrfgpb -language=en %1 -debug=0"})").arg(pidPiece);
        CompanionProcess bridge({.program = QStringLiteral(ZR_COMPANION),
                                 .word = QStringLiteral("CLIPIPE"),
                                 .folderName = QStringLiteral("ZandrexRemoteBridge"),
                                 .arguments = {QStringLiteral("-language=en"), pidPiece, QStringLiteral("-debug=0")},
                                 .script = row.splitAnswer ? QStringLiteral("split-next\non COMMANDLINE send ") + answer : QString(),
                                 .recordsFolder = records.path(),
                                 .environment = environment});
        ASSERT_TRUE(bridge.started());
        ASSERT_TRUE(bridge.waitForLog(QStringLiteral("[companion] serving ZRFGPBpipeipworks"))) << bridge.log().toStdString();

        const QDateTime now = QDateTime::currentDateTimeUtc();
        const QStringList links{ConsoleLinkEncoder::Link(now.addSecs(600), QStringLiteral("123456789"), QStringLiteral("first-pw")),
                                ConsoleLinkEncoder::Link(now.addSecs(-60), QStringLiteral("555555555"), QStringLiteral("old-pw")),
                                ConsoleLinkEncoder::Link(now.addSecs(600), QStringLiteral("987654321"), QStringLiteral("second-pw")) +
                                    QStringLiteral("/")};
        ProgramProcess second(root.path(), links, QStringLiteral("handover=real"), false);
        EXPECT_EQ(second.finish(), 0) << second.output().join('\n').toStdString();
        EXPECT_TRUE(second.output().filter(QStringLiteral("WINDOW")).isEmpty()) << second.output().join('\n').toStdString();

        // WAKEUPNEO shows the running instance's balloon through the bridge; each CONNTOHOST
        // starts its connection, in argument order.
        EXPECT_TRUE(bridge.waitForReceived([](const QStringList& lines) {
            return !lines.filter(QStringLiteral("\"command\":\"REQTISHOW\"")).isEmpty();
        })) << bridge.receivedLines().join('\n').toStdString();
        EXPECT_TRUE(WaitFor([&] { return Connects(LogTexts(root.path(), running.pid())).size() >= 2; }))
            << LogTexts(root.path(), running.pid()).join('\n').toStdString();
        EXPECT_EQ(Connects(LogTexts(root.path(), running.pid())), (QStringList{"123456789", "987654321"}));
        const QStringList secondTexts = LogTexts(root.path(), second.pid());
        EXPECT_TRUE(secondTexts.contains(QStringLiteral("[UN_GlogalFunctions.GF_WakeUpandStartRemoteSessionAsUser]: remote pid  ") +
                                         QString::number(running.pid())))
            << secondTexts.join('\n').toStdString();
    }
}

// Without a bridge nobody names the running instance: the second start goes on to a window of its own.
TEST(ConsoleHandOver, WithoutABridgeTheSecondStartRunsNormally) {
    QTemporaryDir root;
    ProgramProcess running(root.path(), {}, QString(), true);
    ASSERT_TRUE(running.waitForLine(QStringLiteral("WINDOW visible=1"))) << running.output().join('\n').toStdString();
    const QString link = ConsoleLinkEncoder::Link(QDateTime::currentDateTimeUtc().addSecs(600), QStringLiteral("123456789"),
                                                  QStringLiteral("pw"));
    ProgramProcess second(root.path(), {link}, QStringLiteral("handover=real"), false);
    EXPECT_EQ(second.finish(), 0);
    EXPECT_EQ(second.output().filter(QStringLiteral("WINDOW visible=1")).size(), 1) << second.output().join('\n').toStdString();
    EXPECT_TRUE(Connects(LogTexts(root.path(), running.pid())).isEmpty());
}

}  // namespace
