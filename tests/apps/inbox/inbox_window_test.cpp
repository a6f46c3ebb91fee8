// The inbox viewer's window in this process, offscreen, linked to a real pipe server that plays
// the main program: the invitations read from the window, the user's choices reaching the pipe.

#include "apps/inbox/inbox_program.h"
#include "platform/data_roots.h"
#include "platform/pipe_server.h"
#include "tests/support/pipe_event_recorder.h"
#include "tests/support/qt_gtest_printers.h"
#include "tests/support/qt_pump_until.h"

#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

class InboxWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        DataRoots::setDataRoot(FRoot.path());
        FServer = std::make_unique<PipeServer>(PipeServerOptions{
            .pipeName = QStringLiteral("clientremotepipeipworks%1").arg(::getpid()), .events = FEvents.serverEvents()});
        ASSERT_TRUE(FServer->listen()) << FServer->errorText().toStdString();
        FProgram = std::make_unique<InboxProgram>(
            CompanionCommandLines::parse({QStringLiteral("ZandrexRemote"), QStringLiteral("-language=English"),
                                          QStringLiteral("-pid=%1").arg(::getpid())}),
            InboxProgramParts{.ended = [this] { FEnded = true; }});
        ASSERT_TRUE(FProgram->start(::getpid()));
        ASSERT_TRUE(FEvents.waitForConnection());
        FConnection = FEvents.connectionId();
        ASSERT_TRUE(FEvents.waitForLines(FConnection, 2));
        EXPECT_EQ(FEvents.lines(FConnection), (QStringList{QStringLiteral(R"({"command":"WHOIAM","clienttype":"INBOX"})"),
                                                          QStringLiteral(R"({"command":"GIVEMEINVITE"})")}));
    }
    void TearDown() override {
        FProgram.reset();
        FServer.reset();
        DataRoots::setDataRoot(QString());
    }

    void tell(const QString& line) { ASSERT_TRUE(FServer->SendLine(FConnection, line).ok()); }
    QTableWidget* table() { return FProgram->window().findChild<QTableWidget*>(QStringLiteral("InviteTable")); }
    QPushButton* button(const char* name) { return FProgram->window().findChild<QPushButton*>(QLatin1String(name)); }
    QString cell(int row, int column) { return table()->item(row, column) ? table()->item(row, column)->text() : QString(); }
    QString nextLine(int before) {
        PumpQtUntil([&] { return FEvents.lines(FConnection).size() > before; }, 10s);
        return FEvents.lines(FConnection).value(before);
    }

    QTemporaryDir FRoot;
    PipeEventRecorder FEvents;
    std::unique_ptr<PipeServer> FServer;
    std::unique_ptr<InboxProgram> FProgram;
    int FConnection = 0;
    bool FEnded = false;
};

TEST_F(InboxWindowTest, TheInvitationsShowAndTheUsersChoicesReachTheMainProgram) {
    EXPECT_TRUE(FProgram->window().isVisible());
    tell(QStringLiteral(R"({"command":"INVITELIST","invites":[)"
                        R"({"id":"7","code":"C7","note":"help me","remoteIdFrom":"987654321","arrivalDate":"today",)"
                        R"("allowFileSharing":"1","allowOnlyVieving":"0","shareClipboard":"1","needApprovation":"0"},)"
                        R"({"id":"8","code":"C8","note":"second","remoteIdFrom":"555666777","arrivalDate":"yesterday"},)"
                        R"({"id":"9","code":"C9","note":"third","remoteIdFrom":"111222333","arrivalDate":"earlier"}]})"));
    ASSERT_TRUE(PumpQtUntil([&] { return table()->rowCount() == 3; }, 10s));
    EXPECT_EQ(cell(0, 0), QStringLiteral("987654321"));
    EXPECT_EQ(cell(0, 1), QStringLiteral("help me"));
    EXPECT_EQ(cell(0, 2), QStringLiteral("today"));
    EXPECT_FALSE(button("ConnectButton")->isEnabled());

    const int before = FEvents.lines(FConnection).size();
    table()->setCurrentCell(0, 0);
    button("ConnectButton")->click();
    EXPECT_EQ(nextLine(before), QStringLiteral(R"({"command":"OTPCONN","id":"7","code":"C7","AllowFileSharing":"1",)"
                                               R"("AllowOnlyVieving":"0","ShareClipboard":"1","NeedApprovation":"0"})"));
    ASSERT_EQ(table()->rowCount(), 2);
    table()->setCurrentCell(0, 0);
    button("DeleteButton")->click();
    EXPECT_EQ(nextLine(before + 1), QStringLiteral(R"({"command":"DELETEBYID","id":"8"})"));
    EXPECT_EQ(cell(0, 1), QStringLiteral("third"));
    button("DeleteAllButton")->click();
    EXPECT_EQ(nextLine(before + 2), QStringLiteral(R"({"command":"DELETEALL"})"));
    EXPECT_EQ(table()->rowCount(), 0);
}

TEST_F(InboxWindowTest, HostileListsChangeNothingAndThePipesEndEndsTheViewer) {
    tell(QStringLiteral(R"({"command":"INVITELIST","invites":[{"id":"7","note":"kept"}]})"));
    ASSERT_TRUE(PumpQtUntil([&] { return table()->rowCount() == 1; }, 10s));
    for (const char* line : {"{", R"({"command":"INVITELIST","invites":[{"note":"no id"}]})", R"({"command":"INVITELIST"})"})
        tell(QString::fromUtf8(line));
    tell(QStringLiteral(R"({"command":"CHANGELANG","language":"Deutsch"})"));
    FServer.reset();
    ASSERT_TRUE(PumpQtUntil([&] { return FEnded; }, 10s));
    EXPECT_EQ(table()->rowCount(), 1);
    EXPECT_EQ(cell(0, 1), QStringLiteral("kept"));
}

}  // namespace
