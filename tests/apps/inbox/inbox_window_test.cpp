// The inbox viewer's window in this process, offscreen, linked to a real pipe server that plays
// the main program: the invitations read from the window, the user's choices reaching the pipe.

#include "apps/inbox/inbox_program.h"
#include "tests/support/main_program_pipe_end.h"
#include "tests/support/qt_gtest_printers.h"
#include "tests/support/qt_pump_until.h"

#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

class InboxWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FMain.listening());
        FProgram = std::make_unique<InboxProgram>(
            CompanionCommandLines::parse({QStringLiteral("ZandrexRemote"), QStringLiteral("-language=English"),
                                          QStringLiteral("-pid=%1").arg(::getpid())}),
            InboxProgramParts{.ended = [this] { FEnded = true; }});
        ASSERT_TRUE(FProgram->start(::getpid()));
        ASSERT_EQ(FMain.awaitCompanion(2), (QStringList{QStringLiteral(R"({"command":"WHOIAM","clienttype":"INBOX"})"),
                                                        QStringLiteral(R"({"command":"GIVEMEINVITE"})")}));
    }
    void TearDown() override { FProgram.reset(); }

    void tell(const QString& line) { ASSERT_TRUE(FMain.tell(line)); }
    QTableWidget* table() { return FProgram->window().findChild<QTableWidget*>(QStringLiteral("InviteTable")); }
    QPushButton* button(const char* name) { return FProgram->window().findChild<QPushButton*>(QLatin1String(name)); }
    QString cell(int row, int column) { return table()->item(row, column) ? table()->item(row, column)->text() : QString(); }

    MainProgramPipeEnd FMain;
    std::unique_ptr<InboxProgram> FProgram;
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
    // A row made current without being chosen, as the table does when it takes the focus.
    table()->selectionModel()->setCurrentIndex(table()->model()->index(0, 0), QItemSelectionModel::NoUpdate);
    EXPECT_FALSE(button("ConnectButton")->isEnabled());
    EXPECT_FALSE(button("DeleteButton")->isEnabled());

    const int before = FMain.lines().size();
    table()->setCurrentCell(0, 0);
    button("ConnectButton")->click();
    EXPECT_EQ(FMain.lineAfter(before), QStringLiteral(R"({"command":"OTPCONN","id":"7","code":"C7","AllowFileSharing":"1",)"
                                               R"("AllowOnlyVieving":"0","ShareClipboard":"1","NeedApprovation":"0"})"));
    ASSERT_EQ(table()->rowCount(), 2);
    table()->setCurrentCell(0, 0);
    button("DeleteButton")->click();
    EXPECT_EQ(FMain.lineAfter(before + 1), QStringLiteral(R"({"command":"DELETEBYID","id":"8"})"));
    EXPECT_EQ(cell(0, 1), QStringLiteral("third"));
    button("DeleteAllButton")->click();
    EXPECT_EQ(FMain.lineAfter(before + 2), QStringLiteral(R"({"command":"DELETEALL"})"));
    EXPECT_EQ(table()->rowCount(), 0);
}

TEST_F(InboxWindowTest, HostileListsChangeNothingAndThePipesEndEndsTheViewer) {
    tell(QStringLiteral(R"({"command":"INVITELIST","invites":[{"id":"7","note":"kept"}]})"));
    ASSERT_TRUE(PumpQtUntil([&] { return table()->rowCount() == 1; }, 10s));
    for (const char* line : {"{", R"({"command":"INVITELIST","invites":[{"note":"no id"}]})", R"({"command":"INVITELIST"})"})
        tell(QString::fromUtf8(line));
    tell(QStringLiteral(R"({"command":"CHANGELANG","language":"Deutsch"})"));
    FMain.close();
    ASSERT_TRUE(PumpQtUntil([&] { return FEnded; }, 10s));
    EXPECT_EQ(table()->rowCount(), 1);
    EXPECT_EQ(cell(0, 1), QStringLiteral("kept"));
}

}  // namespace
