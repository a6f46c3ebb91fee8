#include "foundation/chunk_compression.h"
#include "foundation/file_digest.h"
#include "foundation/wire_path.h"
#include "platform/data_roots.h"
#include "platform/shared_memory_section.h"
#include "tests/support/file_helpers.h"
#include "tests/support/file_lock_holder_process.h"
#include "tests/support/qt_gtest_printers.h"
#include "transport/clipboard_file_sections.h"
#include "transport/file_control.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>

namespace {

constexpr int32_t L = 1000;
const QString kOwnId = QStringLiteral("111222333");
const QString kPeerId = QStringLiteral("444555666");

QByteArray ControlTestBytes(qsizetype size, quint32 seed = 1) { return SeededRandomBytes(size, seed); }

class FileControlTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString source;   // the sender's file
    QString dest;     // the receiver's destination folder (local)
    QString temp;     // the receiver's temporary folder (local)

    void SetUp() override {
        source = dir.filePath(QStringLiteral("out/report.bin"));
        dest = dir.filePath(QStringLiteral("in"));
        temp = dir.filePath(QStringLiteral("temp"));
        QDir().mkpath(dir.filePath(QStringLiteral("out")));
    }

    IFileControlPtr Sender(const QString& id = QString(), bool checksum = true) const {
        return CreateFileControl({.Local = true,
                                  .CalculateCheckSum = checksum,
                                  .OnFileTransfer = true,
                                  .ChunkSize = L,
                                  .IdDesktopControl = kPeerId,
                                  .FileName = LocalPathToWire(source),
                                  .IdFromTo = kOwnId,
                                  .DeviceSource = "PC",
                                  .DeviceDest = "PC",
                                  .Id = id,
                                  .DestPath = LocalPathToWire(dest)});
    }

    // The receiver names the file by the sender's wire path and the destination in wire shape,
    // as a Windows peer would send them.
    IFileControlPtr Receiver() const { return ReceiverOf(LocalPathToWire(source)); }
    IFileControlPtr ReceiverOf(const QString& peerName) const {
        return CreateFileControl({.OnFileTransfer = true,
                                  .ChunkSize = L,
                                  .IdDesktopControl = kOwnId,
                                  .FileName = peerName,
                                  .IdFromTo = kPeerId,
                                  .TempPath = LocalPathToWire(temp),
                                  .DeviceSource = "PC",
                                  .DeviceDest = "PC",
                                  .DestPath = LocalPathToWire(dest)});
    }

    // What the engine writes into a receiving record from the sender's "InfoFile".
    static void Describe(const IFileControlPtr& receiver, const IFileControlPtr& sender, const QString& compression = {}) {
        receiver->UpdateState([&](TFileTransferState& state) { state.Compression = compression; });
        receiver->SetTotalChunks(sender->GetTotalChunks());
        const QString checksum = sender->State().Checksum;
        receiver->UpdateState([&](TFileTransferState& state) { state.Checksum = checksum; });
        receiver->SetSize(sender->GetSize());
    }

    // Pull mode with ten-chunk sets offered at 1, 11, 21, ... when the receiver has a local copy.
    static void Pull(const IFileControlPtr& sender, const IFileControlPtr& receiver, bool offerSets) {
        const int32_t total = sender->GetTotalChunks();
        for (int32_t n = 1; n <= total;) {
            QString sum;
            if (offerSets && total > 10 && (n - 1) % 10 == 0)
                sum = receiver->GetChechsumSet(n);
            QByteArray chunk;
            int32_t length = 0;
            QString error;
            const int32_t got = sender->GetChunk(chunk, n, length, error, sum, QString());
            ASSERT_NE(got, 0) << error.toStdString();
            if (got < 0) {
                ASSERT_EQ(receiver->WriteFileSetChunkFromLocal(n), -got);
                n += 10;
            } else {
                ASSERT_EQ(receiver->WriteChunk(chunk, n, QString()), got);
                ++n;
            }
        }
    }
};

TEST_F(FileControlTest, SendingSideGeometryAtTheEdges) {
    const struct {
        qsizetype size;
        int32_t chunks;
        int32_t last;
    } cases[] = {{0, 0, 0}, {L, 1, L}, {L + 1, 2, 1}, {2 * L, 2, 0}, {2 * L + 5, 3, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        ASSERT_TRUE(WriteWholeFile(source, ControlTestBytes(c.size)));
        const IFileControlPtr sender = Sender();
        EXPECT_EQ(sender->GetTotalChunks(), c.chunks);
        EXPECT_EQ(sender->Facts().LastChunkSize, c.last);
        EXPECT_EQ(sender->GetSize(), c.size);
        EXPECT_FALSE(sender->Facts().FileLocked);
        EXPECT_EQ(sender->Facts().TransferType, TTSend);
        qsizetype total = 0;
        for (int32_t n = 1; n <= c.chunks; ++n) {
            QByteArray chunk;
            int32_t length = 0;
            QString error;
            const int32_t got = sender->GetChunk(chunk, n, length, error, QString(), QString());
            EXPECT_EQ(got, length);
            EXPECT_EQ(got, n < c.chunks || c.last == 0 ? L : c.last);
            total += got;
        }
        EXPECT_EQ(total, c.size);
    }
}

TEST_F(FileControlTest, ChunksCompressAndOutOfRangeRequestsFail) {
    const QByteArray content = QByteArray("compressible text ").repeated(200);
    ASSERT_TRUE(WriteWholeFile(source, content));
    const IFileControlPtr sender = Sender();
    EXPECT_EQ(sender->State().Checksum, GetFileMD5(source));
    QByteArray chunk;
    int32_t length = 0;
    QString error;
    const int32_t packed = sender->GetChunk(chunk, 1, length, error, QString(), QStringLiteral("ZLIB"));
    EXPECT_EQ(length, L);
    EXPECT_EQ(packed, chunk.size());
    EXPECT_LT(packed, L / 4);
    EXPECT_EQ(DecompressBytes(chunk), content.left(L));
    EXPECT_EQ(sender->GetChunk(chunk, 4, length, error, QString(), QStringLiteral("NCOMP")), content.size() - 3 * L);
    for (const int32_t bad : {0, -3, 5}) {
        EXPECT_EQ(sender->GetChunk(chunk, bad, length, error, QString(), QString()), 0);
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_EQ(Sender(QString(), false)->State().Checksum, QStringLiteral("-1"));
}

TEST_F(FileControlTest, ASourceThatShrankGivesNoPaddedChunk) {
    ASSERT_TRUE(WriteWholeFile(source, ControlTestBytes(3 * L)));
    const IFileControlPtr sender = Sender();
    QFile::resize(source, 2 * L + 10);  // changed behind the lock layer's back
    QByteArray chunk;
    int32_t length = 0;
    QString error;
    EXPECT_EQ(sender->GetChunk(chunk, 3, length, error, QString(), QString()), 0);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(sender->GetChunk(chunk, 2, length, error, QString(), QString()), L);
}

TEST_F(FileControlTest, AChunkSizeBelowOneIsRefused) {
    const IFileControlPtr receiver = CreateFileControl({.OnFileTransfer = true,
                                                        .ChunkSize = 0,
                                                        .IdDesktopControl = kOwnId,
                                                        .FileName = "C:\\a.txt",
                                                        .IdFromTo = kPeerId,
                                                        .TempPath = LocalPathToWire(temp),
                                                        .DeviceSource = "PC",
                                                        .DeviceDest = "PC",
                                                        .DestPath = LocalPathToWire(dest)});
    EXPECT_TRUE(receiver->Facts().FileLocked);
    EXPECT_EQ(receiver->State().TransferStatus, FTS_FileError);
    receiver->SetTotalChunks(1);
    receiver->SetSize(10);
    EXPECT_EQ(receiver->WriteChunk(QByteArray(10, 'x'), 1, QString()), 0);
}

TEST_F(FileControlTest, PullWritesTheFileAndCountsEveryChunkOnce) {
    const QByteArray content = ControlTestBytes(7 * L + 123);
    ASSERT_TRUE(WriteWholeFile(source, content));
    const IFileControlPtr sender = Sender();
    const IFileControlPtr receiver = Receiver();
    EXPECT_EQ(receiver->Facts().Id, sender->Facts().Id) << "both sides name the transfer alike";
    EXPECT_EQ(receiver->Facts().FileName, dest + QStringLiteral("/report.bin"));
    EXPECT_TRUE(QFileInfo(dest).isDir());
    EXPECT_EQ(receiver->Facts().TempFileName,
              temp + QStringLiteral("/") + receiver->Facts().Id + QStringLiteral(".zrpf"));
    EXPECT_FALSE(receiver->Facts().FileExist);
    Describe(receiver, sender);
    Pull(sender, receiver, false);

    QByteArray chunk;
    int32_t length = 0;
    QString error;
    sender->GetChunk(chunk, 3, length, error, QString(), QString());
    EXPECT_EQ(receiver->WriteChunk(chunk, 3, QString()), L);
    EXPECT_EQ(receiver->GetReceivedChunks(), receiver->GetTotalChunks());
    EXPECT_TRUE(receiver->IsChunkReceived(8));
    EXPECT_FALSE(receiver->IsChunkReceived(0));
    EXPECT_FALSE(receiver->IsChunkReceived(9));
    EXPECT_EQ(receiver->CalculateReceivedFileChecksum(), sender->State().Checksum);

    receiver->ReleaseFile(false);
    EXPECT_EQ(ReadWholeFile(receiver->Facts().TempFileName), content);
}

TEST_F(FileControlTest, ChunksThatDoNotBelongAreDroppedUnwritten) {
    ASSERT_TRUE(WriteWholeFile(source, ControlTestBytes(3 * L + 10)));
    const IFileControlPtr sender = Sender();
    const IFileControlPtr receiver = Receiver();
    Describe(receiver, sender);
    const struct {
        int32_t chunk;
        qsizetype length;
    } cases[] = {{0, L}, {5, L}, {-1, L}, {1, L - 1}, {1, L + 1}, {4, L}, {4, 9}, {2, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(receiver->WriteChunk(QByteArray(c.length, 'x'), c.chunk, QString()), 0) << c.chunk << "/" << c.length;
    EXPECT_EQ(receiver->WriteChunk(QByteArray(L, 'x'), 1, QStringLiteral("ODD")), 0);
    EXPECT_EQ(receiver->GetReceivedChunks(), 0);
    EXPECT_EQ(receiver->WriteChunk(QByteArray(10, 'x'), 4, QString()), 10);
    EXPECT_EQ(receiver->GetReceivedChunks(), 1);

    // A chunk count that does not fit the announced size refuses everything.
    receiver->SetTotalChunks(9);
    EXPECT_EQ(receiver->WriteChunk(QByteArray(L, 'x'), 1, QString()), 0);
    // A zlib chunk that would inflate beyond a chunk is no chunk either.
    receiver->SetTotalChunks(4);
    EXPECT_EQ(receiver->WriteChunk(CompressBytes(QByteArray(4 * L, 'x')), 1, QStringLiteral("ZLIB")), 0);
}

TEST_F(FileControlTest, SetChecksumsMatchBetweenSourceAndLocalCopy) {
    const QByteArray content = ControlTestBytes(25 * L + 3);
    ASSERT_TRUE(WriteWholeFile(source, content));
    QDir().mkpath(dest);
    QByteArray older = content;
    older[15 * L + 7] = char(older[15 * L + 7] ^ 0x01);  // the second set differs
    ASSERT_TRUE(WriteWholeFile(dest + QStringLiteral("/report.bin"), older));
    const IFileControlPtr sender = Sender();
    const IFileControlPtr receiver = Receiver();
    ASSERT_TRUE(receiver->Facts().FileExist);
    ASSERT_FALSE(receiver->Facts().FileLocked);
    Describe(receiver, sender);
    EXPECT_EQ(receiver->GetChechsumSet(1), sender->GetChechsumSet(1));
    EXPECT_NE(receiver->GetChechsumSet(11), sender->GetChechsumSet(11));
    EXPECT_EQ(receiver->GetChechsumSet(21), sender->GetChechsumSet(21));
    EXPECT_EQ(sender->GetChechsumSet(21), BytesMD5(content.mid(20 * L)));

    // A confirmed last set, shorter than ten chunks: minus what remains.
    QByteArray chunk("untouched");
    int32_t length = 0;
    QString error;
    EXPECT_EQ(sender->GetChunk(chunk, 21, length, error, receiver->GetChechsumSet(21), QString()), -(5 * L + 3));
    EXPECT_EQ(chunk, QByteArray("untouched"));
    EXPECT_EQ(sender->GetFileReadPosition(), content.size());
    EXPECT_EQ(sender->GetChunk(chunk, 1, length, error, receiver->GetChechsumSet(1), QString()), -10 * L);
}

TEST_F(FileControlTest, ResumingFromALocalCopyCompletesWithTheRightBytes) {
    const QByteArray content = ControlTestBytes(25 * L + 3, 9);
    ASSERT_TRUE(WriteWholeFile(source, content));
    QDir().mkpath(dest);
    QByteArray older = content;
    older[12 * L] = char(older[12 * L] ^ 0x40);
    ASSERT_TRUE(WriteWholeFile(dest + QStringLiteral("/report.bin"), older));
    const IFileControlPtr sender = Sender();
    const IFileControlPtr receiver = Receiver();
    Describe(receiver, sender);
    Pull(sender, receiver, true);
    EXPECT_EQ(receiver->GetReceivedChunks(), receiver->GetTotalChunks());
    EXPECT_EQ(receiver->CalculateReceivedFileChecksum(), sender->State().Checksum);
    receiver->ReleaseFile(false);
    EXPECT_EQ(ReadWholeFile(receiver->Facts().TempFileName), content);
}

TEST_F(FileControlTest, ATemporaryFileOfAnEarlierAttemptIsReopenedWithoutTruncation) {
    const QByteArray content = ControlTestBytes(23 * L + 40, 5);
    ASSERT_TRUE(WriteWholeFile(source, content));
    const IFileControlPtr sender = Sender();
    {
        const IFileControlPtr first = Receiver();
        QDir().mkpath(temp);
        ASSERT_TRUE(WriteWholeFile(first->Facts().TempFileName, content.left(12 * L + 500)));  // cut off mid-transfer
    }
    const IFileControlPtr receiver = Receiver();
    Describe(receiver, sender);
    // The first use is a set checksum: it opens the temporary file, keeping its bytes.
    EXPECT_EQ(receiver->GetChechsumSet(1), sender->GetChechsumSet(1));
    EXPECT_TRUE(receiver->GetTempFileExist());
    EXPECT_TRUE(receiver->GetChechsumSet(11).isEmpty()) << "set 11 is not all there";
    EXPECT_EQ(receiver->WriteFileSetChunkFromLocal(11), 0) << "a set the temporary file does not hold is no set";
    EXPECT_EQ(receiver->GetReceivedChunks(), 0);
    Pull(sender, receiver, true);
    EXPECT_EQ(receiver->GetReceivedChunks(), receiver->GetTotalChunks());
    receiver->ReleaseFile(false);
    EXPECT_EQ(ReadWholeFile(receiver->Facts().TempFileName), content);
}

TEST_F(FileControlTest, ANewSizeCutsALongerTemporaryFile) {
    QDir().mkpath(temp);
    const IFileControlPtr receiver = Receiver();
    ASSERT_TRUE(WriteWholeFile(receiver->Facts().TempFileName, ControlTestBytes(5 * L)));
    receiver->SetTotalChunks(3);
    receiver->SetSize(3 * L);
    EXPECT_EQ(QFileInfo(receiver->Facts().TempFileName).size(), 3 * L);
    EXPECT_EQ(receiver->WriteFileSetChunkFromLocal(1), 3 * L);
    EXPECT_EQ(receiver->GetReceivedChunks(), 3);
    EXPECT_EQ(receiver->GetFileWritePosition(), 3 * L);
}

TEST_F(FileControlTest, PushWritesToDiskAndIsPutInPlaceAtTheEnd) {
    const QByteArray content = QByteArray("pushed line of text\n").repeated(600) + ControlTestBytes(2 * L + 1);
    ASSERT_TRUE(WriteWholeFile(source, content));
    QDir().mkpath(dest);
    ASSERT_TRUE(WriteWholeFile(dest + QStringLiteral("/report.bin"), "an older version"));
    const IFileControlPtr sender = Sender();
    const IFileControlPtr receiver = Receiver();
    Describe(receiver, sender, QStringLiteral("ZLIB"));
    for (int32_t n = 1; n <= sender->GetTotalChunks(); ++n) {
        QByteArray chunk;
        int32_t length = 0;
        QString error;
        const int32_t packed = sender->GetChunk(chunk, n, length, error, QString(), QStringLiteral("ZLIB"));
        ASSERT_GT(packed, 0);
        EXPECT_EQ(receiver->WriteChunk(chunk, n, QStringLiteral("ZLIB")), length);
    }
    EXPECT_EQ(receiver->GetReceivedChunks(), receiver->GetTotalChunks());
    EXPECT_EQ(receiver->CalculateReceivedFileChecksum(), sender->State().Checksum);
    receiver->ReleaseFile(false);
    EXPECT_EQ(ReadWholeFile(receiver->Facts().TempFileName), content) << "the chunks went to the temporary file";
    EXPECT_TRUE(receiver->SaveFileFromMemory());
    EXPECT_EQ(ReadWholeFile(dest + QStringLiteral("/report.bin")), content);
    EXPECT_FALSE(QFileInfo::exists(receiver->Facts().TempFileName));
    EXPECT_FALSE(receiver->SaveFileFromMemory()) << "nothing left to save";
}

TEST_F(FileControlTest, ANameFromThePeerNeverLeavesTheDestination) {
    const struct {
        const char* peerName;
        const char* stored;  // "" = refused
    } cases[] = {
        {"C:\\Users\\x\\a.txt", "a.txt"},
        {"..\\..\\etc\\passwd", "passwd"},
        {"/home/x/../b.txt", "b.txt"},
        {"dir\\sub/c.txt", "c.txt"},
        {"..", ""},
        {"C:\\x\\..", ""},
        {"C:\\x\\.", ""},
        {"C:\\x\\", ""},
        {"", ""},
        {"bad\x01name", ""},
        {"tab\tname", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.peerName);
        const IFileControlPtr receiver = ReceiverOf(QString::fromLatin1(c.peerName));
        if (*c.stored) {
            EXPECT_EQ(receiver->Facts().FileName, dest + QLatin1Char('/') + QLatin1String(c.stored));
            EXPECT_FALSE(receiver->Facts().FileLocked);
        } else {
            EXPECT_TRUE(receiver->Facts().FileName.isEmpty());
            EXPECT_TRUE(receiver->Facts().FileLocked);
            EXPECT_EQ(receiver->State().TransferStatus, FTS_FileError);
            receiver->SetTotalChunks(1);
            receiver->SetSize(10);
            EXPECT_EQ(receiver->WriteChunk(QByteArray(10, 'x'), 1, QString()), 0);
        }
    }
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(FileControlTest, FilesHeldByAnotherProcessAreReportedLocked) {
    ASSERT_TRUE(WriteWholeFile(source, ControlTestBytes(3 * L)));
    {
        FileLockHolderProcess writer(source, QStringLiteral("rw"), QStringLiteral("rw"));
        ASSERT_TRUE(writer.holds());
        EXPECT_TRUE(Sender()->Facts().FileLocked);
    }
    {
        FileLockHolderProcess reader(source, QStringLiteral("r"), QStringLiteral("r"));
        ASSERT_TRUE(reader.holds());
        EXPECT_FALSE(Sender()->Facts().FileLocked) << "another reader does not stop a send";
    }
    QDir().mkpath(dest);
    const QString existing = dest + QStringLiteral("/report.bin");
    ASSERT_TRUE(WriteWholeFile(existing, "old"));
    FileLockHolderProcess holder(existing, QStringLiteral("r"), QStringLiteral("r"));
    ASSERT_TRUE(holder.holds());
    const IFileControlPtr receiver = Receiver();
    EXPECT_TRUE(receiver->Facts().FileExist);
    EXPECT_TRUE(receiver->Facts().FileLocked);
}

class ClipboardReceiveTest : public FileControlTest {
protected:
    void SetUp() override {
        FileControlTest::SetUp();
        DataRoots::setDataRoot(dir.path());  // keeps the section names of this test apart
    }
    void TearDown() override {
        for (const QString& name : made)
            SharedMemorySection::unlink(name);
        DataRoots::setDataRoot(QString());
    }
    IFileControlPtr ClipboardReceiver(const QString& id, int64_t size, int32_t chunkSize = L) const {
        return CreateFileControl({.OnClipboard = true,
                                  .ChunkSize = chunkSize,
                                  .IdDesktopControl = kOwnId,
                                  .FileName = QStringLiteral("C:\\Users\\x\\pic.png"),
                                  .IdFromTo = kPeerId,
                                  .DeviceSource = "PC",
                                  .DeviceDest = "PC",
                                  .Id = id,
                                  .DestPath = LocalPathToWire(dir.filePath(QStringLiteral("clip"))),
                                  .FileSize = size});
    }
    std::unique_ptr<SharedMemorySection> Prepare(const QString& name, int64_t size) {
        made << name;
        return SharedMemorySection::create(name, size);
    }
    QStringList made;
};

TEST_F(ClipboardReceiveTest, ChunksGoToTheSectionsAnotherProcessPrepared) {
    const QByteArray content = ControlTestBytes(2 * L + 300, 3);
    const QString id = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
    const auto data = Prepare(ClipboardFileSections::dataSectionName(id), content.size());
    const auto lengths = Prepare(ClipboardFileSections::lengthSectionName(id), 3 * 2);
    ASSERT_TRUE(data && lengths);
    const IFileControlPtr receiver = ClipboardReceiver(id, content.size());
    EXPECT_EQ(receiver->Facts().LastChunkSize, 300);
    receiver->UpdateState([&](TFileTransferState& state) { state.Compression = QStringLiteral("ZLIB"); });
    receiver->SetTotalChunks(3);
    for (int32_t n = 1; n <= 3; ++n) {
        const QByteArray piece = content.mid((n - 1) * L, L);
        EXPECT_EQ(receiver->WriteChunk(CompressBytes(piece), n, QStringLiteral("ZLIB")), piece.size());
    }
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(data->data()), content.size()), content);
    EXPECT_EQ(lengths->data()[4] | (lengths->data()[5] << 8), 300);
    EXPECT_EQ(lengths->data()[0] | (lengths->data()[1] << 8), L);
    EXPECT_EQ(receiver->GetReceivedChunks(), 3);
    EXPECT_EQ(receiver->CalculateReceivedFileChecksum(), BytesMD5(content));
    EXPECT_TRUE(receiver->SaveFileFromMemory());
    EXPECT_EQ(ReadWholeFile(receiver->Facts().FileName), content);
    receiver->CloseMapping();
    EXPECT_EQ(receiver->WriteChunk(content.left(L), 1, QStringLiteral("NCOMP")), 0) << "sections closed";
}

TEST_F(ClipboardReceiveTest, WithoutSectionsNothingIsStored) {
    const IFileControlPtr receiver = ClipboardReceiver(QStringLiteral("FFFF0000FFFF0000FFFF0000FFFF0000"), 500);
    receiver->SetTotalChunks(1);
    EXPECT_EQ(receiver->WriteChunk(QByteArray(500, 'c'), 1, QStringLiteral("NCOMP")), 0);
    EXPECT_EQ(receiver->GetReceivedChunks(), 0);
}

TEST_F(ClipboardReceiveTest, AChunkLongerThanTheLengthEntryIsRefused) {
    const int32_t big = 70000;
    const QString id = QStringLiteral("AAAA0000AAAA0000AAAA0000AAAA0000");
    const auto data = Prepare(ClipboardFileSections::dataSectionName(id), big);
    const auto lengths = Prepare(ClipboardFileSections::lengthSectionName(id), 2);
    const IFileControlPtr receiver = ClipboardReceiver(id, big, big);
    receiver->SetTotalChunks(1);
    EXPECT_EQ(receiver->WriteChunk(QByteArray(big, 'c'), 1, QStringLiteral("NCOMP")), 0);
    EXPECT_EQ(lengths->data()[0], 0);
}

}  // namespace
