#include "apps/companion/companion_command_line.h"
#include "apps/companion/companion_script.h"
#include "tests/apps/companion/main_program_pipe.h"

#include <QFile>
#include <thread>

using namespace std::chrono_literals;

namespace {

struct RoleCase {
    const char* folder;
    const char* word;
    QStringList commandLineTail;  // after "-pid=<main pid>"
    const char* openingRequest;   // sent after WHOIAM, or empty
};

// Each companion as the main program starts it: its folder and its kind of command line.
const std::vector<RoleCase> kRoleCases{
    {"ZandrexRemoteViewer", "CLIREW", {"-name=\"Zandrex Remote\"", "-rebbranded=0", "-CustomIcon=0", "-debug=1", "-shareclipboard=1", "-multiuser=0"}, ""},
    {"ZandrexInboxViewer", "INBOX", {"-name=\"Zandrex Remote\"", "-rebbranded=1", "-CustomIcon=0", "-debug=0"}, R"({"command":"GIVEMEINVITE"})"},
    {"ZandrexChat", "CLICHAT", {"-name=\"Zandrex Remote\"", "-id=123456789", "-service=0", "-rebranded=0", "-CustomIcon=0", "-debug=0", "-language=Italiano"}, ""},
    {"VUDaridudAdurova", "ZRPRPRW", {"-name=\"Zandrex Remote\"", "-rebbranded=0", "-CustomIcon=0", "-debug=0", "-multiuser=1"}, R"({"command":"WHTOPRINT"})"},
};

using CompanionRolesTest = MainProgramPipeTest;

TEST_F(CompanionRolesTest, EachRoleRegistersWithItsWordAndRecordsWhatItReceivesByteForByte) {
    // Escapes, a slash, non-ASCII text and blanks must come back exactly as sent.
    const QString odd = QStringLiteral(R"({"command":"SETCLIP","txt":"a\"b\\c/d \u00e8 \u4e2d  end"})");
    for (const RoleCase& role : kRoleCases) {
        SCOPED_TRACE(role.word);
        QStringList arguments{QStringLiteral("-language=English"), QStringLiteral("-pid=") + mainPid()};
        arguments += role.commandLineTail;
        CompanionProcess& companion = startCompanion(role.word, role.folder, arguments);
        const int id = connectionSaying(whoIam(role.word));
        ASSERT_NE(id, 0) << companion.log().toStdString();
        if (role.openingRequest[0] != '\0') {
            ASSERT_TRUE(FEvents.waitForLines(id, 2));
            EXPECT_EQ(FEvents.lines(id).value(1), QLatin1String(role.openingRequest));
        }
        ASSERT_TRUE(FServer->SendLine(id, odd).ok());
        ASSERT_TRUE(companion.waitForReceivedLine(odd));
        EXPECT_EQ(companion.recordedArguments(), QStringList{companion.programPath()} + arguments);
    }
}

TEST_F(CompanionRolesTest, PrintPreviewTakesItsPositionalFormToo) {
    const QStringList arguments{mainPid(), QStringLiteral("/tmp/print job.pdf"), QStringLiteral("Title with blanks")};
    CompanionProcess& preview = startCompanion(QStringLiteral("ZRPRPRW"), QStringLiteral("VUDaridudAdurova"), arguments);
    const int id = connectionSaying(whoIam(QStringLiteral("ZRPRPRW")));
    ASSERT_NE(id, 0) << preview.log().toStdString();
    ASSERT_TRUE(FEvents.waitForLines(id, 2));
    EXPECT_EQ(FEvents.lines(id).value(1), QStringLiteral(R"({"command":"WHTOPRINT"})"));

    const CompanionCommandLine parsed = CompanionCommandLines::parse(QStringList{QStringLiteral("x/VUDaridudAdurova/p")} + arguments);
    EXPECT_EQ(parsed.mainPid, ::getpid());
    EXPECT_EQ(parsed.printFile, QStringLiteral("/tmp/print job.pdf"));
    EXPECT_EQ(parsed.printTitle, QStringLiteral("Title with blanks"));
}

TEST_F(CompanionRolesTest, HostileLinesAndUnreadableScriptLinesAreRecordedAndSurvived) {
    const QString script = QStringLiteral("this is no command\nafter soon send {}\non\nupdsst 1\non PING send {\"command\":\"PONG\"}\n");
    CompanionProcess& chat = startCompanion(QStringLiteral("CLICHAT"), QStringLiteral("ZandrexChat"),
                                            {QStringLiteral("-pid=") + mainPid()}, script);
    const int id = connectionSaying(whoIam(QStringLiteral("CLICHAT")));
    ASSERT_NE(id, 0) << chat.log().toStdString();
    const QStringList hostile{QStringLiteral("not json"), QStringLiteral("[1,2,3]"), QStringLiteral("{\"command\":"),
                              QString(70, QLatin1Char('[')), QStringLiteral("{\"command\":[\"PING\"]}"), QStringLiteral("\"PING\"")};
    for (const QString& line : hostile)
        ASSERT_TRUE(FServer->SendLine(id, line).ok());
    ASSERT_TRUE(FServer->SendLine(id, QStringLiteral(R"({"command":"PING"})")).ok());

    ASSERT_TRUE(FEvents.waitForLines(id, 2)) << chat.log().toStdString();
    EXPECT_EQ(FEvents.lines(id).value(1), QStringLiteral(R"({"command":"PONG"})"));
    EXPECT_EQ(chat.receivedLines(), hostile + QStringList{QStringLiteral(R"({"command":"PING"})")});
    for (const char* unreadable : {"this is no command", "after soon send {}", "updsst 1"})
        EXPECT_TRUE(chat.log().contains(QLatin1String(unreadable))) << unreadable;
    EXPECT_TRUE(chat.log().contains(QStringLiteral("not a JSON object, ignored: not json")));
}

TEST_F(CompanionRolesTest, ScriptSendsAtStartOnVerbsAndAfterADelay) {
    const QString script = QStringLiteral(
        "no-whoiam\n"
        "send {\"command\":\"OTPCONN\",\"id\":\"7\",\"code\":\"c\",\"AllowFileSharing\":\"1\",\"AllowOnlyVieving\":\"0\",\"ShareClipboard\":\"1\",\"NeedApprovation\":\"0\"}\n"
        "on INVITELIST send {\"command\":\"DELETEBYID\",\"id\":\"7\"}\n"
        "after 300 send {\"command\":\"DELETEALL\"}\n");
    CompanionProcess& inbox = startCompanion(QStringLiteral("INBOX"), QStringLiteral("ZandrexInboxViewer"),
                                             {QStringLiteral("-pid=") + mainPid()}, script);
    // Without WHOIAM the inbox's first line is its own request for the list.
    const int id = connectionSaying(QStringLiteral(R"({"command":"GIVEMEINVITE"})"));
    ASSERT_NE(id, 0) << inbox.log().toStdString();
    ASSERT_TRUE(FServer->SendLine(id, QStringLiteral(R"({"command":"INVITELIST","invites":[]})")).ok());
    ASSERT_TRUE(FEvents.waitForLines(id, 4));
    const QStringList lines = FEvents.lines(id);
    EXPECT_TRUE(lines.value(1).startsWith(QStringLiteral(R"({"command":"OTPCONN","id":"7")")));
    EXPECT_TRUE(lines.contains(QStringLiteral(R"({"command":"DELETEBYID","id":"7"})")));
    EXPECT_TRUE(lines.contains(QStringLiteral(R"({"command":"DELETEALL"})")));
}

TEST_F(CompanionRolesTest, SplitNextMakesTheServerSeeOneLineInTwoPieces) {
    const QString line = QStringLiteral(R"({"command":"ABORTDDF","idfile":"F-1"})");
    CompanionProcess& viewer = startCompanion(QStringLiteral("CLIREW"), QStringLiteral("ZandrexRemoteViewer"),
                                              {QStringLiteral("-pid=") + mainPid()}, QStringLiteral("split-next\nsend ") + line);
    const int id = connectionSaying(whoIam(QStringLiteral("CLIREW")));
    ASSERT_NE(id, 0) << viewer.log().toStdString();
    ASSERT_TRUE(FEvents.waitForLines(id, 2));
    EXPECT_EQ(FEvents.lines(id).value(1), line);
    std::vector<PipeEvent> pieces = FEvents.dataOf(id);
    ASSERT_GE(pieces.size(), 3u);
    EXPECT_FALSE(pieces[1].eol);
    EXPECT_EQ(pieces[1].text, line.left(line.size() / 2));
    EXPECT_TRUE(pieces[2].eol);
}

TEST_F(CompanionRolesTest, NeverReadMakesTheServersSendsWouldBlock) {
    CompanionProcess& viewer = startCompanion(QStringLiteral("CLIREW"), QStringLiteral("ZandrexRemoteViewer"),
                                              {QStringLiteral("-pid=") + mainPid()}, QStringLiteral("never-read"));
    const int id = connectionSaying(whoIam(QStringLiteral("CLIREW")));
    ASSERT_NE(id, 0) << viewer.log().toStdString();
    // Short lines, so that the pipe fills between two of them rather than inside one.
    const QString line = QStringLiteral(R"({"command":"SETCLIP","txt":"%1"})").arg(QString(1000, QLatin1Char('x')));
    PipeSendResult result;
    for (int i = 0; i < 100000 && result.ok(); ++i)
        result = FServer->SendLine(id, line);
    EXPECT_EQ(result.status, PipeSendStatus::WouldBlock);
    EXPECT_TRUE(result.errorText.contains(QStringLiteral("would block")));
}

TEST_F(CompanionRolesTest, PrinterProgramWaitsForEachReceiptAndEndsWithZero) {
    CompanionProcess& printer = startCompanion(QStringLiteral("ZRPRINT"), QString(),
                                               {QStringLiteral("--role=ZRPRINT"), QStringLiteral("--pid"), mainPid(),
                                                QStringLiteral("--file"), QStringLiteral("/tmp/job 1.pdf")});
    const int id = connectionSaying(whoIam(QStringLiteral("ZRPRINT")));
    ASSERT_NE(id, 0) << printer.log().toStdString();
    const QStringList expected{QStringLiteral(R"({"command":"SPOOLERSTART"})"), QStringLiteral(R"({"command":"PRINT","PATH":"/tmp/job 1.pdf"})"),
                               QStringLiteral(R"({"command":"SPOOLEREND"})")};
    for (int step = 0; step < expected.size(); ++step) {
        ASSERT_TRUE(FEvents.waitForLines(id, step + 2));
        // Nothing more comes before the receipt.
        std::this_thread::sleep_for(100ms);
        ASSERT_EQ(FEvents.lines(id).size(), step + 2);
        EXPECT_EQ(FEvents.lines(id).last(), expected[step]);
        ASSERT_TRUE(FServer->SendLine(id, QStringLiteral(R"({"command":"RECIVED"})")).ok());
    }
    EXPECT_EQ(printer.waitForExit(), 0);
}

TEST_F(CompanionRolesTest, PrinterProgramGivesUpWhenNoReceiptComes) {
    QProcessEnvironment environment = companionEnvironment();
    environment.insert(QStringLiteral("ZR_COMPANION_RECEIPT_WAIT_MS"), QStringLiteral("300"));
    CompanionProcess& printer = startCompanion(QStringLiteral("ZRPRINT"), QString(),
                                               {QStringLiteral("--pid=") + mainPid(), QStringLiteral("--file=/tmp/x.pdf")}, {}, environment);
    const std::optional<int> exitCode = printer.waitForExit();
    ASSERT_TRUE(exitCode.has_value());
    EXPECT_NE(*exitCode, 0);
    EXPECT_TRUE(printer.log().contains(QStringLiteral("no RECIVED after")));
}

TEST(CompanionScriptTest, SplitNextMarksOnlyTheNextSend) {
    const CompanionScript script = CompanionScripts::parse(
        QStringLiteral("# comment\n\nsplit-next\non X send {\"a\":1}\nsend {}\nafter 5 close\nafter 9 updsst H 3 10\ndelay-listen 3000\n"));
    ASSERT_EQ(script.onVerb.size(), 1u);
    EXPECT_TRUE(script.onVerb[0].action.split);
    ASSERT_EQ(script.atStart.size(), 1u);
    EXPECT_FALSE(script.atStart[0].split);
    ASSERT_EQ(script.after.size(), 2u);
    EXPECT_EQ(script.after[1].action.arguments, (QStringList{"H", "3", "10"}));
    EXPECT_EQ(script.delayListenMs, 3000);
    EXPECT_TRUE(script.unreadable.isEmpty());
}

}  // namespace
