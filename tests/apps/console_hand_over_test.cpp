// A second start with console links, between two real processes of the program on one data root
// and the pipe-bridge stand-in started for the running one: the running instance is woken and
// handed each valid link's host in argument order; the second start ends with exit code 0.

#include "tests/apps/main_block_probe_process.h"
#include "tests/companions/console/console_link_encoder.h"
#include "tests/support/companion_process.h"
#include "tests/support/poll_until.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

using namespace std::chrono_literals;

// What the running instance's pipe server received from other instances, in order.
QStringList HandedOver(const QStringList& texts) {
    const QString prefix = QStringLiteral("[TPipeServer.PipeServerOnDataIn] ");
    QStringList received;
    for (const QString& text : texts)
        if (text.startsWith(prefix + QStringLiteral("WAKEUPNEO ")) || text.startsWith(prefix + QStringLiteral("CONNTOHOST ")))
            received << text.mid(prefix.size());
    return received;
}

TEST(ConsoleHandOver, ASecondStartHandsItsLinksToTheRunningInstanceThroughTheBridge) {
    const struct Row {
        const char* name;
        bool splitAnswer;
    } rows[] = {{"the bridge answers in one piece", false}, {"the bridge answers in two pieces", true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir root, records;
        Probe running(root.path(), {QStringLiteral("-DEBUGMODE")}, QString(), true);
        ASSERT_TRUE(running.started());
        ASSERT_FALSE(running.waitForLine(QStringLiteral("WINDOW visible=1")).isEmpty()) << running.output().join('\n').toStdString();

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
        Probe second(root.path(), QStringList{QStringLiteral("-DEBUGMODE")} + links, QStringLiteral("handover=real"));
        ASSERT_TRUE(second.started());
        EXPECT_EQ(second.finish(), 0) << second.output().join('\n').toStdString();
        EXPECT_TRUE(second.output().filter(QStringLiteral("WINDOW")).isEmpty()) << second.output().join('\n').toStdString();

        // The expired link in the middle is dropped; the trailing "/" of a browser is not in the way.
        const QStringList expected{"WAKEUPNEO REOPEN", "CONNTOHOST 123456789", "CONNTOHOST 987654321"};
        EXPECT_TRUE(PollUntil([&] { return HandedOver(LogTexts(root.path(), running.pid())).size() >= 3; },
                              [] { std::this_thread::sleep_for(50ms); }, 30s));
        EXPECT_EQ(HandedOver(LogTexts(root.path(), running.pid())), expected)
            << LogTexts(root.path(), running.pid()).join('\n').toStdString();
        // The running instance takes the first target into its connect button (the second arrives
        // while the first attempt runs). It logs the click after the hand-over's lines, so the
        // line is waited for like them.
        EXPECT_TRUE(PollUntil(
            [&] {
                return LogTexts(root.path(), running.pid())
                    .contains(QStringLiteral("[TPrimaryForm.BT_connettiClick] im connectiog to HOST: 123456789"));
            },
            [] { std::this_thread::sleep_for(50ms); }, 30s));
        const QStringList secondTexts = LogTexts(root.path(), second.pid());
        EXPECT_TRUE(secondTexts.contains(QStringLiteral("[UN_GlogalFunctions.GF_WakeUpandStartRemoteSessionAsUser]: remote pid  ") +
                                         QString::number(running.pid())))
            << secondTexts.join('\n').toStdString();
    }
}

// Without a bridge nobody names the running instance: the second start goes on to a window of its own.
// The running instance registered itself as the handler of console links below its data root.
TEST(ConsoleHandOver, WithoutABridgeTheSecondStartRunsNormally) {
    QTemporaryDir root;
    Probe running(root.path(), {QStringLiteral("-DEBUGMODE")}, QString(), true);
    ASSERT_TRUE(running.started());
    ASSERT_FALSE(running.waitForLine(QStringLiteral("WINDOW visible=1")).isEmpty()) << running.output().join('\n').toStdString();
    const QString link = ConsoleLinkEncoder::Link(QDateTime::currentDateTimeUtc().addSecs(600), QStringLiteral("123456789"),
                                                  QStringLiteral("pw"));
    Probe second(root.path(), {QStringLiteral("-DEBUGMODE"), link}, QStringLiteral("handover=real"));
    ASSERT_TRUE(second.started());
    EXPECT_EQ(second.finish(), 0);
    EXPECT_EQ(second.output().filter(QStringLiteral("WINDOW visible=1")).size(), 1) << second.output().join('\n').toStdString();
    EXPECT_TRUE(HandedOver(LogTexts(root.path(), running.pid())).isEmpty());
    EXPECT_TRUE(PollUntil([&] { return QFile::exists(root.filePath(QStringLiteral("xdg/config/mimeapps.list"))); },
                          [] { std::this_thread::sleep_for(50ms); }, 30s));
    EXPECT_TRUE(ReadWholeFile(root.filePath(QStringLiteral("xdg/data/applications/zandrexremote.desktop")))
                    .contains("MimeType=x-scheme-handler/zandrexremote;"));
}

}  // namespace
