// Two engines under load through the loopback link, for the thread sanitizers as much as for the
// results: many files pushed and pulled both ways at once (the pull mode of older peers asks for
// every chunk), files stopped from either side while they move, and a peer removed while its
// files are in flight. Every file ends on both sides, and both engines end with nothing left.

#include "tests/transport/file_transfer_pair.h"

#include "foundation/wire_path.h"

#include <QFileInfo>

namespace {

constexpr int64_t L = kFileTransferChunkLength;
constexpr int kFilesEachWay = 5;
constexpr int kOldVersion = 40301001;  // asks for every chunk in turn

struct Load {
    QStringList aToB;     // pushed (or, to an old peer, pulled by B)
    QStringList bToA;     // the same the other way
    QStringList aFetches; // entries of B's files A asks for
    QStringList fetched;  // B's files behind those entries
};

QString Source(const QString& folder, int index, const char* tag) {
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/%1_%2.bin").arg(QLatin1String(tag)).arg(index);
    // Sizes from one byte to a little over one ten-chunk set.
    const int64_t size = 1 + (int64_t(index) * 7919 * 37) % (12 * L);
    EXPECT_TRUE(WriteWholeFile(path, SeededRandomBytes(size, quint32(index * 31 + tag[0]))));
    return path;
}

class FileTransferStressTest : public FileTransferPairTest, public ::testing::WithParamInterface<int32_t> {
protected:
    Load MakeLoad() {
        Load load;
        for (int i = 0; i < kFilesEachWay; ++i) {
            load.aToB.append(Source(a->root + QStringLiteral("/out"), i, "ab"));
            load.bToA.append(Source(b->root + QStringLiteral("/out"), i, "ba"));
            load.fetched.append(Source(b->root + QStringLiteral("/shared"), i, "fetch"));
            load.aFetches.append(LocalPathToWire(load.fetched.last()) + QLatin1Char('|') +
                                 QString::number(QFileInfo(load.fetched.last()).size()));
        }
        return load;
    }
    QString AIn() const { return a->root + QStringLiteral("/in"); }
    QString BIn() const { return b->root + QStringLiteral("/in"); }
    void StartAll(const Load& load) {
        a->engine->AcceptFilesInto(QStringLiteral("200"), AIn());  // the controller chose where B's pushes go
        a->engine->StartThreadPrepareToTransferLocalFiles(load.aToB, QStringLiteral("200"), WireFolder(BIn()),
                                                          QStringLiteral("PC"), QStringLiteral("PC"), true, false);
        b->engine->StartThreadPrepareToTransferLocalFiles(load.bToA, QStringLiteral("100"), WireFolder(AIn()),
                                                          QStringLiteral("PC"), QStringLiteral("PC"), true, false);
        a->engine->StartThreadPrepareToRequestRemoteFiles(load.aFetches, QStringLiteral("200"), AIn(),
                                                          QStringLiteral("PC"), true, false);
    }
    bool BothIdle() { return a->Idle() && b->Idle() && a->Running() == 0 && b->Running() == 0; }
};

}  // namespace

TEST_P(FileTransferStressTest, ManyFilesBothWaysAtOnceArriveIdentical) {
    MakePair(GetParam(), GetParam());
    const Load load = MakeLoad();
    StartAll(load);
    // A's own pushes and fetches end on A; B's pushes end on A as received files too.
    const int files = 3 * kFilesEachWay;
    ASSERT_TRUE(WaitUntil([&] { return a->Ends().size() >= files && BothIdle(); }, 120000))
        << a->Ends().size() << " ends on A, " << b->Ends().size() << " on B";
    EXPECT_EQ(a->EndCount(FTS_Completed), files);
    for (const QString& path : load.aToB)
        EXPECT_EQ(ReadWholeFile(path), ReadWholeFile(BIn() + QLatin1Char('/') + QFileInfo(path).fileName()));
    for (const QString& path : load.bToA + load.fetched)
        EXPECT_EQ(ReadWholeFile(path), ReadWholeFile(AIn() + QLatin1Char('/') + QFileInfo(path).fileName()));
}

TEST_P(FileTransferStressTest, StopsFromEitherSideAndARemovedPeerLeaveNothingBehind) {
    MakePair(GetParam(), GetParam());
    const Load load = MakeLoad();
    // Slowed a little on the way, so that stops and the removal meet files in flight.
    const auto slowA = a->link.UseFilter([](LoopbackDesktopControl::Message&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return true;
    });
    StartAll(load);
    ASSERT_TRUE(WaitUntil([&] { return a->Ends().size() + b->Ends().size() >= 2; }, 60000));
    // A stops what it is sending, B stops what it is receiving from A.
    for (const QString& id : a->engine->IdsIn(TransferList::Queue))
        a->engine->StopTransferFile(id, TransferList::Queue, TransferCaller::Sender);
    for (const QString& id : b->engine->IdsIn(TransferList::Request))
        b->engine->StopTransferFile(id, TransferList::Request, TransferCaller::Sender);
    WaitUntil([] { return false; }, 100);
    // Then B loses its peer with files still moving, and both sides give up what is left.
    b->link.RemovePeer();
    a->link.RemovePeer();
    a->engine->StopSendingAllFiles();
    b->engine->StopSendingAllFiles();
    EXPECT_TRUE(WaitUntil([&] { return BothIdle(); }, 60000))
        << "A: Q " << a->engine->CountFilesIn(TransferList::Queue) << " R " << a->engine->CountFilesIn(TransferList::Request)
        << " pending " << a->engine->PendingFiles().Count() << " running " << a->Running() << "; B: Q "
        << b->engine->CountFilesIn(TransferList::Queue) << " R " << b->engine->CountFilesIn(TransferList::Request)
        << " pending " << b->engine->PendingFiles().Count() << " running " << b->Running();
    // Nothing half-received took the place of a destination file.
    for (const QString& path : load.aToB) {
        const QString copy = BIn() + QLatin1Char('/') + QFileInfo(path).fileName();
        if (QFileInfo::exists(copy))
            EXPECT_EQ(ReadWholeFile(path), ReadWholeFile(copy)) << copy.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Versions, FileTransferStressTest, ::testing::Values(kOurVersion, kOldVersion),
                         [](const auto& info) { return info.param == kOurVersion ? "Push" : "PullChunkByChunk"; });
