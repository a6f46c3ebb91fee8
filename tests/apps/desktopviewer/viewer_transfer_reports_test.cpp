// The session's transfers as the file-transfer viewer hears of them through the main program: each
// event of a transfer this side started, and of a clipboard file, is one FILETRANS line; a row
// keeps the name and folder it began with through its verification to its end, a progress that
// did not move a whole percent sends nothing, and an event raised once the reports are gone does
// nothing.

#include "apps/desktopviewer/viewer_transfer_reports.h"
#include "foundation/pipe_json.h"
#include "tests/support/qt_gtest_printers.h"
#include "transport/zrtc_file_transfer.h"

#include <gtest/gtest.h>

namespace {

QString Summary(const QString& line) {
    const PipeJsonReader read(line);
    return QStringList{read.textOr("$.command"), read.textOr("$.idfile"), read.textOr("$.FileName"),
                       read.textOr("$.destination"), read.textOr("$.operation"), read.textOr("$.status"),
                       read.textOr("$.progress"), read.textOr("$.OnClipboard")}
        .join(QLatin1Char(' '));
}

TEST(ViewerTransferReportsTest, EachEventOfTheSessionsTransfersIsOneLine) {
    QStringList lines;
    TZRTCFileTransfer engine(false);
    auto reports = std::make_shared<ViewerTransferReports>([&](const QString& line) { lines << Summary(line); });
    ViewerTransferReports::Bind(reports, engine);

    engine.OnAddFileToList(QStringLiteral("F1"), QStringLiteral("222"), 1000, QStringLiteral("a.bin"),
                           QStringLiteral("C:\\in\\"), TTSend);
    engine.OnSendBytes(QStringLiteral("F1"), 100, 1000, 100);
    engine.OnSendBytes(QStringLiteral("F1"), 1, 1000, 101);  // still 10 %
    engine.OnSendBytes(QStringLiteral("F1"), 899, 1000, 1000);
    engine.OnFileComplete(QStringLiteral("F1"), QStringLiteral("222"), 1000, QStringLiteral("C:\\in\\a.bin"), 0,
                          FTS_Verifying, 1);
    engine.OnFileComplete(QStringLiteral("F1"), QStringLiteral("222"), 1000, QStringLiteral("C:\\in\\a.bin"), 0,
                          FTS_Completed, 1);
    engine.OnReceiveBytes(QStringLiteral("F1"), 1, 1000, 1000);  // ended: nothing more
    engine.OnTrasnferFileHostEvent(QStringLiteral("F2"), QStringLiteral("222"), 10, QStringLiteral("/tmp/clip/x/b.txt"),
                                   QStringLiteral("C:\\tmp\\clip\\"), TTReceive, FTS_Completed, 0, 0, TFT_Complete, true,
                                   false);
    EXPECT_EQ(lines, (QStringList{
                         QStringLiteral("FILETRANS F1 a.bin C:\\in\\ SEND WAITING 0 0"),
                         QStringLiteral("FILETRANS F1 a.bin C:\\in\\ SEND TRANSFERING 10 0"),
                         QStringLiteral("FILETRANS F1 a.bin C:\\in\\ SEND TRANSFERING 100 0"),
                         QStringLiteral("FILETRANS F1 a.bin C:\\in\\ SEND VERIFING 100 0"),
                         QStringLiteral("FILETRANS F1 a.bin C:\\in\\ SEND COMPLETED 100 0"),
                         QStringLiteral("FILETRANS F2 /tmp/clip/x/b.txt C:\\tmp\\clip\\ RECEIVE COMPLETED 100 1"),
                     }));
    EXPECT_EQ(reports->Running(), 0);

    lines.clear();
    reports.reset();
    engine.OnAddFileToList(QStringLiteral("F3"), QStringLiteral("222"), 1, QStringLiteral("c"), QString(), TTSend);
    EXPECT_TRUE(lines.isEmpty());
}

}  // namespace
