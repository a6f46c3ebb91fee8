#include "apps/fileviewer/transfer_table.h"
#include "tests/support/qt_gtest_printers.h"

#include <gtest/gtest.h>

using FileViewerWords::Direction;
using FileViewerWords::TransferEvent;

namespace {

TransferEvent Event(const QString& id, const QString& status, int progress, Direction direction = Direction::Receive,
                    const QString& peer = QStringLiteral("987654321")) {
    return TransferEvent{.idFile = id,
                         .fileName = id + QStringLiteral(".bin"),
                         .destination = QStringLiteral("C:\\home\\u\\Downloads"),
                         .peer = peer,
                         .direction = direction,
                         .status = status,
                         .progress = progress,
                         .size = 2048};
}

QString Cell(const TransferTable& list, int row, int column) { return list.index(row, column).data().toString(); }

TEST(TransferTableTest, EachFileKeepsOneRowThatFollowsItsEvents) {
    TransferTable list;
    EXPECT_EQ(list.apply(Event(QStringLiteral("A"), QStringLiteral("WAITING"), 0)), 0);
    EXPECT_EQ(list.apply(Event(QStringLiteral("B"), QStringLiteral("WAITING"), 0, Direction::Send)), 1);
    EXPECT_EQ(list.apply(Event(QStringLiteral("A"), QStringLiteral("TRANSFERING"), 55)), 0);
    ASSERT_EQ(list.rowCount(), 2);
    EXPECT_EQ(Cell(list, 0, TransferTable::NameColumn), QStringLiteral("A.bin"));
    EXPECT_EQ(Cell(list, 0, TransferTable::ProgressColumn), QStringLiteral("55"));
    EXPECT_EQ(Cell(list, 0, TransferTable::StatusColumn), QStringLiteral("Transferring"));
    EXPECT_EQ(Cell(list, 0, TransferTable::DirectionColumn), QStringLiteral("Received"));
    EXPECT_EQ(Cell(list, 1, TransferTable::DirectionColumn), QStringLiteral("Sent"));
    EXPECT_EQ(Cell(list, 1, TransferTable::PeerColumn), QStringLiteral("987654321"));
    EXPECT_TRUE(list.running(0));
    EXPECT_FALSE(list.openable(0));

    list.apply(Event(QStringLiteral("A"), QStringLiteral("COMPLETED"), 100));
    EXPECT_FALSE(list.running(0));
    EXPECT_TRUE(list.openable(0));
    list.apply(Event(QStringLiteral("B"), QStringLiteral("COMPLETED"), 100, Direction::Send));
    EXPECT_FALSE(list.openable(1)) << "a sent file has no local folder to open";
}

TEST(TransferTableTest, AControllerThatLeftInterruptsOnlyItsRunningRows) {
    TransferTable list;
    list.apply(Event(QStringLiteral("A"), QStringLiteral("TRANSFERING"), 10));
    list.apply(Event(QStringLiteral("B"), QStringLiteral("COMPLETED"), 100));
    list.apply(Event(QStringLiteral("C"), QStringLiteral("TRANSFERING"), 10, Direction::Send, QStringLiteral("111222333")));
    list.peerLeft(QStringLiteral("987654321"));
    EXPECT_FALSE(list.running(0));
    EXPECT_EQ(Cell(list, 0, TransferTable::StatusColumn), QStringLiteral("Interrupted"));
    EXPECT_EQ(Cell(list, 1, TransferTable::StatusColumn), QStringLiteral("Completed"));
    EXPECT_TRUE(list.running(2));
}

TEST(TransferTableTest, AFullListMakesRoomWithItsOldestFinishedRow) {
    TransferTable list;
    list.apply(Event(QStringLiteral("running"), QStringLiteral("TRANSFERING"), 1));
    for (int i = 1; i < TransferTable::kMaxRows; ++i)
        list.apply(Event(QString::number(i), QStringLiteral("COMPLETED"), 100));
    list.apply(Event(QStringLiteral("new"), QStringLiteral("WAITING"), 0));
    ASSERT_EQ(list.rowCount(), TransferTable::kMaxRows);
    EXPECT_EQ(Cell(list, 0, TransferTable::NameColumn), QStringLiteral("running.bin"));
    EXPECT_EQ(Cell(list, 1, TransferTable::NameColumn), QStringLiteral("2.bin"));
    // Rows keep answering to their own file after the move.
    EXPECT_EQ(list.apply(Event(QStringLiteral("new"), QStringLiteral("TRANSFERING"), 3)), TransferTable::kMaxRows - 1);
    EXPECT_EQ(list.apply(Event(QStringLiteral("2"), QStringLiteral("COMPLETED"), 100)), 1);
}

TEST(TransferTableTest, WirePathsBecomeLocalFolders) {
    const struct {
        const char* destination;
        const char* folder;
    } cases[] = {
        {"C:\\home\\u\\Downloads", "/home/u/Downloads"},
        {"C:/home/u", "/home/u"},
        {"C:\\", "/"},
        {"/home/u/Desktop", "/home/u/Desktop"},
        {"relative\\folder", ""},
        {"", ""},
        {"CC:\\x", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TransferTable::localFolder(QString::fromUtf8(c.destination)), QString::fromUtf8(c.folder)) << c.destination;
}

}  // namespace
