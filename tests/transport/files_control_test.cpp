#include "transport/files_control.h"

#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Receiving records need no file until a chunk comes: enough to exercise the registry.
IFileControlPtr Record(const QTemporaryDir& dir, const QString& name) {
    return CreateFileControl({.OnFileTransfer = true,
                              .ChunkSize = 1000,
                              .IdDesktopControl = "111222333",
                              .FileName = name,
                              .IdFromTo = "444555666",
                              .TempPath = dir.path() + "/tmp",
                              .DeviceSource = "PC",
                              .DeviceDest = "PC",
                              .DestPath = dir.path() + "/in"});
}

TEST(TFilesControl, KeepsOneRecordPerIdentifierInOrderOfAddition) {
    QTemporaryDir dir;
    TFilesControl running;
    const IFileControlPtr a = Record(dir, "a.bin");
    const IFileControlPtr b = Record(dir, "b.bin");
    const IFileControlPtr aAgain = Record(dir, "a.bin");
    ASSERT_EQ(a->Facts().Id, aAgain->Facts().Id);
    running.AddOrReplace(a);
    running.AddOrReplace(b);
    running.AddOrReplace(aAgain);
    EXPECT_EQ(running.Count(), 2);
    EXPECT_EQ(running.ToArray(), QList<IFileControlPtr>({aAgain, b}));
    IFileControlPtr found;
    EXPECT_TRUE(running.TryGetControl(b->Facts().Id, found));
    EXPECT_EQ(found, b);
    EXPECT_FALSE(running.Remove(Record(dir, "never-added.bin")));
    EXPECT_TRUE(running.Remove(b));
    EXPECT_FALSE(running.TryGetControl(b->Facts().Id, found));
}

TEST(TFilesControl, ReadersAndWritersShareIt) {
    QTemporaryDir dir;
    TFilesControl running;
    QList<IFileControlPtr> records;
    for (int i = 0; i < 50; ++i)
        records << Record(dir, QStringLiteral("f%1").arg(i));
    std::atomic<bool> stop{false};
    std::atomic<int> seen{0};
    std::thread reader([&] {
        while (!stop) {
            for (const IFileControlPtr& record : running.ToArray())
                seen += record ? 1 : 0;
            running.WithFileControl(records[0]->Facts().Id,
                                    [&](const IFileControlPtr& r) { seen += r->Facts().ChunkSize > 0; });
        }
    });
    for (int round = 0; round < 100; ++round) {
        for (const IFileControlPtr& record : records)
            running.AddOrReplace(record);
        for (const IFileControlPtr& record : records)
            EXPECT_TRUE(running.Remove(record));
    }
    stop = true;
    reader.join();
    EXPECT_EQ(running.Count(), 0);
}

}  // namespace
