// Two engines through the loopback link: whole transfers in push and pull mode, resumption,
// corrupt data, stalled senders and the ways a file ends early.

#include "tests/transport/file_transfer_pair.h"

#include "foundation/wire_path.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

constexpr int64_t L = kFileTransferChunkLength;

const QDateTime kSourceTime(QDate(2024, 1, 31), QTime(23, 59, 59), Qt::LocalTime);

QString MakeSource(const QString& folder, const QString& name, const QByteArray& bytes) {
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name;
    EXPECT_TRUE(WriteWholeFile(path, bytes));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadWrite));
    EXPECT_TRUE(file.setFileTime(kSourceTime, QFileDevice::FileModificationTime));
    return path;
}

void ExpectSameFile(const QString& source, const QString& copy) {
    ASSERT_TRUE(QFileInfo::exists(copy)) << copy.toStdString();
    EXPECT_EQ(ReadWholeFile(source), ReadWholeFile(copy)) << copy.toStdString();
    EXPECT_EQ(QFileInfo(copy).lastModified().toSecsSinceEpoch(), kSourceTime.toSecsSinceEpoch()) << copy.toStdString();
}

std::string Describe(const TransferSide& side) {
    std::string text;
    for (const FileEnd& end : side.Ends())
        text += end.idFile.left(6).toStdString() + "=" + std::to_string(int(end.status)) + " ";
    return text;
}

struct SizeCase {
    const char* name;
    int64_t size;
};
const SizeCase kSizes[] = {{"empty", 0}, {"one", 1}, {"ten_chunks", 10 * L}, {"ten_chunks_and_one", 10 * L + 1}};

}  // namespace

struct ModeCase {
    const char* name;
    bool push;        // A sends to B; otherwise A fetches from B
    int32_t bVersion; // how A sees B: ours (push transfers) or old (pull, text commands)
    const char* fileExtension;
};

class WholeTransferTest : public FileTransferPairTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(WholeTransferTest, FilesOfEveryShapeArriveIdenticalWithTheirTime) {
    const ModeCase mode = GetParam();
    MakePair(mode.bVersion);
    TransferSide& source = mode.push ? *a : *b;
    TransferSide& target = mode.push ? *b : *a;
    QStringList sources;
    QStringList remoteEntries;
    for (const SizeCase& size : kSizes) {
        const QString name = QString::fromLatin1(size.name) + QLatin1String(mode.fileExtension);
        sources.append(MakeSource(source.root + QStringLiteral("/src"), name, SeededRandomBytes(size.size, quint32(size.size))));
        remoteEntries.append(LocalPathToWire(sources.last()) + QLatin1Char('|') + QString::number(size.size));
    }
    const QString targetFolder = target.root + QStringLiteral("/in");
    if (mode.push)
        a->engine->PrepareToTransferLocalFiles(sources, QStringLiteral("200"), WireFolder(targetFolder),
                                               QStringLiteral("PC"), QStringLiteral("PC"), true, false, 1);
    else
        a->engine->PrepareToRequestRemoteFiles(remoteEntries, QStringLiteral("200"), targetFolder, QStringLiteral("PC"),
                                               true, false, 1);
    const int files = int(sources.size());
    ASSERT_TRUE(WaitUntil([&] { return a->EndCount(FTS_Completed) == files && b->EndCount(FTS_Completed) == files; }))
        << "A: " << Describe(*a) << " B: " << Describe(*b);
    for (const QString& path : sources)
        ExpectSameFile(path, targetFolder + QLatin1Char('/') + QFileInfo(path).fileName());
    EXPECT_TRUE(WaitUntil([&] { return a->Idle() && b->Idle() && a->Running() == 0 && b->Running() == 0; }));
    EXPECT_TRUE(QDir(target.root + QStringLiteral("/ZandrexRemoteTemp")).entryList(QDir::Files).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Modes, WholeTransferTest,
                         ::testing::Values(ModeCase{"PushZlib", true, kOurVersion, ".bin"},
                                           ModeCase{"PushUncompressed", true, kOurVersion, ".zip"},
                                           ModeCase{"PullFromOldPeer", false, 40301001, ".bin"},
                                           ModeCase{"FetchPushedByOurPeer", false, kOurVersion, ".bin"},
                                           ModeCase{"PushToOldPeerIsPulled", true, 40301001, ".bin"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileTransferPairTest, NestedFoldersArriveInTheirFolders) {
    MakePair();
    const QString top = a->root + QStringLiteral("/src/top");
    const QString deep = MakeSource(top + QStringLiteral("/sub/deeper"), QStringLiteral("deep.txt"), "deep");
    const QString shallow = MakeSource(top, QStringLiteral("shallow.txt"), SeededRandomBytes(3 * L + 7, 3));
    const QString empty = MakeSource(top + QStringLiteral("/sub"), QStringLiteral("empty.dat"), QByteArray());
    a->engine->PrepareToTransferLocalFiles({top}, QStringLiteral("200"), WireFolder(b->root + QStringLiteral("/in")),
                                           QStringLiteral("PC"), QStringLiteral("PC"), true, false, 1);
    ASSERT_TRUE(WaitUntil([&] { return b->EndCount(FTS_Completed) == 3 && a->EndCount(FTS_Completed) == 3; }));
    ExpectSameFile(deep, b->root + QStringLiteral("/in/top/sub/deeper/deep.txt"));
    ExpectSameFile(shallow, b->root + QStringLiteral("/in/top/shallow.txt"));
    ExpectSameFile(empty, b->root + QStringLiteral("/in/top/sub/empty.dat"));
}

TEST_F(FileTransferPairTest, ResumedPullTakesEqualSetsFromTheOlderCopyAndEndsIdentical) {
    MakePair(40301001);  // pull mode
    const QByteArray content = SeededRandomBytes(35 * L + 123, 77);
    const QString source = MakeSource(b->root + QStringLiteral("/src"), QStringLiteral("big.bin"), content);
    // An older copy whose first and third sets are right, the rest different and shorter.
    QByteArray older = content.left(30 * L);
    for (qsizetype i = 10 * L; i < 20 * L; i += 997)
        older[i] = char(older[i] ^ 0x5A);
    MakeSource(a->root + QStringLiteral("/in"), QStringLiteral("big.bin"), older);
    int setsSkipped = 0;
    std::mutex countLock;
    const auto filterOnB = b->link.UseFilter([&](LoopbackDesktopControl::Message& m) {
        if (m.kind == PkT_TXT && m.text.startsWith(QLatin1String("|Checkusum10OK|"))) {
            std::lock_guard lock(countLock);
            ++setsSkipped;
        }
        return true;
    });
    a->engine->PrepareToRequestRemoteFiles({LocalPathToWire(source) + QStringLiteral("|") + QString::number(content.size())},
                                           QStringLiteral("200"), a->root + QStringLiteral("/in"), QStringLiteral("PC"),
                                           true, false, 1);
    ASSERT_TRUE(WaitUntil([&] { return a->EndCount(FTS_Completed) == 1 && b->EndCount(FTS_Completed) == 1; }));
    ExpectSameFile(source, a->root + QStringLiteral("/in/big.bin"));
    std::lock_guard lock(countLock);
    EXPECT_EQ(setsSkipped, 2);  // chunks 1-10 and 21-30
}

TEST_F(FileTransferPairTest, CorruptCompressedChunkFailsTheFileOnBothSides) {
    MakePair();
    const QString source = MakeSource(a->root + QStringLiteral("/src"), QStringLiteral("text.txt"), QByteArray(5 * L, 'x'));
    a->link.SetFilter([](LoopbackDesktopControl::Message& m) {
        if (m.kind == PkT_FileChunk && m.data.mid(33, 9) == "000000003")
            m.data[m.data.size() - 3] = char(m.data[m.data.size() - 3] ^ 0xFF);  // damage the zlib stream
        return true;
    });
    a->engine->PrepareToTransferLocalFiles({source}, QStringLiteral("200"), WireFolder(b->root + QStringLiteral("/in")),
                                           QStringLiteral("PC"), QStringLiteral("PC"), true, false, 1);
    ASSERT_TRUE(WaitUntil([&] { return a->EndCount(FTS_FileError) == 1 && b->EndCount(FTS_FileError) == 1; }));
    EXPECT_EQ(a->EndCount(FTS_Completed) + b->EndCount(FTS_Completed), 0);
    EXPECT_FALSE(QFileInfo::exists(b->root + QStringLiteral("/in/text.txt")));
    EXPECT_TRUE(WaitUntil([&] { return a->Running() == 0 && a->Idle() && b->Idle(); }));
}

TEST_F(FileTransferPairTest, WrongWholeFileChecksumFailsAPulledFile) {
    MakePair(40301001, 40301001);  // between old peers the whole-file checksum travels
    const QString source = MakeSource(b->root + QStringLiteral("/src"), QStringLiteral("f.bin"), SeededRandomBytes(2 * L, 5));
    b->link.SetFilter([](LoopbackDesktopControl::Message& m) {
        if (m.kind == PkT_TXT && m.text.contains(QLatin1String("InfoFile")))
            m.text.replace(QRegularExpression(QStringLiteral("[0-9A-F]{32}(?!.*[0-9A-F]{32})")),
                           QStringLiteral("00000000000000000000000000000000"));
        return true;
    });
    a->engine->PrepareToRequestRemoteFiles({LocalPathToWire(source) + QStringLiteral("|") + QString::number(2 * L)},
                                           QStringLiteral("200"), a->root + QStringLiteral("/in"), QStringLiteral("PC"),
                                           true, false, 1);
    ASSERT_TRUE(WaitUntil([&] { return a->EndCount(FTS_FileError) == 1 && b->EndCount(FTS_FileError) == 1; }));
    EXPECT_FALSE(QFileInfo::exists(a->root + QStringLiteral("/in/f.bin")));
}

TEST_F(FileTransferPairTest, StalledPushEndsOnBothSidesAfterTheWatchdogTime) {
    ManualClock& clock = UseManualClock();
    MakePair();
    const QString source = MakeSource(a->root + QStringLiteral("/src"), QStringLiteral("s.bin"), SeededRandomBytes(8 * L, 9));
    std::atomic<int> chunks{0};
    const auto filterOnA = a->link.UseFilter([&](LoopbackDesktopControl::Message& m) {
        return m.kind != PkT_FileChunk || ++chunks <= 2;  // the sender's data stops after two chunks
    });
    a->engine->PrepareToTransferLocalFiles({source}, QStringLiteral("200"), WireFolder(b->root + QStringLiteral("/in")),
                                           QStringLiteral("PC"), QStringLiteral("PC"), true, false, 1);
    // Let the scheduler start the file and the push run dry. The clock moves with each look, but
    // never near the receiver's limit however slow the build (a sanitizer build looks many more
    // times before the sender has tried its chunks).
    std::chrono::milliseconds advanced{0};
    ASSERT_TRUE(WaitUntil([&] {
        if (advanced < std::chrono::seconds(5)) {
            clock.advance(std::chrono::milliseconds(100));
            advanced += std::chrono::milliseconds(100);
        }
        return chunks.load() >= 8;
    }));
    clock.advance(std::chrono::seconds(20));
    WaitUntil([] { return false; }, 200);
    EXPECT_EQ(b->Ends().size(), 0);  // still within the limit
    ASSERT_TRUE(WaitUntil([&] {
        clock.advance(std::chrono::milliseconds(500));
        return b->EndCount(FTS_FileError) == 1 && a->Ends().size() == 1;
    }));
    EXPECT_TRUE(WaitUntil([&] { return a->Running() == 0 && a->Idle() && b->Idle(); }));
}

TEST_F(FileTransferPairTest, SourceDeletedBeforeItsStartFreesTheSendersPlace) {
    MakePair();
    const QString gone = MakeSource(a->root + QStringLiteral("/src"), QStringLiteral("gone.bin"), "abc");
    const QString next = MakeSource(a->root + QStringLiteral("/src"), QStringLiteral("next.bin"), "def");
    // The receiver's request for the first file is held back until its source is deleted.
    std::atomic<bool> hold{true};
    const auto filterOnB = b->link.UseFilter([&](LoopbackDesktopControl::Message& m) {
        if (hold.load() && m.text.contains(QLatin1String("gone.bin")) && m.text.contains(QLatin1String("SendMeFile"))) {
            QFile::remove(gone);
            hold = false;
        }
        return true;
    });
    a->engine->PrepareToTransferLocalFiles({gone, next}, QStringLiteral("200"), WireFolder(b->root + QStringLiteral("/in")),
                                           QStringLiteral("PC"), QStringLiteral("PC"), true, false, 1);
    ASSERT_TRUE(WaitUntil([&] { return a->EndCount(FTS_Completed) == 1 && b->EndCount(FTS_Completed) == 1; }));
    EXPECT_EQ(a->EndCount(FTS_FileError), 1);
    EXPECT_EQ(b->EndCount(FTS_FileError), 1);  // the receiver dropped its record on "FileError"
    EXPECT_TRUE(WaitUntil([&] { return a->Running() == 0 && a->Idle() && b->Idle(); }));
}

// A folder listing answers this side's "SendMeDir": its lines may only put files below the
// folder of the fetched folder's name within the destination asked for, never beside it.
TEST_F(FileTransferPairTest, FolderListingCannotChooseWhereFilesLand) {
    UseManualClock();  // nothing starts: the prepared entries stay pending
    MakePair(40704005, 40704005);  // toward a peer whose files start only on a pass
    const QString dest = a->root + QStringLiteral("/in");
    b->link.SetFilter([](LoopbackDesktopControl::Message&) { return false; });  // the real answer never comes
    a->engine->PrepareToRequestRemoteFiles({QStringLiteral(".C:\\remote\\top|0")}, QStringLiteral("200"), dest,
                                           QStringLiteral("PC"), true, false, 1);
    const QString wireDest = LocalPathToWire(dest);
    const QByteArray list = "S"
                            "C:\\remote\\top\\good.txt|5|" + wireDest.toUtf8() + "\\top\r\n"
                            "C:\\remote\\top\\evil.txt|5|" + LocalPathToWire(a->root + QStringLiteral("/elsewhere")).toUtf8() + "\r\n"
                            "C:\\remote\\top\\climb.txt|5|" + wireDest.toUtf8() + "\\..\\up\r\n"
                            "C:\\remote\\top\\beside.txt|5|" + wireDest.toUtf8() + "\r\n"
                            "C:\\remote\\top\\sibling.txt|5|" + wireDest.toUtf8() + "\\topmost\r\n";
    a->dispatcher->HandleFileList(QStringLiteral("200"), list);
    ASSERT_TRUE(WaitUntil([&] { return a->engine->PendingFiles().Count() >= 1; }));
    WaitUntil([] { return false; }, 200);
    const QList<IFileInfoPtr> pending = a->engine->PendingFiles().ToArray();
    ASSERT_EQ(pending.size(), 1);
    EXPECT_EQ(pending.first()->GetFileName(), QStringLiteral("C:\\remote\\top\\good.txt"));
}

// A file the other side fetches shows on this side, which sends it, as sent while it moves: the
// fetcher's progress messages name the direction as the fetcher sees it, and a window that took
// them as they come called the file received until its end.
TEST_F(FileTransferPairTest, TheSenderOfAFetchedFileSeesItsProgressAsSent) {
    for (const int32_t bVersion : {kOurVersion, 40301001}) {  // B pushes it; A pulls it chunk by chunk
        SCOPED_TRACE(bVersion);
        MakePair(bVersion);
        std::mutex lock;  // guards the two lists: the events run on this thread, the check too
        QList<TTRansferType> progress;
        QList<TTRansferType> others;  // its start and its end
        const auto ended = b->engine->OnTrasnferFileHostEvent;
        b->engine->OnTrasnferFileHostEvent = [&, ended](const QString& id, const QString& peer, int64_t size,
                                                        const QString& name, const QString& dest, TTRansferType type,
                                                        TZRTCFileTrasnferStatus status, int64_t bytes, int64_t done,
                                                        TFT_Event event, bool clipboard, bool dragAndDrop) {
            {
                std::lock_guard guard(lock);
                (event == TFT_Progress ? progress : others) << type;
            }
            ended(id, peer, size, name, dest, type, status, bytes, done, event, clipboard, dragAndDrop);
        };
        const QString source =
            MakeSource(b->root + QStringLiteral("/src"), QStringLiteral("fetched.bin"), SeededRandomBytes(10 * L + 1, 7));
        a->engine->PrepareToRequestRemoteFiles({LocalPathToWire(source) + QStringLiteral("|") + QString::number(10 * L + 1)},
                                               QStringLiteral("200"), a->root + QStringLiteral("/in"), QStringLiteral("PC"),
                                               true, false, 1);
        ASSERT_TRUE(WaitUntil([&] { return a->EndCount(FTS_Completed) == 1 && b->EndCount(FTS_Completed) == 1; }))
            << "A: " << Describe(*a) << " B: " << Describe(*b);
        std::lock_guard guard(lock);
        EXPECT_FALSE(progress.isEmpty());
        EXPECT_EQ(progress.count(TTSend), progress.size());
        EXPECT_FALSE(others.isEmpty());
        EXPECT_EQ(others.count(TTSend), others.size());
        a.reset();
        b.reset();
    }
}
