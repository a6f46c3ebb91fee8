// What the file-transfer viewer is told of each event of a host-side transfer: nothing while no
// viewer runs; waiting, progress rounded to the nearest whole percent, and the completion with the
// transfer's own status.

#include "ui/file_transfer_viewer_events.h"

#include <gtest/gtest.h>

namespace {

struct ViewerCase {
    const char* name;
    TFT_Event event;
    TZRTCFileTrasnferStatus status;
    int64_t done;
    int64_t size;
    const char* expectedStatus;
    int32_t expectedProgress;
};

TEST(FileTransferInfoForViewer, EachEventGivesItsStatusAndProgress) {
    const ViewerCase cases[] = {
        {"added", TFT_Add, FTS_Transferring, 0, 1000, "WAITING", 0},
        {"a third, rounded down", TFT_Progress, FTS_Transferring, 333, 1000, "TRANSFERING", 33},
        {"two thirds, rounded up", TFT_Progress, FTS_Transferring, 2, 3, "TRANSFERING", 67},
        {"half of a percent rounds up", TFT_Progress, FTS_Transferring, 5, 1000, "TRANSFERING", 1},
        {"beyond 4 GiB", TFT_Progress, FTS_Transferring, 4500000000, 9000000000, "TRANSFERING", 50},
        {"an empty file is whole", TFT_Progress, FTS_Transferring, 0, 0, "TRANSFERING", 100},
        {"completed", TFT_Complete, FTS_Completed, 10, 10, "COMPLETED", 100},
        {"verifying", TFT_Complete, FTS_Verifying, 10, 10, "VERIFING", 100},
        {"failed", TFT_Complete, FTS_FileError, 3, 10, "ERROR", 100},
        {"cancelled", TFT_Complete, FTS_Cancelled, 3, 10, "CANCELLED", 100},
        {"in use", TFT_Complete, FTS_FileInUse, 0, 10, "FILEINUSE", 100},
    };
    for (const ViewerCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<FileTransferInfo> info = FileTransferInfoForViewer(
            {.idFile = QStringLiteral("F1"), .idHost = QStringLiteral("123456789"), .fileSize = c.size,
             .FileName = QStringLiteral("a.txt"), .DestPath = QStringLiteral("/tmp/in"), .TransferType = TTReceive,
             .FileStatus = c.status, .TotalBytesSendedOfFile = c.done, .Event = c.event, .OnClipboard = true,
             .DragAndDropFile = false},
            4242);
        ASSERT_TRUE(info.has_value());
        EXPECT_EQ(info->status, QLatin1String(c.expectedStatus));
        EXPECT_EQ(info->progress, c.expectedProgress);
        EXPECT_EQ(info->idfile, QStringLiteral("F1"));
        EXPECT_EQ(info->control, QStringLiteral("123456789"));
        EXPECT_EQ(info->filesize, c.size);
        EXPECT_EQ(info->destination, QStringLiteral("/tmp/in"));
        EXPECT_EQ(info->operation, QStringLiteral("RECEIVE"));
        EXPECT_TRUE(info->OnClipboard);
        EXPECT_FALSE(info->DragDropFile);
    }
}

TEST(FileTransferInfoForViewer, TheOperationFollowsTheTransferTypeAndNoViewerHearsNothing) {
    FileTransferHostEvent event{.idFile = QStringLiteral("F2"), .fileSize = 1, .Event = TFT_Add};
    const std::pair<TTRansferType, const char*> operations[] = {{TTSend, "SEND"}, {TTReceive, "RECEIVE"}, {TTUnknow, ""}};
    for (const auto& [type, text] : operations) {
        event.TransferType = type;
        EXPECT_EQ(FileTransferInfoForViewer(event, 1)->operation, QLatin1String(text));
    }
    EXPECT_FALSE(FileTransferInfoForViewer(event, 0).has_value());
}

}  // namespace
