// The file-transfer viewer's window in this process, offscreen, linked to a real pipe server that
// plays the main program: rows read from the window, the user's clicks reaching the pipe.

#include "apps/fileviewer/file_viewer_program.h"
#include "tests/support/main_program_pipe_end.h"
#include "tests/support/qt_gtest_printers.h"
#include "tests/support/qt_pump_until.h"

#include <QAbstractItemModel>
#include <QPushButton>
#include <QTableView>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

class FileViewerWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FMain.listening());
        FProgram = std::make_unique<FileViewerProgram>(
            CompanionCommandLines::parse({QStringLiteral("ZandrexRemote"), QStringLiteral("-language=English"),
                                          QStringLiteral("-pid=%1").arg(::getpid()), QStringLiteral("-shareclipboard=0")}),
            FileViewerProgramParts{.openFolder = [this](const QString& folder) { FOpened << folder; },
                                   .ended = [this] { FEnded = true; }});
        ASSERT_TRUE(FProgram->start(::getpid()));
        ASSERT_EQ(FMain.awaitCompanion(1), QStringList{QStringLiteral(R"({"command":"WHOIAM","clienttype":"CLIREW"})")});
    }
    void TearDown() override { FProgram.reset(); }

    void tell(const QString& line) { ASSERT_TRUE(FMain.tell(line)); }
    void transfer(const char* id, const char* status, int progress, const char* operation = "RECEIVE",
                  const char* onClipboard = "0") {
        tell(QStringLiteral(R"({"command":"FILETRANS","idfile":"%1","FileName":"%1.txt","destination":"C:\\home\\u\\in",)"
                            R"("progress":"%2","control":"987654321","operation":"%3","status":"%4","filesize":"4096",)"
                            R"("OnClipboard":"%5","DragDropFile":"0"})")
                 .arg(QLatin1String(id))
                 .arg(progress)
                 .arg(QLatin1String(operation), QLatin1String(status), QLatin1String(onClipboard)));
    }

    QTableView* table() { return FProgram->window().findChild<QTableView*>(QStringLiteral("TransferTable")); }
    QPushButton* button(const char* name) { return FProgram->window().findChild<QPushButton*>(QLatin1String(name)); }
    // The text the window shows in a cell.
    QString shown(int row, int column) { return table()->model()->index(row, column).data().toString(); }
    bool showsRows(int rows) {
        return PumpQtUntil([&] { return table()->model()->rowCount() == rows; }, 10s);
    }
    void select(int row) { table()->setCurrentIndex(table()->model()->index(row, 0)); }

    MainProgramPipeEnd FMain;
    std::unique_ptr<FileViewerProgram> FProgram;
    QStringList FOpened;
    bool FEnded = false;
};

TEST_F(FileViewerWindowTest, ATransferShowsItsRowAndItsProgressUpToTheEnd) {
    EXPECT_FALSE(FProgram->window().isVisible());
    transfer("AAA", "WAITING", 0);
    ASSERT_TRUE(showsRows(1));
    EXPECT_TRUE(FProgram->window().isVisible()) << "a transfer that begins brings the window up";
    EXPECT_EQ(shown(0, TransferTable::NameColumn), QStringLiteral("AAA.txt"));
    EXPECT_EQ(shown(0, TransferTable::PeerColumn), QStringLiteral("987654321"));
    EXPECT_EQ(shown(0, TransferTable::StatusColumn), QStringLiteral("Waiting"));
    for (int progress : {25, 50, 100})
        transfer("AAA", "TRANSFERING", progress);
    transfer("AAA", "COMPLETED", 100);
    ASSERT_TRUE(PumpQtUntil([&] { return shown(0, TransferTable::StatusColumn) == QStringLiteral("Completed"); }, 10s));
    EXPECT_EQ(shown(0, TransferTable::ProgressColumn), QStringLiteral("100"));
    EXPECT_EQ(table()->model()->rowCount(), 1);

    select(0);
    EXPECT_FALSE(button("CancelButton")->isEnabled());
    ASSERT_TRUE(button("OpenFolderButton")->isEnabled());
    button("OpenFolderButton")->click();
    EXPECT_EQ(FOpened, QStringList{QStringLiteral("/home/u/in")});
}

TEST_F(FileViewerWindowTest, CancelReachesTheTransferByTheWordItsKindTakes) {
    transfer("DROP", "TRANSFERING", 10, "SEND");
    transfer("CLIP", "TRANSFERING", 10, "RECEIVE", "1");
    ASSERT_TRUE(showsRows(2));
    const int before = FMain.lines().size();

    select(0);
    ASSERT_TRUE(button("CancelButton")->isEnabled());
    EXPECT_FALSE(button("OpenFolderButton")->isEnabled());
    button("CancelButton")->click();
    EXPECT_EQ(FMain.lineAfter(before), QStringLiteral(R"({"command":"ABORTDDF","idfile":"DROP","peer":"987654321"})"));

    select(1);
    button("CancelButton")->click();
    EXPECT_EQ(FMain.lineAfter(before + 1),
              QStringLiteral(R"({"command":"ABORTCLIP","peer":"987654321","files":[{"id":"CLIP","peer":"987654321"}]})"));
}

TEST_F(FileViewerWindowTest, AControllerThatLeavesEndsItsRowsAndHostileLinesChangeNothing) {
    transfer("AAA", "TRANSFERING", 30);
    ASSERT_TRUE(showsRows(1));
    for (const char* line : {"{", R"({"command":"FILETRANS","idfile":"","operation":"SEND"})",
                             R"({"command":"FILETRANS","idfile":"B","operation":"MOVE"})", R"({"command":7})", "[]"})
        tell(QString::fromUtf8(line));
    tell(QStringLiteral(R"({"command":"CTRDISCONNECT","control":"987654321"})"));
    ASSERT_TRUE(PumpQtUntil([&] { return shown(0, TransferTable::StatusColumn) == QStringLiteral("Interrupted"); }, 10s));
    EXPECT_EQ(table()->model()->rowCount(), 1);
    select(0);
    EXPECT_FALSE(button("CancelButton")->isEnabled());
}

TEST_F(FileViewerWindowTest, ShowAppShowsTheWindowAndTheEndOfThePipeEndsTheProgram) {
    tell(QStringLiteral(R"({"command":"SHOWAPP"})"));
    ASSERT_TRUE(PumpQtUntil([&] { return FProgram->window().isVisible(); }, 10s));
    FMain.close();
    EXPECT_TRUE(PumpQtUntil([&] { return FEnded; }, 10s));
}

}  // namespace
