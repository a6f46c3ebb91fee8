// Many small files in flight between two of our own peers, through the loopback link: several
// run at once toward the peer (never more than the bound), every file ends exactly once on each
// side with its event, the counts come back to 0, and stops, failures and a broken link in the
// middle leave nothing half-written.

#include "tests/transport/file_transfer_pair.h"

#include "foundation/wire_path.h"
#include "transport/file_transfer_scheduler.h"

#include <QFileInfo>
#include <QSet>

namespace {

using namespace std::chrono_literals;
constexpr int64_t L = kFileTransferChunkLength;
constexpr int kBound = FileTransferScheduler::kFilesInFlightPerPeer;

enum class Direction { Push, Pull };

class ManyFilesTest : public FileTransferPairTest {
protected:
    // `count` files of a few bytes to a little over a chunk, every seventh one empty.
    QStringList Sources(int count) {
        const QString folder = sender()->root + QStringLiteral("/out");
        QDir().mkpath(folder);
        QStringList files;
        for (int i = 0; i < count; ++i) {
            const QString path = folder + QStringLiteral("/f%1.bin").arg(i);
            const qsizetype size = i % 7 == 0 ? 0 : 1 + (qsizetype(i) * 7919) % (L + 100);
            EXPECT_TRUE(WriteWholeFile(path, SeededRandomBytes(size, quint32(i))));
            files.append(path);
        }
        return files;
    }
    // A pushes to B, or A pulls from B (B then sends).
    TransferSide* sender() { return direction == Direction::Push ? a.get() : b.get(); }
    TransferSide* receiver() { return direction == Direction::Push ? b.get() : a.get(); }
    QString In() { return receiver()->root + QStringLiteral("/in"); }

    void Start(const QStringList& files) {
        if (direction == Direction::Push) {
            a->engine->StartThreadPrepareToTransferLocalFiles(files, QStringLiteral("200"), WireFolder(In()),
                                                              QStringLiteral("PC"), QStringLiteral("PC"), true, false);
            return;
        }
        QStringList entries;
        for (const QString& path : files)
            entries.append(LocalPathToWire(path) + QLatin1Char('|') + QString::number(QFileInfo(path).size()));
        a->engine->StartThreadPrepareToRequestRemoteFiles(entries, QStringLiteral("200"), In(), QStringLiteral("PC"),
                                                          true, false);
    }
    // Waits until A saw `aEnds` ends and B `bEnds`, watching how many ran at once on A.
    bool AllEnded(int aEnds, int bEnds, int timeoutMs = 120000) {
        return WaitUntil(
            [&] {
                mostAtOnce = std::max(mostAtOnce, a->Running());
                return int(a->Ends().size()) >= aEnds && int(b->Ends().size()) >= bEnds && BothIdle();
            },
            timeoutMs);
    }
    bool BothIdle() { return a->Idle() && b->Idle() && a->Running() == 0 && b->Running() == 0; }
    static int DistinctFiles(const QList<FileEnd>& ends) {
        QSet<QString> ids;
        for (const FileEnd& end : ends)
            ids.insert(end.idFile);
        return int(ids.size());
    }
    // Every destination file present is whole; no temporary file is left, unless the transfer
    // failed, whose partial copy stays for a later attempt to resume from.
    void NothingHalfWritten(const QStringList& files, bool failedOnesResume = false) {
        for (const QString& path : files) {
            const QString copy = In() + QLatin1Char('/') + QFileInfo(path).fileName();
            if (QFileInfo::exists(copy)) {
                EXPECT_EQ(ReadWholeFile(path), ReadWholeFile(copy)) << copy.toStdString();
            }
        }
        if (!failedOnesResume) {
            EXPECT_TRUE(QDir(receiver()->root + QStringLiteral("/ZandrexRemoteTemp")).entryList(QDir::Files).isEmpty());
        }
    }
    std::string Counts() {
        return "A ends " + std::to_string(a->Ends().size()) + " running " + std::to_string(a->Running()) + " Q " +
               std::to_string(a->engine->CountFilesIn(TransferList::Queue)) + " R " +
               std::to_string(a->engine->CountFilesIn(TransferList::Request)) + " pending " +
               std::to_string(a->engine->PendingFiles().Count()) + "; B ends " + std::to_string(b->Ends().size()) +
               " Q " + std::to_string(b->engine->CountFilesIn(TransferList::Queue)) + " R " +
               std::to_string(b->engine->CountFilesIn(TransferList::Request)) + "; A's ends by status " +
               EndsByStatus(*a) + ", B's " + EndsByStatus(*b);
    }
    // Completed, file error, cancelled, file in use.
    static std::string EndsByStatus(const TransferSide& side) {
        std::string text;
        for (TZRTCFileTrasnferStatus status : {FTS_Completed, FTS_FileError, FTS_Cancelled, FTS_FileInUse})
            text += (text.empty() ? "" : "/") + std::to_string(side.EndCount(status));
        return text;
    }

    Direction direction = Direction::Push;
    int mostAtOnce = 0;
};

class ManyFilesEachWay : public ManyFilesTest, public ::testing::WithParamInterface<Direction> {
protected:
    void SetUp() override { direction = GetParam(); }
};

TEST_P(ManyFilesEachWay, SeveralRunAtOnceAndEveryFileEndsOnceOnEachSide) {
    MakePair();
    a->engine->AcceptFilesInto(QStringLiteral("200"), In());
    const QStringList files = Sources(150);
    Start(files);
    ASSERT_TRUE(AllEnded(150, 150)) << Counts();
    EXPECT_EQ(a->EndCount(FTS_Completed), 150);
    EXPECT_EQ(b->EndCount(FTS_Completed), 150);
    EXPECT_EQ(DistinctFiles(a->Ends()), 150);
    EXPECT_EQ(DistinctFiles(b->Ends()), 150);
    EXPECT_GT(mostAtOnce, 1);
    EXPECT_LE(mostAtOnce, kBound);
    for (const QString& path : files)
        EXPECT_EQ(ReadWholeFile(path), ReadWholeFile(In() + QLatin1Char('/') + QFileInfo(path).fileName()));
    NothingHalfWritten(files);
    // A pushed file takes up the channel of a file sent whole before it: a folder of small files
    // opens a few channels, not one for each of its 128 non-empty files.
    if (direction == Direction::Push)
        EXPECT_LT(sender()->link.Remote()->ChannelsOpened(), 150 / 3);
}

// Stops from either side while many files move: each file ends once on each side, completed or
// cancelled, and a cancelled one leaves no partial copy.
TEST_P(ManyFilesEachWay, StopsInTheMiddleEndEveryFileOnce) {
    MakePair();
    const QStringList files = Sources(120);
    const auto slow = a->link.UseFilter([](LoopbackDesktopControl::Message&) {
        std::this_thread::sleep_for(1ms);
        return true;
    });
    Start(files);
    ASSERT_TRUE(WaitUntil([&] { return a->EndCount(FTS_Completed) >= 10; }, 60000)) << Counts();
    // The receiver stops some of its files and the sender some of its own, each in the list that
    // holds them there; then A gives up everything it sends.
    const TransferList sendingList = direction == Direction::Push ? TransferList::Queue : TransferList::Request;
    const TransferList receivingList = direction == Direction::Push ? TransferList::Request : TransferList::Queue;
    for (const QString& id : receiver()->engine->IdsIn(receivingList).mid(0, 3))
        receiver()->engine->StopTransferFile(id, receivingList, TransferCaller::Sender);
    for (const QString& id : sender()->engine->IdsIn(sendingList).mid(0, 3))
        sender()->engine->StopTransferFile(id, sendingList, TransferCaller::Sender);
    if (direction == Direction::Push)
        a->engine->StopSendingAllFiles();
    ASSERT_TRUE(WaitUntil([&] { return BothIdle() && a->Ends().size() == 120; }, 120000)) << Counts();
    EXPECT_EQ(DistinctFiles(a->Ends()), 120);
    EXPECT_EQ(a->EndCount(FTS_Completed) + a->EndCount(FTS_Cancelled), 120) << Counts();
    // B heard of the files that were started: each once.
    EXPECT_EQ(DistinctFiles(b->Ends()), int(b->Ends().size()));
    EXPECT_TRUE(WaitUntil([&] { return BothIdle(); }));
    NothingHalfWritten(files);
}

// Sources that vanish between the choice and the peer's request, among many files: those fail
// on both sides that know of them, each once, and free their places; the others arrive.
TEST_P(ManyFilesEachWay, VanishedSourcesFailAndFreeTheirPlaces) {
    MakePair();
    a->engine->AcceptFilesInto(QStringLiteral("200"), In());
    const QStringList files = Sources(80);
    QStringList vanishing;
    for (int i = 5; i < 80; i += 9)
        vanishing.append(files.at(i));
    const auto removeVanishing = [&] {
        for (const QString& path : vanishing)
            QFile::remove(path);
    };
    if (direction == Direction::Pull) {
        removeVanishing();  // the peer finds them gone when asked
        Start(files);
    } else {
        // The first announcement waits until every file is prepared and the vanishing ones are gone.
        std::atomic<bool> release{false};
        const auto hold = a->link.UseFilter([&](LoopbackDesktopControl::Message&) {
            while (!release.load())
                std::this_thread::sleep_for(1ms);
            return true;
        });
        a->engine->PrepareToTransferLocalFiles(files, QStringLiteral("200"), WireFolder(In()), QStringLiteral("PC"),
                                               QStringLiteral("PC"), true, false, 1);
        removeVanishing();
        release = true;
    }
    const int failed = int(vanishing.size());
    ASSERT_TRUE(AllEnded(80, direction == Direction::Push ? 80 : 80 - failed)) << Counts();
    EXPECT_EQ(a->EndCount(FTS_Completed), 80 - failed);
    EXPECT_EQ(a->EndCount(FTS_FileError), failed);
    EXPECT_EQ(DistinctFiles(a->Ends()), 80);
    EXPECT_EQ(DistinctFiles(b->Ends()), int(b->Ends().size()));
    NothingHalfWritten(files);
}

INSTANTIATE_TEST_SUITE_P(Directions, ManyFilesEachWay, ::testing::Values(Direction::Push, Direction::Pull),
                         [](const auto& info) { return info.param == Direction::Push ? "Push" : "Pull"; });

// The link breaks with many files in flight and more pending: every file ends once on the side
// that started them, the in-flight ones on the other side too (within its watchdog time), and
// nothing is left half-written.
TEST_F(ManyFilesTest, BrokenLinkWithManyFilesInFlightEndsEveryOne) {
    ManualClock& clock = UseManualClock();
    MakePair();
    const QStringList files = Sources(100);
    std::atomic<int> chunks{0};
    const auto cut = a->link.UseFilter([&](LoopbackDesktopControl::Message& m) {
        if (m.kind == PkT_FileChunk && chunks.fetch_add(1) == 30) {
            a->link.SetConnected(false);
            b->link.SetConnected(false);
            return false;
        }
        return true;
    });
    Start(files);
    std::chrono::milliseconds advanced{0};
    ASSERT_TRUE(WaitUntil([&] {
        if (advanced < 60s) {
            clock.advance(50ms);
            advanced += 50ms;
        }
        return a->Ends().size() == 100 && BothIdle();
    }, 120000)) << Counts();
    EXPECT_EQ(DistinctFiles(a->Ends()), 100);
    EXPECT_GT(a->EndCount(FTS_FileError), 0);
    EXPECT_EQ(DistinctFiles(b->Ends()), int(b->Ends().size()));
    NothingHalfWritten(files, true);
}

// Toward a peer older than the JSON commands, files still go one at a time, each pushed file on a
// channel of its own.
TEST_F(ManyFilesTest, AnOlderPeerGetsOneFileAtATime) {
    MakePair(40704005, 40704005);
    a->engine->AcceptFilesInto(QStringLiteral("200"), In());
    const QStringList files = Sources(6);
    Start(files);
    ASSERT_TRUE(AllEnded(6, 6)) << Counts();
    EXPECT_EQ(a->EndCount(FTS_Completed), 6);
    EXPECT_EQ(mostAtOnce, 1);
    EXPECT_EQ(a->link.Remote()->ChannelsOpened(), 5);  // the empty file sends no chunk
}

}  // namespace
