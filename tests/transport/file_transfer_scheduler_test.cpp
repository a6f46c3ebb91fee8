// Scheduling and cancellation between two engines: the pace of starts, clipboard files beside a
// running transfer, stops from either side, and a link that breaks mid-push.

#include "tests/transport/file_transfer_pair.h"

#include "foundation/wire_path.h"

#include <QFileInfo>

namespace {

using namespace std::chrono_literals;
constexpr int64_t L = kFileTransferChunkLength;
constexpr int32_t kOlderPeerVersion = 40704005;  // pushes, in the text form of the commands

class SchedulingTest : public FileTransferPairTest {
protected:
    QString Source(const QString& name, qsizetype size) {
        QDir().mkpath(a->root + QStringLiteral("/src"));
        const QString path = a->root + QStringLiteral("/src/") + name;
        EXPECT_TRUE(WriteWholeFile(path, SeededRandomBytes(size, quint32(size))));
        return path;
    }
    void Push(const QStringList& files, bool clipboard = false) {
        a->engine->PrepareToTransferLocalFiles(files, QStringLiteral("200"), WireFolder(b->root + QStringLiteral("/in")),
                                               QStringLiteral("PC"), QStringLiteral("PC"), !clipboard, clipboard, 1);
    }
    // Drops every chunk after the first `keep` ones, as a sender that stopped sending.
    void StallAfter(int keep) {
        a->link.SetFilter([this, keep](LoopbackDesktopControl::Message& m) {
            if (m.kind == PkT_TXT && m.text.contains(QLatin1String("ReceiveFile")))
                announced.fetch_add(1);
            return m.kind != PkT_FileChunk || chunks.fetch_add(1) < keep;
        });
    }
    bool NothingLeft() {
        return a->Running() == 0 && b->Running() == 0 && a->Idle() && b->Idle() &&
               QDir(b->root + QStringLiteral("/ZandrexRemoteTemp")).entryList(QDir::Files).isEmpty();
    }

    std::atomic<int> chunks{0};
    std::atomic<int> announced{0};
};

// A peer older than the JSON commands keeps the old pace: one file at a time, one start per pass.
TEST_F(SchedulingTest, FilesStartOneAfterTheOtherAtTheSchedulersPaceTowardAnOlderPeer) {
    ManualClock& clock = UseManualClock();
    MakePair(kOlderPeerVersion, kOlderPeerVersion);
    std::mutex timesLock;
    QList<IClock::TimePoint> starts;
    IClock::TimePoint firstDone{};
    const auto filterOnA = a->link.UseFilter([&](LoopbackDesktopControl::Message& m) {
        if (m.kind == PkT_TXT && m.text.contains(QLatin1String("ReceiveFile"))) {
            std::lock_guard lock(timesLock);
            starts.append(Clock::now());
        }
        return true;
    });
    const auto filterOnB = b->link.UseFilter([&](LoopbackDesktopControl::Message& m) {
        if (m.kind == PkT_TXT && m.text.contains(QLatin1String("FileComplete"))) {
            std::lock_guard lock(timesLock);
            if (firstDone == IClock::TimePoint{})
                firstDone = Clock::now();
        }
        return true;
    });
    Push({Source(QStringLiteral("one.bin"), 3 * L), Source(QStringLiteral("two.bin"), 2 * L)});
    ASSERT_TRUE(WaitUntil([&] {
        clock.advance(10ms);
        return b->EndCount(FTS_Completed) == 2;
    }));
    std::lock_guard lock(timesLock);
    ASSERT_EQ(starts.size(), 2);
    // A pass apart, less the one step the test may move the clock between a pass and its
    // announcement going out.
    EXPECT_GE(starts.at(1) - starts.at(0), 400ms - 10ms);
    EXPECT_GE(starts.at(1), firstDone);  // the second waited for the first to finish
}

TEST_F(SchedulingTest, ClipboardFileStartsBesideARunningTransfer) {
    MakePair();
    StallAfter(1);
    Push({Source(QStringLiteral("long.bin"), 5 * L)});
    ASSERT_TRUE(WaitUntil([&] { return announced.load() == 1 && a->Running() == 1; }));
    Push({Source(QStringLiteral("clip.txt"), 10)}, true);
    EXPECT_TRUE(WaitUntil([&] { return announced.load() == 2; }));
}

TEST_F(SchedulingTest, StopSendingAllFilesWithAnEmptyQueueDoesNothing) {
    UseManualClock();  // the scheduler makes no pass while the clock stands
    MakePair(kOlderPeerVersion, kOlderPeerVersion);  // whose files start only on a pass
    std::atomic<int> sent{0};
    const auto filterOnA = a->link.UseFilter([&](LoopbackDesktopControl::Message&) {
        sent.fetch_add(1);
        return true;
    });
    Push({Source(QStringLiteral("p.bin"), 10)});
    ASSERT_EQ(a->engine->PendingFiles().Count(), 1);
    a->engine->StopSendingAllFiles();
    WaitUntil([] { return false; }, 100);
    EXPECT_EQ(sent.load(), 0);
    EXPECT_EQ(a->engine->PendingFiles().Count(), 1);
}

TEST_F(SchedulingTest, StoppingAPendingFileTellsNobody) {
    MakePair(kOlderPeerVersion, kOlderPeerVersion);  // one file at a time: the second stays pending
    StallAfter(0);
    Push({Source(QStringLiteral("first.bin"), 3 * L), Source(QStringLiteral("second.bin"), 10)});
    ASSERT_TRUE(WaitUntil([&] { return announced.load() == 1 && a->engine->PendingFiles().Count() == 1; }));
    const IFileInfoPtr second = a->engine->PendingFiles().ToArray().value(0);
    ASSERT_TRUE(second);
    std::atomic<int> sent{0};
    const auto filterOnA = a->link.UseFilter([&](LoopbackDesktopControl::Message& m) {
        const bool aboutIt = m.text.contains(second->GetID()) || m.text.contains(QLatin1String("second.bin")) ||
                             m.text.contains(QLatin1String("Stop"));
        sent.fetch_add(aboutIt ? 1 : 0);
        return m.kind != PkT_FileChunk;
    });
    a->engine->StopTransferFile(second->GetID(), TransferList::Queue, TransferCaller::Sender);
    ASSERT_TRUE(WaitUntil([&] { return a->EndCount(FTS_Cancelled) == 1; }));
    EXPECT_EQ(a->engine->PendingFiles().Count(), 0);
    EXPECT_EQ(a->engine->GetTotalFileToSend(), 1);
    EXPECT_EQ(sent.load(), 0);
}

struct StopCase {
    const char* name;
    bool bySender;  // the controller, which sends; otherwise the host, which receives
};

class StopMidFileTest : public SchedulingTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StopMidFileTest, EndsTheFileOnBothSidesAndLeavesNoPartialCopy) {
    MakePair(kOlderPeerVersion, kOlderPeerVersion);  // one file at a time: the second waits for the place
    StallAfter(3);
    const QString after = Source(QStringLiteral("after.bin"), 100);
    Push({Source(QStringLiteral("big.bin"), 9 * L), after});
    ASSERT_TRUE(WaitUntil([&] { return b->engine->CountFilesIn(TransferList::Request) == 1 && chunks.load() >= 9; }));
    const QString id = b->engine->IdsIn(TransferList::Request).value(0);
    EXPECT_EQ(a->engine->IdsIn(TransferList::Queue), QStringList{id});
    EXPECT_FALSE(QDir(b->root + QStringLiteral("/ZandrexRemoteTemp")).entryList(QDir::Files).isEmpty());
    a->link.SetFilter({});
    if (GetParam().bySender)
        a->engine->StopTransferFile(id, TransferList::Queue, TransferCaller::Sender);
    else
        b->engine->StopTransferFile(id, TransferList::Request, TransferCaller::Sender);
    ASSERT_TRUE(WaitUntil([&] { return a->EndCount(FTS_Cancelled) == 1 && b->EndCount(FTS_Cancelled) == 1; }));
    EXPECT_FALSE(QFileInfo::exists(b->root + QStringLiteral("/in/big.bin")));
    // The place is free again: the next file goes through.
    ASSERT_TRUE(WaitUntil([&] { return b->EndCount(FTS_Completed) == 1; }));
    EXPECT_EQ(ReadWholeFile(b->root + QStringLiteral("/in/after.bin")), ReadWholeFile(after));
    EXPECT_TRUE(WaitUntil([&] { return NothingLeft(); }));
}

INSTANTIATE_TEST_SUITE_P(Sides, StopMidFileTest,
                         ::testing::Values(StopCase{"BySender", true}, StopCase{"ByReceiver", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SchedulingTest, BrokenLinkMidPushEndsTheFileOnBothSidesWithinTheWatchdogTime) {
    ManualClock& clock = UseManualClock();
    MakePair();
    a->link.SetFilter([this](LoopbackDesktopControl::Message& m) {
        if (m.kind == PkT_FileChunk && chunks.fetch_add(1) == 2) {
            a->link.SetConnected(false);
            b->link.SetConnected(false);
            return false;
        }
        return true;
    });
    Push({Source(QStringLiteral("cut.bin"), 9 * L)});
    // The clock moves with each look, but never near the receiver's limit however slow the build
    // (a sanitizer build looks many more times before the sender's end arrives).
    std::chrono::milliseconds advanced{0};
    ASSERT_TRUE(WaitUntil([&] {
        if (advanced < 10s) {
            clock.advance(50ms);
            advanced += 50ms;
        }
        return chunks.load() >= 3 && a->Ends().size() == 1;
    }));
    EXPECT_EQ(a->EndCount(FTS_FileError), 1);  // the sender saw the link go
    EXPECT_EQ(a->Running(), 0);
    clock.advance(29s - advanced);
    WaitUntil([] { return false; }, 100);
    EXPECT_EQ(b->Ends().size(), 0);
    ASSERT_TRUE(WaitUntil([&] {
        clock.advance(200ms);
        return b->EndCount(FTS_FileError) == 1;
    }));
    EXPECT_TRUE(WaitUntil([&] { return a->Idle() && b->Idle(); }));
}

}  // namespace
