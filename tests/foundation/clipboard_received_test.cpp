#include "foundation/clipboard_received.h"

#include <gtest/gtest.h>
#include <thread>

namespace {

TEST(ClipBoardReceived, KeepsTheLastClipUntilCleared) {
    TClipBoardReceived record;
    EXPECT_EQ(record.Clip().id, QString());
    record.setClip(QStringLiteral("111222333"), QStringLiteral("CLIPTXT"), QStringLiteral("text"));
    record.setClip(QStringLiteral("444555666"), QStringLiteral("CLIPFILE"), QStringLiteral("C:\\a.txt"));
    EXPECT_EQ(record.id(), QStringLiteral("444555666"));
    EXPECT_EQ(record.Format(), QStringLiteral("CLIPFILE"));
    EXPECT_EQ(record.AsText(), QStringLiteral("C:\\a.txt"));
    record.Clear();
    EXPECT_TRUE(record.id().isEmpty() && record.Format().isEmpty() && record.AsText().isEmpty());
}

// Filled on the main thread while the pipe code reads and clears it: a reader never sees the
// fields of two different clips.
TEST(ClipBoardReceived, ASnapshotIsNeverTorn) {
    TClipBoardReceived record;
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        for (int i = 0; !stop.load(); ++i) {
            const QString n = QString::number(i);
            record.setClip(n, n, n);
        }
    });
    for (int i = 0; i < 20000; ++i) {
        const TClipBoardReceived::TClip clip = record.Clip();
        ASSERT_TRUE(clip.id == clip.Format && clip.Format == clip.AsText);
        if (i % 100 == 0)
            record.Clear();
    }
    stop.store(true);
    writer.join();
}

}  // namespace
