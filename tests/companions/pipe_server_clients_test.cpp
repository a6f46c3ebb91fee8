#include "tests/companions/pipe_server_fixture.h"
#include "tests/support/program_log_capture.h"

#include <QFile>

namespace {

class PipeServerClientsTest : public PipeServerFixture {
protected:
    void registerAs(CompanionClient& client, const char* type) {
        client.send(QStringLiteral(R"({"command":"WHOIAM","clienttype":"%1"})").arg(QLatin1String(type)));
        callsAfterHandling(client);
    }
};

TEST_F(PipeServerClientsTest, RepeatedRegistrationLeavesNothingBehindItsConnection) {
    {
        auto first = connectClient();
        registerAs(*first, "CLICHAT");
        registerAs(*first, "CLICHAT");
        registerAs(*first, "INBOX");
        EXPECT_EQ(server->clients().entries().size(), 2u) << "a repeated pair is not added again";
    }
    ASSERT_TRUE(waitUntil([&] { return server->clients().entries().empty(); })) << "disconnect removes every entry";

    auto again = connectClient();
    registerAs(*again, "CLICHAT");
    EXPECT_TRUE(server->SendMSgToClient(TCT_Chat, QStringLiteral(R"({"command":"PING"})")));
    ASSERT_TRUE(again->waitForLines(1));
    EXPECT_EQ(again->lines(), QStringList(QStringLiteral(R"({"command":"PING"})")));
}

TEST_F(PipeServerClientsTest, ATypesMessagesGoToItsFirstRegistrationAndUnknownTypesAreLogged) {
    ProgramLogCapture log;
    auto first = connectClient();
    auto second = connectClient();
    registerAs(*first, "CLIREW");
    registerAs(*second, "CLIREW");
    registerAs(*second, "NOSUCHTYPE");
    EXPECT_EQ(server->clients().entries().size(), 2u);

    EXPECT_TRUE(server->SendMSgToClient(TCT_CLIREW, QStringLiteral(R"({"command":"ONE"})")));
    ASSERT_TRUE(first->waitForLines(1));
    EXPECT_FALSE(server->SendMSgToClient(TCT_ZRPRPRW, QStringLiteral(R"({"command":"PRTHIFI"})")));
    EXPECT_TRUE(log.text().contains(QStringLiteral("[TPipeServer.SendMSgToClient] client TCT_ZRPRPRW not found PRTHIFI")));
    EXPECT_TRUE(second->lines().isEmpty());
}

// The chat is started when a session begins: what the session sent it before it registered (the
// room it opened) reaches it when it does, in order; a line for another missing program does not.
TEST_F(PipeServerClientsTest, LinesForTheChatBeforeItRegistersArriveWhenItDoes) {
    EXPECT_FALSE(server->SendMSgToClient(TCT_Chat, QStringLiteral(R"({"command":"OPENCHATROOM","peer":"1"})")));
    EXPECT_FALSE(server->SendMSgToClient(TCT_Chat, QStringLiteral(R"({"command":"VIEWCHATROOM","idclient":"1"})")));
    EXPECT_FALSE(server->SendMSgToClient(TCT_CLIREW, QStringLiteral(R"({"command":"NOTHELD"})")));

    auto other = connectClient();
    registerAs(*other, "CLIREW");
    auto chat = connectClient();
    registerAs(*chat, "CLICHAT");
    EXPECT_TRUE(server->SendMSgToClient(TCT_Chat, QStringLiteral(R"({"command":"AFTER"})")));
    ASSERT_TRUE(chat->waitForLines(3));
    EXPECT_EQ(chat->lines(), (QStringList{QStringLiteral(R"({"command":"OPENCHATROOM","peer":"1"})"),
                                          QStringLiteral(R"({"command":"VIEWCHATROOM","idclient":"1"})"),
                                          QStringLiteral(R"({"command":"AFTER"})")}));
    EXPECT_TRUE(other->lines().isEmpty());

    // Held once: a chat that registers again gets nothing twice.
    auto again = connectClient();
    registerAs(*again, "CLICHAT");
    EXPECT_TRUE(server->SendMSgToClient(TCT_Chat, QStringLiteral(R"({"command":"LAST"})")));
    ASSERT_TRUE(chat->waitForLines(4));
    EXPECT_TRUE(again->lines().isEmpty());
}

// Printing: only the printer program may order it; RECIVED goes to the printer program whatever
// happens to the file; each pending file is offered to the preview once.
TEST_F(PipeServerClientsTest, PrintCommandsComeOnlyFromThePrinterProgram) {
    ProgramLogCapture log;
    auto stranger = connectClient();
    stranger->send(QStringLiteral(R"({"command":"PRINT","PATH":"/etc/shadow"})"));
    stranger->send(QStringLiteral(R"({"command":"SPOOLERSTART"})"));
    EXPECT_EQ(callsAfterHandling(*stranger), QStringList());
    EXPECT_TRUE(log.text().contains(QStringLiteral("PRINT ignored")));

    auto printer = connectClient();
    registerAs(*printer, "ZRPRINT");
    // A path that is no document: answered, logged, offered to nobody.
    const QString missing = FRoot.filePath(QStringLiteral("missing.pdf"));
    const QString empty = FRoot.filePath(QStringLiteral("empty.pdf"));
    QFile emptyFile(empty);
    ASSERT_TRUE(emptyFile.open(QIODevice::WriteOnly));
    emptyFile.close();
    struct Bad {
        QString path;
        QString logged;
    };
    const Bad bad[] = {{missing, QStringLiteral("PRINT- File not exists: ") + missing},
                       {FRoot.path(), QStringLiteral("PRINT- File not exists: ") + FRoot.path()},
                       {empty, QStringLiteral("PRINT- Empty file: ") + empty}};
    int answers = 0;
    for (const Bad& b : bad) {
        const int before = int(journal().size());
        printer->send(QStringLiteral(R"({"command":"PRINT","PATH":"%1"})").arg(b.path));
        ASSERT_TRUE(printer->waitForLines(++answers));
        EXPECT_EQ(printer->lines().last(), QStringLiteral(R"({"command":"RECIVED"})"));
        EXPECT_EQ(callsAfterHandling(*printer).mid(before), QStringList()) << b.path.toStdString();
        EXPECT_TRUE(log.text().contains(b.logged)) << b.logged.toStdString();
    }

    const QString existing = FRoot.filePath(QStringLiteral("job.pdf"));
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4\n");
    file.close();
    const int before = int(journal().size());
    printer->send(QStringLiteral(R"({"command":"PRINT","PATH":"%1"})").arg(existing));
    printer->send(QStringLiteral(R"({"command":"SPOOLERSTART"})"));
    printer->send(QStringLiteral(R"({"command":"SPOOLEREND"})"));
    EXPECT_EQ(callsAfterHandling(*printer).mid(before),
              QStringList({"IsSendFileControlPrinterStopped()", "SendFileToControlPrinter(" + existing + ")",
                           "IsSendFileControlPrinterStopped()", "ShowRemotePrinterWindow(0,0,0,0)"}));
    ASSERT_TRUE(printer->waitForLines(answers + 3));
    answers += 3;

    // After "Abort" the component's printing is stopped: each command is still answered, and
    // neither the window nor a sending follows.
    form.script(QStringLiteral("IsSendFileControlPrinterStopped"), true);
    const int stoppedBefore = int(journal().size());
    printer->send(QStringLiteral(R"({"command":"SPOOLERSTART"})"));
    printer->send(QStringLiteral(R"({"command":"PRINT","PATH":"%1"})").arg(existing));
    printer->send(QStringLiteral(R"({"command":"SPOOLEREND"})"));
    EXPECT_EQ(callsAfterHandling(*printer).mid(stoppedBefore),
              QStringList({"IsSendFileControlPrinterStopped()", "IsSendFileControlPrinterStopped()"}));
    ASSERT_TRUE(printer->waitForLines(answers + 3));
    EXPECT_EQ(printer->lines().mid(answers), QStringList(3, QStringLiteral(R"({"command":"RECIVED"})")));
}

TEST_F(PipeServerClientsTest, EachPendingPrintFileIsOfferedOnce) {
    ProgramLogCapture log;
    auto preview = connectClient();
    registerAs(*preview, "ZRPRPRW");
    server->addPendingPrintFile(QStringLiteral("/tmp/first.pdf"));
    server->addPendingPrintFile(QStringLiteral("/tmp/second.pdf"));
    for (int i = 0; i < 3; ++i)
        preview->send(QStringLiteral(R"({"command":"WHTOPRINT"})"));
    callsAfterHandling(*preview);
    ASSERT_TRUE(preview->waitForLines(2));
    EXPECT_EQ(preview->lines(), QStringList({R"({"command":"PRTHIFI","file":"/tmp/first.pdf"})",
                                             R"({"command":"PRTHIFI","file":"/tmp/second.pdf"})"}));
    EXPECT_TRUE(log.text().contains(QStringLiteral("GC_WHTOPRINT file to print void")));
}

}  // namespace
