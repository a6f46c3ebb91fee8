#include "transport/file_to_print.h"

#include "platform/advisory_file_lock.h"
#include "tests/support/fake_rtc_client_fixture.h"
#include "tests/support/file_helpers.h"
#include "tests/support/program_log_capture.h"
#include "transport/message_identifier.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <vector>

namespace {

QString Md5Upper(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toUpper());
}

// The access modes of this process's open descriptors of path, as /proc tells them.
std::vector<int> OpenAccessModes(const QString& path) {
    std::vector<int> modes;
    const QString target = QFileInfo(path).canonicalFilePath();
    for (const QFileInfo& fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::Files | QDir::System)) {
        if (fd.symLinkTarget() != target)
            continue;
        const QByteArray info = ReadWholeFile(QStringLiteral("/proc/self/fdinfo/") + fd.fileName());
        const auto match = QRegularExpression(QStringLiteral("flags:\\s*([0-7]+)")).match(QString::fromLatin1(info));
        if (match.hasMatch())
            modes.push_back(match.captured(1).toInt(nullptr, 8) & O_ACCMODE);
    }
    return modes;
}

struct Chunk {
    QByteArray bytes;
    int32_t size = 0;
    QString checksum;
    int32_t perc = -1;
};

class FileToPrintTest : public FakeRtcClientFixture {
protected:
    void SetUp() override {
        FakeRtcClientFixture::SetUp();
        ASSERT_TRUE(Folder.isValid());
        Peer = AddPeer(QStringLiteral("123456789"));
        ASSERT_NE(Peer, nullptr);
    }

    QString SpoolFile(const QByteArray& bytes, const QString& name = QStringLiteral("job.prn")) {
        const QString path = Folder.filePath(name);
        EXPECT_TRUE(WriteWholeFile(path, bytes));
        return path;
    }

    static Chunk Read(TTFileToPrint& job, int32_t number) {
        Chunk chunk;
        chunk.bytes = job.GetChunk(number, chunk.size, chunk.checksum, chunk.perc);
        return chunk;
    }

    QTemporaryDir Folder;
    std::shared_ptr<TPeer> Peer;
};

TEST_F(FileToPrintTest, ChunkCountAndTheLastChunkFollowTheRule) {
    struct Case {
        qsizetype size;
        int32_t chunks;
        int32_t lastSize;
    };
    for (const Case& c : {Case{102400, 1, 102400}, Case{102401, 2, 1}, Case{250000, 3, 45200}, Case{1, 1, 1}}) {
        SCOPED_TRACE(c.size);
        auto job = TTFileToPrint::ForSending(Peer, SpoolFile(SeededRandomBytes(c.size, 7)));
        ASSERT_TRUE(job->Error().isEmpty()) << job->Error().toStdString();
        EXPECT_EQ(job->FileSize(), c.size);
        EXPECT_EQ(job->Chunk_tot(), c.chunks);
        const Chunk last = Read(*job, c.chunks);
        EXPECT_EQ(last.size, c.lastSize);
        EXPECT_EQ(last.bytes.size(), c.lastSize);
        EXPECT_EQ(last.perc, 100);
        EXPECT_TRUE(Read(*job, c.chunks + 1).bytes.isEmpty());
        EXPECT_TRUE(Read(*job, 0).bytes.isEmpty());
    }
}

TEST_F(FileToPrintTest, TheFirstChunkOfAQuarterMegabyteIsFullWithItsChecksumAndForty) {
    const QByteArray content = SeededRandomBytes(250000, 11);
    auto job = TTFileToPrint::ForSending(Peer, SpoolFile(content));
    const Chunk first = Read(*job, 1);
    EXPECT_EQ(first.size, 102400);
    EXPECT_EQ(first.bytes, content.left(102400));
    EXPECT_EQ(first.checksum, Md5Upper(content.left(102400)));
    EXPECT_EQ(first.perc, 40);
}

TEST_F(FileToPrintTest, ASendingJobNamesItselfAndItsPeer) {
    auto job = TTFileToPrint::ForSending(Peer, SpoolFile("x"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[a-zA-Z0-9][0-9]{17}$")).match(job->ID()).hasMatch())
        << job->ID().toStdString();
    EXPECT_EQ(job->Sender(), QStringLiteral("123456789"));
    EXPECT_EQ(job->Peer(), Peer);
    EXPECT_EQ(job->GetPosition(), 0);
    EXPECT_TRUE(job->Title().isEmpty());
}

TEST_F(FileToPrintTest, AReadOnlySpoolFilePrintsAndWritersAreKeptOutMeanwhile) {
    const QString path = SpoolFile(SeededRandomBytes(5000, 3));
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
    auto job = TTFileToPrint::ForSending(Peer, path);
    ASSERT_TRUE(job->Error().isEmpty()) << job->Error().toStdString();
    EXPECT_EQ(Read(*job, 1).size, 5000);
    // Root may open a read-only file for writing anyway, so the mode is looked at directly.
    EXPECT_EQ(OpenAccessModes(path), std::vector<int>{O_RDONLY});

    const SharedFileOpen writer =
        AdvisoryFileLock::open(path, FileAccess::Write, ShareRead | ShareWrite, FileCreation::OpenExisting);
    EXPECT_FALSE(writer);
    EXPECT_EQ(writer.error, FileOpenError::SharingViolation);
    const SharedFileOpen reader = AdvisoryFileLock::open(path, FileAccess::Read, ShareRead, FileCreation::OpenExisting);
    EXPECT_TRUE(reader);
}

TEST_F(FileToPrintTest, AJobThatCannotBeMadeSaysWhyAndOpensNothing) {
    const QString missing = Folder.filePath(QStringLiteral("gone.prn"));
    EXPECT_EQ(TTFileToPrint::ForSending(Peer, QString())->Error(), QStringLiteral("Void filename"));
    EXPECT_EQ(TTFileToPrint::ForSending(Peer, missing)->Error(), QStringLiteral("File ") + missing + " not exist");

    const QString path = SpoolFile("data");
    auto orphan = TTFileToPrint::ForSending(nullptr, path);
    EXPECT_EQ(orphan->Error(), QStringLiteral("Peer  not exist"));
    EXPECT_TRUE(orphan->Filename().isEmpty());
    // Nothing holds the file: a writer that shares nothing gets it.
    EXPECT_TRUE(AdvisoryFileLock::open(path, FileAccess::ReadWrite, ShareNone, FileCreation::OpenExisting));
    int32_t size = 0, perc = 0;
    QString checksum;
    EXPECT_TRUE(orphan->GetChunk(1, size, checksum, perc).isEmpty());

    EXPECT_EQ(TTFileToPrint::ForReceiving(nullptr, QStringLiteral("A20261212101010123"), 10, 1)->Error(),
              QStringLiteral("Peer A20261212101010123 not exist"));
}

TEST_F(FileToPrintTest, AMegabyteCutAndRebuiltOutOfOrderIsByteIdentical) {
    const QByteArray content = SeededRandomBytes(1 << 20, 5);
    auto sender = TTFileToPrint::ForSending(Peer, SpoolFile(content));
    auto receiver = TTFileToPrint::ForReceiving(Peer, sender->ID(), sender->FileSize(), sender->Chunk_tot());
    ASSERT_TRUE(receiver->Error().isEmpty()) << receiver->Error().toStdString();
    ASSERT_EQ(sender->Chunk_tot(), 11);

    // Backwards, then chunk 5 again: the position is the last verified, not the highest.
    for (int32_t n = sender->Chunk_tot(); n >= 1; --n) {
        const Chunk chunk = Read(*sender, n);
        ASSERT_TRUE(receiver->WriteChunk(n, chunk.checksum, chunk.size, chunk.bytes)) << n;
        EXPECT_EQ(receiver->GetPosition(), n);
        EXPECT_LE(receiver->FileW().size(), content.size());
    }
    const Chunk fifth = Read(*sender, 5);
    ASSERT_TRUE(receiver->WriteChunk(5, fifth.checksum, fifth.size, fifth.bytes));
    EXPECT_EQ(receiver->GetPosition(), 5);
    EXPECT_EQ(receiver->FileW(), content);
    EXPECT_EQ(TTFileToPrint::GetBufferChecksum(receiver->FileW()), Md5Upper(content));
}

TEST_F(FileToPrintTest, HostileChunksAreRefusedAndLeaveThePositionAndTheDocument) {
    const QByteArray content = SeededRandomBytes(250000, 9);
    auto sender = TTFileToPrint::ForSending(Peer, SpoolFile(content));
    auto receiver = TTFileToPrint::ForReceiving(Peer, sender->ID(), 250000, 3);
    const Chunk first = Read(*sender, 1);
    const Chunk last = Read(*sender, 3);
    ASSERT_TRUE(receiver->WriteChunk(1, first.checksum, first.size, first.bytes));

    struct Case {
        const char* what;
        int32_t number;
        QString checksum;
        int32_t length;
        QByteArray data;
    };
    const QByteArray lastPlusOne = last.bytes + 'x';
    const Case cases[] = {
        {"lower-case checksum", 3, last.checksum.toLower(), last.size, last.bytes},
        {"chunk 0", 0, first.checksum, first.size, first.bytes},
        {"chunk Chunk_tot + 1", 4, last.checksum, last.size, last.bytes},
        {"far chunk", 2000000000, last.checksum, last.size, last.bytes},
        {"negative chunk", -1, last.checksum, last.size, last.bytes},
        {"last chunk one byte long", 3, Md5Upper(lastPlusOne), int32_t(lastPlusOne.size()), lastPlusOne},
        {"full chunk short", 2, Md5Upper(first.bytes.left(100)), 100, first.bytes.left(100)},
        {"stated length differs", 3, last.checksum, last.size - 1, last.bytes},
        {"wrong bytes", 3, last.checksum, last.size, QByteArray(last.size, 'z')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(receiver->WriteChunk(c.number, c.checksum, c.length, c.data));
        EXPECT_EQ(receiver->GetPosition(), 1);
        EXPECT_EQ(receiver->FileW(), content.left(102400));
    }
}

TEST_F(FileToPrintTest, AnOversizedOrMiscountedJobIsRefusedAtCreationWithALogLine) {
    struct Case {
        int64_t size;
        int32_t chunks;
    };
    const int64_t gib = int64_t(1) << 30;
    for (const Case& c : {Case{gib + 1, 10486}, Case{250000, 2}, Case{250000, 4}, Case{-5, 0}}) {
        SCOPED_TRACE(c.size);
        ProgramLogCapture log;
        auto job = TTFileToPrint::ForReceiving(Peer, QStringLiteral("A20261212101010123"), c.size, c.chunks);
        EXPECT_FALSE(job->Error().isEmpty());
        EXPECT_TRUE(log.text().contains(QStringLiteral("[TTFileToPrint.create] A20261212101010123 from 123456789 refused")))
            << log.text().toStdString();
        const QByteArray data(102400, 'a');
        EXPECT_FALSE(job->WriteChunk(1, Md5Upper(data), data.size(), data));
        EXPECT_TRUE(job->FileW().isEmpty());
    }
    // Exactly 1 GiB in its 10486 chunks is taken.
    EXPECT_TRUE(TTFileToPrint::ForReceiving(Peer, QStringLiteral("A20261212101010123"), gib, 10486)->Error().isEmpty());
}

}  // namespace
