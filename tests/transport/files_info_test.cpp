#include "foundation/transfer_file_id.h"
#include "transport/files_info.h"
#include "tests/support/qt_gtest_printers.h"

#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

IFileInfoPtr Entry(const QString& name, const QString& dest = QStringLiteral("C:\\In"), int64_t size = 10) {
    return TFileInfo::create({.OnFileTransfer = true,
                              .IdDesktopControl = QStringLiteral("111222333"),
                              .FileName = name,
                              .DestPath = dest,
                              .Size = size,
                              .Host = QStringLiteral("444555666"),
                              .Receive = true,
                              .DeviceSource = QStringLiteral("PC"),
                              .DeviceDest = QStringLiteral("PC")});
}

TEST(TFileInfo, CarriesTheTransfersIdentifier) {
    const IFileInfoPtr info = Entry(QStringLiteral("a.txt"));
    EXPECT_EQ(info->GetID(), MakeTransferFileId("a.txt", "444555666", "111222333", "C:\\In", "PC"));
    EXPECT_EQ(info->GetTransferType(), TTReceive);
    EXPECT_FALSE(info->GetTransferComplete());
    EXPECT_EQ(info->GetSize(), 10);
    const IFileInfoPtr sending = TFileInfo::create({.IdDesktopControl = "1",
                                                    .FileName = "b",
                                                    .DestPath = "C:\\",
                                                    .Host = "2",
                                                    .DeviceSource = "PC",
                                                    .DeviceDest = "PC",
                                                    .OnClipboard = true});
    EXPECT_EQ(sending->GetTransferType(), TTSend);
    EXPECT_TRUE(sending->GetOnClipboard());
}

TEST(TFileInfo, TheLogIsMadeOnTheFirstActivationWithAPath) {
    QTemporaryDir dir;
    auto info = std::static_pointer_cast<TFileInfo>(TFileInfo::create({.IdDesktopControl = "1",
                                                                       .FileName = "b",
                                                                       .DestPath = "C:\\",
                                                                       .Host = "2",
                                                                       .DeviceSource = "PC",
                                                                       .DeviceDest = "PC",
                                                                       .DebugMode = true,
                                                                       .ActiveLog = true,
                                                                       .LogPath = dir.path() + "/"}));
    EXPECT_TRUE(info->GetLogActive());
    EXPECT_FALSE(info->HasLog());
    info->SetLogActive(true);
    EXPECT_TRUE(info->HasLog());
}

TEST(TFilesInfo, SameInputsReplaceKeepingThePlace) {
    TFilesInfo pending;
    pending.AddOrReplace(Entry("first"));
    pending.AddOrReplace(Entry("second"));
    pending.AddOrReplace(Entry("third"));
    const IFileInfoPtr again = Entry("first", "C:\\In", 99);
    EXPECT_TRUE(pending.Exists(again->GetID()));
    pending.AddOrReplace(again);
    pending.AddOrReplace(nullptr);
    EXPECT_EQ(pending.Count(), 3);
    const QList<IFileInfoPtr> ordered = pending.ToArray();
    ASSERT_EQ(ordered.size(), 3);
    EXPECT_EQ(ordered[0]->GetFileName(), QStringLiteral("first"));
    EXPECT_EQ(ordered[0]->GetSize(), 99);
    EXPECT_EQ(ordered[1]->GetFileName(), QStringLiteral("second"));
    EXPECT_EQ(ordered[2]->GetFileName(), QStringLiteral("third"));

    IFileInfoPtr found;
    EXPECT_TRUE(pending.TryGetFileInfo(ordered[1]->GetID(), found));
    EXPECT_EQ(found, ordered[1]);
    EXPECT_TRUE(pending.Remove(found));
    EXPECT_FALSE(pending.Remove(found));
    EXPECT_FALSE(pending.Remove(nullptr));
    EXPECT_EQ(pending.RemoveById(ordered[2]->GetID()), ordered[2]);
    EXPECT_EQ(pending.RemoveById(ordered[2]->GetID()), nullptr);
    pending.Clear();
    EXPECT_EQ(pending.Count(), 0);
}

TEST(TFilesInfo, WithFileInfoOfAnUnknownIdentifierCallsNothing) {
    TFilesInfo pending;
    const IFileInfoPtr entry = Entry("x");
    pending.AddOrReplace(entry);
    bool called = false;
    EXPECT_FALSE(pending.WithFileInfo(QStringLiteral("0123"), [&](const IFileInfoPtr&) { called = true; }));
    EXPECT_FALSE(called);
    EXPECT_FALSE(pending.WithFileInfo(entry->GetID(), nullptr));
    EXPECT_TRUE(pending.WithFileInfo(entry->GetID(), [&](const IFileInfoPtr& info) { called = info == entry; }));
    EXPECT_TRUE(called);
}

TEST(TFilesInfo, ARaceToRemoveHasOneWinner) {
    TFilesInfo pending;
    for (int round = 0; round < 200; ++round) {
        const IFileInfoPtr entry = Entry(QStringLiteral("f%1").arg(round));
        pending.AddOrReplace(entry);
        std::atomic<int> winners{0};
        std::thread a([&] { winners += pending.Remove(entry) ? 1 : 0; });
        std::thread b([&] { winners += pending.Remove(entry) ? 1 : 0; });
        a.join();
        b.join();
        EXPECT_EQ(winners.load(), 1);
    }
    EXPECT_EQ(pending.Count(), 0);
}

}  // namespace
