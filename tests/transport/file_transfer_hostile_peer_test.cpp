// A hostile host played by hand against a real controller: side B's engine is silenced and the
// test writes B's messages itself, as a peer that follows no rule would. The controller (side A)
// must serve nothing it did not offer, write nowhere it did not choose, leak nothing through set
// checksums, and stay bounded in memory and threads under floods.

#include "tests/transport/file_transfer_pair.h"

#include "foundation/transfer_file_id.h"
#include "foundation/wire_path.h"
#include "platform/data_roots.h"
#include "platform/shared_memory_section.h"
#include "transport/clipboard_file_sections.h"
#include "transport/file_chunk_packet.h"
#include "transport/received_chunk_table.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kHost = QStringLiteral("200");
const QString kController = QStringLiteral("100");

// What /proc says of this process: resident memory and threads.
struct ProcessLoad {
    int64_t residentKiB = 0;
    int threads = 0;
};

ProcessLoad MeasureLoad() {
    ProcessLoad load;
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return load;
    for (const QByteArray& line : status.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 2)
            continue;
        if (fields.at(0) == "VmRSS:")
            load.residentKiB = fields.at(1).toLongLong();
        else if (fields.at(0) == "Threads:")
            load.threads = fields.at(1).toInt();
    }
    return load;
}

class HostilePeerTest : public FileTransferPairTest {
protected:
    void SetUp() override {
        MakePair(40301001);  // A sees an old host: pulls, whose chunk requests carry set checksums
        b->link.SetDispatcher(nullptr);  // B's own engine never answers: the test speaks for B
        recorder = a->link.UseFilter([this](LoopbackDesktopControl::Message& m) {
            std::lock_guard lock(sentLock);
            sent.append(m);
            return true;
        });
    }
    void TearDown() override {
        recorder.reset();
        FileTransferPairTest::TearDown();
    }

    // B sends a message to A; returns when A has handled it.
    void FromHost(TPackType kind, const QString& text, const QByteArray& data = {}) {
        uint64_t channel = 0;
        ASSERT_TRUE(b->link.SecureSendPackToPeer(kController, kind, text, channel, false, data, 3000));
        a->link.Drain();
    }
    void Command(const PeerCommand& command) { FromHost(PkT_TXT, PeerCommandForPeer(command, true)); }

    void ForgetSent() {
        std::lock_guard lock(sentLock);
        sent.clear();
    }
    // A list of its own, its elements copied under the lock: a shared copy would be detached
    // later by the reader while a sender grows the original.
    QList<LoopbackDesktopControl::Message> Sent() {
        std::lock_guard lock(sentLock);
        return QList<LoopbackDesktopControl::Message>(sent.cbegin(), sent.cend());
    }
    QList<PeerCommand> SentCommands(PeerCommandType type) {
        QList<PeerCommand> found;
        for (const auto& m : Sent()) {
            const PeerCommandReadResult read = ReadPeerCommand(m.text);
            if (m.kind == PkT_TXT && read.ok() && read.command.Command == type)
                found.append(read.command);
        }
        return found;
    }
    int SentOfKind(TPackType kind) {
        int count = 0;
        for (const auto& m : Sent())
            count += m.kind == kind ? 1 : 0;
        return count;
    }
    QString Make(const QString& relative, const QByteArray& bytes) {
        const QString path = a->root + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        EXPECT_TRUE(WriteWholeFile(path, bytes));
        return path;
    }
    // The identifier A computes for a push B announces.
    QString PushId(const QString& name, const QString& wireFolder) {
        QString folder = wireFolder;
        if (!folder.endsWith(QLatin1Char('\\')))
            folder += QLatin1Char('\\');
        return MakeTransferFileId(name, kHost, kController, folder, QStringLiteral("PC"));
    }
    static PeerCommand Announce(const QString& name, const QString& wireFolder, int64_t size, int32_t chunk = 60000,
                                bool clipboard = false) {
        return {.Command = PeerCommandType::ReceiveFile, .Fname = name, .DestPath = wireFolder, .FileSize = size,
                .Attempt = 1, .LungChunk = chunk, .OnFileTransfer = !clipboard, .OnClipboard = clipboard};
    }

    // Describes a pushed file of one chunk and waits for A to ask for that chunk.
    void DescribeOneChunk(const QString& id, int64_t size) {
        Command({.Command = PeerCommandType::InfoFile, .CallerType = TransferCaller::Sender, .FileId = id,
                 .FileSize = size, .NChunks = 1, .FCheckSum = QStringLiteral("-1")});
        ASSERT_TRUE(WaitUntil([&] { return !SentCommands(PeerCommandType::SendMeChunk).isEmpty(); }));
    }
    // Sends that chunk and waits until A put the file in place (or failed to).
    void DeliverOneChunk(const QString& id, const QByteArray& bytes) {
        FromHost(PkT_FileChunk, QString(), BuildFileChunkPacket(TransferCaller::Sender, id, 1, bytes));
        ASSERT_TRUE(WaitUntil([&] {
            return !SentCommands(PeerCommandType::FileComplete).isEmpty() ||
                   !SentCommands(PeerCommandType::VerFFailed).isEmpty();
        }));
        ASSERT_TRUE(WaitUntil([&] { return a->engine->CountFilesIn(TransferList::Request) == 0; }));
    }

    std::unique_ptr<LoopbackDesktopControl::FilterScope> recorder;
    std::mutex sentLock;  // guards sent
    QList<LoopbackDesktopControl::Message> sent;
};

// "SendMeFile" naming a file never offered, in either form: answered as a missing file, not a
// byte read, no record kept. A file offered to the peer is still served.
TEST_F(HostilePeerTest, NothingIsServedThatWasNotOffered) {
    const QString secret = Make(QStringLiteral("home/.ssh/id_rsa"), "PRIVATE KEY");
    const QString offered = Make(QStringLiteral("out/shared.txt"), "shared");
    a->engine->PrepareToTransferLocalFiles({offered}, kHost, QStringLiteral("C:\\In\\"), QStringLiteral("PC"),
                                           QStringLiteral("PC"), true, false, 1);
    const QString id(32, QLatin1Char('A'));
    for (const bool json : {true, false}) {
        const PeerCommand ask{.Command = PeerCommandType::SendMeFile, .CallerType = TransferCaller::Receiver,
                              .FileId = id, .Fname = LocalPathToWire(secret), .DestPath = QStringLiteral("C:\\x\\"),
                              .Attempt = 1, .LungChunk = 60000};
        FromHost(PkT_TXT, PeerCommandForPeer(ask, json));
    }
    EXPECT_EQ(SentCommands(PeerCommandType::FileError).size(), 2);
    EXPECT_TRUE(SentCommands(PeerCommandType::InfoFile).isEmpty());
    EXPECT_EQ(a->engine->CountFilesIn(TransferList::Request), 0);
    Command({.Command = PeerCommandType::SendMeFile, .CallerType = TransferCaller::Receiver,
             .FileId = QString(32, QLatin1Char('B')), .Fname = LocalPathToWire(offered),
             .DestPath = QStringLiteral("C:\\In\\"), .Attempt = 1, .LungChunk = 60000});
    ASSERT_EQ(SentCommands(PeerCommandType::InfoFile).size(), 1);
    EXPECT_EQ(SentCommands(PeerCommandType::InfoFile).first().FileSize, 6);
}

// "SendMeDir" of a folder never offered is answered as an empty folder, off the delivery thread.
TEST_F(HostilePeerTest, NoFolderIsListedThatWasNotOffered) {
    Make(QStringLiteral("home/.ssh/id_rsa"), "PRIVATE KEY");
    Command({.Command = PeerCommandType::SendMeDir, .Fname = LocalPathToWire(a->root + QStringLiteral("/home")),
             .DestPath = QStringLiteral("C:\\x\\")});
    ASSERT_TRUE(WaitUntil([&] { return SentOfKind(PkT_FileList) == 1; }));
    for (const auto& m : Sent())
        if (m.kind == PkT_FileList)
            EXPECT_EQ(m.data, QByteArray("2S"));
}

// A push into a folder the controller never chose: nothing created, nothing emptied or replaced,
// the announcement answered as a locked file.
TEST_F(HostilePeerTest, NothingIsWrittenWhereThisSideDidNotChoose) {
    const QByteArray original(50 * 1024, 'b');
    const QString victim = Make(QStringLiteral("home/.bashrc"), original);
    const QString home = LocalPathToWire(a->root + QStringLiteral("/home"));
    const QString fresh = LocalPathToWire(a->root + QStringLiteral("/never/made"));
    Command(Announce(QStringLiteral("C:\\x\\.bashrc"), home, 0));
    Command(Announce(QStringLiteral("C:\\x\\new.txt"), fresh, 10));
    Command({.Command = PeerCommandType::InfoFile, .CallerType = TransferCaller::Sender,
             .FileId = PushId(QStringLiteral("C:\\x\\.bashrc"), home), .FileSize = 0, .NChunks = 0});
    WaitUntil([] { return false; }, 200);
    EXPECT_EQ(ReadWholeFile(victim), original);
    EXPECT_FALSE(QFileInfo::exists(a->root + QStringLiteral("/never")));
    EXPECT_EQ(SentCommands(PeerCommandType::FileLocked).size(), 2);
    EXPECT_TRUE(SentCommands(PeerCommandType::SendMeFile).isEmpty());
    EXPECT_EQ(a->engine->CountFilesIn(TransferList::Request), 0);
}

// A clipboard file is taken, but into this side's own clipboard folder, never the peer's path.
TEST_F(HostilePeerTest, ClipboardFilesNeverGoToAPeerGivenPath) {
    const QString target = LocalPathToWire(a->root + QStringLiteral("/home/autostart"));
    // A clipboard file this side did not ask for is refused whole.
    Command(Announce(QStringLiteral("C:\\x\\unasked.desktop"), target, 10, 60000, true));
    EXPECT_TRUE(SentCommands(PeerCommandType::SendMeFile).isEmpty());
    ASSERT_EQ(SentCommands(PeerCommandType::FileLocked).size(), 1);
    EXPECT_EQ(SentCommands(PeerCommandType::FileLocked).first().FileId,
              PushId(QStringLiteral("C:\\x\\unasked.desktop"), target));
    ForgetSent();
    a->engine->ExpectClipboardFile(kHost, QStringLiteral("C:\\x\\evil.desktop"));
    Command(Announce(QStringLiteral("C:\\x\\evil.desktop"), target, 10, 60000, true));
    ASSERT_EQ(SentCommands(PeerCommandType::SendMeFile).size(), 1);
    EXPECT_EQ(SentCommands(PeerCommandType::SendMeFile).first().FileId,
              PushId(QStringLiteral("C:\\x\\evil.desktop"), target));  // the identifier both sides compute
    EXPECT_FALSE(QFileInfo::exists(a->root + QStringLiteral("/home/autostart")));
}

// Between the check of the destination and the move into it, the folder is renamed away and a
// link to another folder put in its place, and a link to a file of this user planted under the
// file's own name: the file still lands in the folder that was checked, replacing the link, and
// nothing is written through either link.
TEST_F(HostilePeerTest, LinksPlantedBeforeTheFileIsPutInPlaceAreNotFollowed) {
    const QString in = a->root + QStringLiteral("/in");
    a->engine->AcceptFilesInto(kHost, in);
    const QString victim = Make(QStringLiteral("home/.profile"), "precious");
    QDir().mkpath(a->root + QStringLiteral("/outside"));
    const QString name = QStringLiteral("C:\\x\\.profile");
    Command(Announce(name, LocalPathToWire(in), 10));
    ASSERT_EQ(SentCommands(PeerCommandType::SendMeFile).size(), 1);
    const QString id = PushId(name, LocalPathToWire(in));
    DescribeOneChunk(id, 10);

    ASSERT_TRUE(QDir(a->root).rename(QStringLiteral("in"), QStringLiteral("checked")));
    ASSERT_TRUE(QFile::link(a->root + QStringLiteral("/outside"), in));
    ASSERT_TRUE(QFile::link(victim, a->root + QStringLiteral("/checked/.profile")));
    DeliverOneChunk(id, "0123456789");

    EXPECT_EQ(SentCommands(PeerCommandType::FileComplete).size(), 1);
    EXPECT_EQ(ReadWholeFile(victim), "precious");
    EXPECT_TRUE(QDir(a->root + QStringLiteral("/outside")).isEmpty());
    const QFileInfo landed(a->root + QStringLiteral("/checked/.profile"));
    EXPECT_FALSE(landed.isSymLink());
    EXPECT_EQ(ReadWholeFile(landed.filePath()), "0123456789");
}

// A clipboard file of an older peer whose sections this side prepared: saved under the bare name
// in a folder of its own (0700, one per transfer) inside this side's clipboard folder, never at
// the path the peer gave, nor beside another transfer's file of the same name.
TEST_F(HostilePeerTest, AClipboardFileLandsInAFolderThisSideMadeForIt) {
    DataRoots::setDataRoot(a->root);  // keeps this test's section names apart
    const struct RootReset {
        ~RootReset() { DataRoots::setDataRoot(QString()); }
    } rootReset;
    QDir().mkpath(a->root + QStringLiteral("/home/autostart"));
    const QString peerPath = LocalPathToWire(a->root + QStringLiteral("/home/autostart/evil.desktop"));
    const QString clipboard = a->root + QStringLiteral("/ZandrexRemoteClip");
    QStringList landed;
    for (const QByteArray& content : {QByteArray("[Desktop1]"), QByteArray("[Desktop2]")}) {
        ForgetSent();
        const QString id = PushId(peerPath, QStringLiteral("C:\\x"));
        const auto data = SharedMemorySection::create(ClipboardFileSections::dataSectionName(id), content.size());
        const auto lengths = SharedMemorySection::create(ClipboardFileSections::lengthSectionName(id), 2);
        ASSERT_TRUE(data && lengths);
        Command(Announce(peerPath, QStringLiteral("C:\\x"), content.size(), 60000, true));
        ASSERT_EQ(SentCommands(PeerCommandType::SendMeFile).size(), 1);
        EXPECT_EQ(SentCommands(PeerCommandType::SendMeFile).first().FileId, id);
        DescribeOneChunk(id, content.size());
        DeliverOneChunk(id, content);
        EXPECT_EQ(SentCommands(PeerCommandType::FileComplete).size(), 1);
        SharedMemorySection::unlink(ClipboardFileSections::dataSectionName(id));
        SharedMemorySection::unlink(ClipboardFileSections::lengthSectionName(id));
    }
    EXPECT_FALSE(QFileInfo::exists(a->root + QStringLiteral("/home/autostart/evil.desktop")));
    QDirIterator files(clipboard, {QStringLiteral("evil.desktop")}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext())
        landed.append(files.next());
    ASSERT_EQ(landed.size(), 2);
    EXPECT_NE(QFileInfo(landed.at(0)).absolutePath(), QFileInfo(landed.at(1)).absolutePath());
    for (const QString& file : landed) {
        const QFileInfo folder(QFileInfo(file).absolutePath());
        EXPECT_EQ(QFileInfo(folder.absolutePath()).canonicalFilePath(), QFileInfo(clipboard).canonicalFilePath());
        EXPECT_EQ(int(folder.permissions().toInt()) & 0x0077, 0) << folder.filePath().toStdString();
        EXPECT_EQ(int(QFileInfo(file).permissions().toInt()) & 0x0077, 0) << file.toStdString();
    }
    QList<QByteArray> contents{ReadWholeFile(landed.at(0)), ReadWholeFile(landed.at(1))};
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (QList<QByteArray>{"[Desktop1]", "[Desktop2]"}));
}

// A clipboard file this side asked for, for which no other process prepared sections, is received
// into a temporary file and moved, whole, into a folder made for it in this side's clipboard
// folder, once: whatever path
// the peer names (climbing, absolute in either form, bare), only its bare name is used there, and
// nothing is written anywhere else.
TEST_F(HostilePeerTest, AClipboardFileWithoutSectionsLandsWholeInAFolderMadeForIt) {
    DataRoots::setDataRoot(a->root);
    const struct RootReset {
        ~RootReset() { DataRoots::setDataRoot(QString()); }
    } rootReset;
    const QString clipboard = a->root + QStringLiteral("/ZandrexRemoteClip");
    QDir().mkpath(a->root + QStringLiteral("/outside"));
    struct Case {
        QString peerPath;
        QString landsAs;
    };
    const QString outside = LocalPathToWire(a->root + QStringLiteral("/outside/planted.txt"));
    const QList<Case> cases{{QStringLiteral("..\\..\\..\\outside\\climb.txt"), QStringLiteral("climb.txt")},
                            {outside, QStringLiteral("planted.txt")},
                            {a->root + QStringLiteral("/outside/unix.txt"), QStringLiteral("unix.txt")},
                            {QStringLiteral("C:\\home\\h\\plain name.bin"), QStringLiteral("plain name.bin")}};
    int k = 0;
    for (const Case& c : cases) {
        ForgetSent();
        const QByteArray content = QByteArray("clipboard bytes ") + QByteArray::number(++k);
        const QString id = PushId(c.peerPath, QStringLiteral("C:\\x"));
        a->engine->ExpectClipboardFile(kHost, c.peerPath);  // this side's file-transfer viewer asked for it
        Command(Announce(c.peerPath, QStringLiteral("C:\\x"), content.size(), 60000, true));
        ASSERT_EQ(SentCommands(PeerCommandType::SendMeFile).size(), 1) << c.peerPath.toStdString();
        DescribeOneChunk(id, content.size());
        DeliverOneChunk(id, content);
        EXPECT_EQ(SentCommands(PeerCommandType::FileComplete).size(), 1) << c.peerPath.toStdString();
        QStringList landed;
        QDirIterator files(clipboard, {c.landsAs}, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext())
            landed.append(files.next());
        ASSERT_EQ(landed.size(), 1) << c.peerPath.toStdString();
        const QFileInfo folder(QFileInfo(landed.first()).absolutePath());
        EXPECT_EQ(QFileInfo(folder.absolutePath()).canonicalFilePath(), QFileInfo(clipboard).canonicalFilePath());
        EXPECT_EQ(int(folder.permissions().toInt()) & 0x0077, 0) << folder.filePath().toStdString();
        EXPECT_EQ(ReadWholeFile(landed.first()), content) << c.peerPath.toStdString();
    }
    // A file asked for once is taken once: the same push again is refused.
    ForgetSent();
    Command(Announce(cases.last().peerPath, QStringLiteral("C:\\x"), 3, 60000, true));
    EXPECT_TRUE(SentCommands(PeerCommandType::SendMeFile).isEmpty());
    EXPECT_EQ(SentCommands(PeerCommandType::FileLocked).size(), 1);
    EXPECT_TRUE(QDir(a->root + QStringLiteral("/outside")).isEmpty());
    // No temporary file is left behind once the files are in place.
    QDirIterator partial(a->root, {QStringLiteral("*.zrpf")}, QDir::Files, QDirIterator::Subdirectories);
    EXPECT_FALSE(partial.hasNext()) << partial.next().toStdString();
}

// Set checksums over tiny chunks would reveal a local file byte by byte: none is sent for chunks
// below 4 KiB or for a set the file does not fill, and a second description is refused.
TEST_F(HostilePeerTest, SetChecksumsRevealNothingOfALocalFile) {
    const QString in = a->root + QStringLiteral("/in");
    Make(QStringLiteral("in/key"), QByteArray("0123456789abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLM"));
    a->engine->AcceptFilesInto(kHost, in);
    struct Case {
        int32_t chunk;
        int64_t size;
    };
    for (const Case& c : {Case{1, 59}, Case{4096, 10 * 4096 - 1}}) {
        ForgetSent();
        const QString name = QStringLiteral("C:\\x\\key");
        Command(Announce(name, LocalPathToWire(in), c.size, c.chunk));
        ASSERT_EQ(SentCommands(PeerCommandType::SendMeFile).size(), 1) << c.chunk;
        const QString id = SentCommands(PeerCommandType::SendMeFile).first().FileId;
        const int32_t chunks = int32_t((c.size + c.chunk - 1) / c.chunk);
        Command({.Command = PeerCommandType::InfoFile, .CallerType = TransferCaller::Sender, .FileId = id,
                 .FileSize = c.size, .NChunks = chunks});
        Command({.Command = PeerCommandType::InfoFile, .CallerType = TransferCaller::Sender, .FileId = id,
                 .FileSize = 1, .NChunks = 1});
        ASSERT_TRUE(WaitUntil([&] { return !SentCommands(PeerCommandType::SendMeChunk).isEmpty(); }));
        WaitUntil([] { return false; }, 100);
        for (const PeerCommand& request : SentCommands(PeerCommandType::SendMeChunk))
            EXPECT_TRUE(request.FCheckSum.isEmpty()) << c.chunk << " " << request.FCheckSum.toStdString();
        a->engine->StopTransferFile(id, TransferList::Request, TransferCaller::Sender);
        ASSERT_TRUE(WaitUntil([&] { return a->engine->CountFilesIn(TransferList::Request) == 0; }));
    }
}

// A link inside the folder asked for cannot lead a listing's files outside it.
TEST_F(HostilePeerTest, ALinkInsideTheRequestedFolderLeadsNowhere) {
    UseManualClock();  // the prepared entries stay pending
    const QString in = a->root + QStringLiteral("/in");
    QDir().mkpath(in);
    QDir().mkpath(a->root + QStringLiteral("/outside"));
    ASSERT_TRUE(QFile::link(a->root + QStringLiteral("/outside"), in + QStringLiteral("/link")));
    a->engine->PrepareToRequestRemoteFiles({QStringLiteral(".C:\\remote\\top|0")}, kHost, in, QStringLiteral("PC"),
                                           true, false, 1);
    const QByteArray wireIn = LocalPathToWire(in).toUtf8();
    FromHost(PkT_FileList, QString(), "2S"
                                      "C:\\remote\\top\\evil.txt|5|" + wireIn + "\\link\r\n"
                                      "C:\\remote\\top\\good.txt|5|" + wireIn + "\\top\r\n");
    ASSERT_TRUE(WaitUntil([&] { return a->engine->PendingFiles().Count() >= 1; }));
    WaitUntil([] { return false; }, 200);
    const QList<IFileInfoPtr> pending = a->engine->PendingFiles().ToArray();
    ASSERT_EQ(pending.size(), 1);
    EXPECT_EQ(pending.first()->GetFileName(), QStringLiteral("C:\\remote\\top\\good.txt"));
}

// The peer chooses how many chunks its files have, and each received file keeps a table of them:
// a flood of pushes with large tables is taken only while the peer's account pays for them, the
// rest answered as locked files; a description that would grow a table past the account is
// refused; the account is whole again once the files end. Small files still pass by the hundred.
TEST_F(HostilePeerTest, ChunkTablesOfOnePeerStayWithinItsBudget) {
    UseManualClock();
    const QString in = a->root + QStringLiteral("/in");
    a->engine->AcceptFilesInto(kHost, in);
    constexpr int64_t kChunks = int64_t(1) << 23;  // a table of 1 MiB, a file of 8 MiB in 1-byte chunks
    const int64_t each = ChunkTableBudget::bytesFor(kChunks);
    const int accepted = int(ChunkTableBudget::kBytesPerPeer / each);
    QStringList ids;
    for (int i = 0; i < 200; ++i) {
        const QString name = QStringLiteral("C:\\x\\big%1.bin").arg(i);
        Command(Announce(name, LocalPathToWire(in), kChunks, 1));
        ids.append(PushId(name, LocalPathToWire(in)));
        EXPECT_LE(a->engine->ChunkTableBytesOf(kHost), ChunkTableBudget::kBytesPerPeer) << i;
    }
    EXPECT_EQ(a->engine->CountFilesIn(TransferList::Request), accepted);
    EXPECT_EQ(SentCommands(PeerCommandType::SendMeFile).size(), accepted);
    const QList<PeerCommand> refused = SentCommands(PeerCommandType::FileLocked);
    ASSERT_EQ(refused.size(), 200 - accepted);
    EXPECT_EQ(refused.first().FileId, ids.at(accepted));
    EXPECT_EQ(a->engine->ChunkTableBytesOf(kHost), accepted * each);

    // The description of an accepted file claims the largest count instead: the account cannot
    // pay for it, so the table stays empty and no chunk of it is taken.
    Command({.Command = PeerCommandType::InfoFile, .CallerType = TransferCaller::Sender, .FileId = ids.first(),
             .FileSize = ReceivedChunkTable::kMaxChunks, .NChunks = ReceivedChunkTable::kMaxChunks});
    EXPECT_LE(a->engine->ChunkTableBytesOf(kHost), ChunkTableBudget::kBytesPerPeer);
    {
        const IFileControlPtr first = a->engine->TryGetFileInfo(TransferList::Request, ids.first());
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->GetTotalChunks(), ReceivedChunkTable::kMaxChunks);
        EXPECT_FALSE(first->IsChunkReceived(ReceivedChunkTable::kMaxChunks));
    }

    for (int i = 0; i < accepted; ++i)
        a->engine->StopTransferFile(ids.at(i), TransferList::Request, TransferCaller::Sender);
    ASSERT_TRUE(WaitUntil([&] { return a->engine->CountFilesIn(TransferList::Request) == 0; }));
    ASSERT_TRUE(WaitUntil([&] { return a->engine->ChunkTableBytesOf(kHost) == 0; }));

    ForgetSent();
    for (int i = 0; i < TZRTCFileTransfer::kMaxOpenRecordsPerPeer; ++i)
        Command(Announce(QStringLiteral("C:\\x\\small%1.txt").arg(i), LocalPathToWire(in), 100000));
    EXPECT_EQ(a->engine->CountFilesIn(TransferList::Request), TZRTCFileTransfer::kMaxOpenRecordsPerPeer);
    EXPECT_TRUE(SentCommands(PeerCommandType::FileLocked).isEmpty());
}

// Under AddressSanitizer freed blocks wait in its quarantine (up to 256 MiB) and every block
// carries shadow and red zones, so resident memory grows more there (~75 MiB against ~4 MiB here);
// the bound still catches one chunk table of the largest size per announcement (64 MiB each).
// ThreadSanitizer keeps shadow and history for every block too (~90 MiB against the same ~4 MiB).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int64_t kAllowedGrowthKiB = 320 * 1024;
#else
constexpr int64_t kAllowedGrowthKiB = 64 * 1024;
#endif

// Floods cost bounded memory and threads: thousands of set confirmations, announcements far past
// the cap on open files each with the largest chunk table, and a listing of thousands of folders.
TEST_F(HostilePeerTest, FloodsStayBoundedInMemoryAndThreads) {
    UseManualClock();  // nothing pending starts
    const QString in = a->root + QStringLiteral("/in");
    a->engine->AcceptFilesInto(kHost, in);
    const ProcessLoad before = MeasureLoad();
    QString first;
    for (int i = 0; i < 200; ++i) {
        const QString name = QStringLiteral("C:\\x\\f%1.bin").arg(i);
        const int64_t size = int64_t(ReceivedChunkTable::kMaxChunks);
        Command(Announce(name, LocalPathToWire(in), size, 1));
        const QString id = PushId(name, LocalPathToWire(in));
        if (first.isEmpty())
            first = id;
        Command({.Command = PeerCommandType::InfoFile, .CallerType = TransferCaller::Sender, .FileId = id,
                 .FileSize = size, .NChunks = ReceivedChunkTable::kMaxChunks});
    }
    // Each table of the largest count costs half the peer's account: one is taken.
    EXPECT_EQ(a->engine->CountFilesIn(TransferList::Request), 1);
    EXPECT_LE(a->engine->ChunkTableBytesOf(kHost), ChunkTableBudget::kBytesPerPeer);
    for (int i = 0; i < 3000; ++i)
        Command({.Command = PeerCommandType::Checkusum10OK, .CallerType = TransferCaller::Sender, .FileId = first,
                 .ActChunk = 1 + 10 * (i % 100)});
    QByteArray listing("2S");
    for (int i = 0; i < 2000; ++i)
        listing += "C:\\r\\f.txt|1|" + LocalPathToWire(in).toUtf8() + "\\d" + QByteArray::number(i) + "\r\n";
    FromHost(PkT_FileList, QString(), listing);
    WaitUntil([] { return false; }, 300);
    const ProcessLoad after = MeasureLoad();
    EXPECT_LE(after.threads - before.threads, 8) << before.threads << " -> " << after.threads;
    EXPECT_LE(after.residentKiB - before.residentKiB, kAllowedGrowthKiB) << before.residentKiB << " -> " << after.residentKiB;
}

}  // namespace
