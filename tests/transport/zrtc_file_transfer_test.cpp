// The engine against a recording session component: preparation, the choice of compression and
// mode, the start of transfers, and the ways a file in use or missing ends.

#include "transport/zrtc_file_transfer.h"

#include "foundation/transfer_file_id.h"
#include "foundation/wire_path.h"
#include "tests/support/fake_desktop_control.h"
#include "tests/support/fake_peer.h"
#include "tests/support/file_helpers.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kPeer = QStringLiteral("200");

struct CompressionCase {
    const char* file;
    bool known;
    const char* device;
    int32_t version;
    const char* expected;
};

TEST(FileCompressionFor, FollowsPeerVersionDeviceAndExtension) {
    const CompressionCase cases[] = {
        {"C:\\v\\movie.MKV", true, "PC", 40301002, "NCOMP"},
        {"C:\\d\\report.docx", true, "PC", 40301002, "ZLIB"},
        {"C:\\d\\report.docx", true, "PC", 40301001, ""},
        {"C:\\d\\report.docx", true, "MAC", 40800001, ""},
        {"C:\\d\\report.docx", false, "PC", 40800001, ""},
        {"C:\\a\\archive.tar.gz", true, "PC", 40800001, "NCOMP"},
        {"C:\\a\\README", true, "PC", 40800001, "ZLIB"},
        {"C:\\a.b\\README", true, "PC", 40800001, "ZLIB"},
        {"C:\\p\\photo.jpg", true, "PC", 40800001, "NCOMP"},
        {"C:\\p\\photo.jpeg", true, "PC", 40800001, "ZLIB"},
    };
    for (const CompressionCase& c : cases)
        EXPECT_EQ(FileCompressionFor(QString::fromLatin1(c.file), c.known, QString::fromLatin1(c.device), c.version),
                  QString::fromLatin1(c.expected))
            << c.file << " " << c.device << " " << c.version;
}

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        peer = std::make_shared<FakePeer>(kPeer, QStringLiteral("PC"), 40800001);
        peer->UpdateInfo([&](TPeerInfo& info) {
            info.ConnectionStatus = pcCONNECTED;
            info.PeerType = TPType_Control;  // this side is the host its controller asks for files
        });
        control.peers.insert(kPeer, peer);
        control.peersTakingJson.insert(kPeer);
        engine.SetDesktopControl(controlOwner);
        engine.SetTempPath(dir.filePath(QStringLiteral("temp/")));
    }
    QString Path(const QString& relative) { return dir.filePath(relative); }
    QString Make(const QString& relative, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(Path(relative)).absolutePath());
        EXPECT_TRUE(WriteWholeFile(Path(relative), bytes));
        return Path(relative);
    }
    QStringList SentTexts() {
        QStringList texts;
        for (const auto& packet : control.Sent())
            texts.append(packet.text);
        return texts;
    }
    PeerCommand LastSent(PeerCommandType type) {
        PeerCommand found;
        for (const QString& text : SentTexts()) {
            const PeerCommandReadResult read = ReadPeerCommand(text);
            if (read.ok() && read.command.Command == type)
                found = read.command;
        }
        return found;
    }

    QTemporaryDir dir;
    std::shared_ptr<FakePeer> peer;
    std::shared_ptr<FakeDesktopControl> controlOwner = std::make_shared<FakeDesktopControl>();  // the engine holds it weakly
    FakeDesktopControl& control = *controlOwner;
    TZRTCFileTransfer engine{false};  // no scheduler: files stay pending
};

TEST_F(EngineTest, NestedFoldersExpandWithTheirDestinations) {
    Make(QStringLiteral("src/top/a.txt"), "a");
    Make(QStringLiteral("src/top/sub/b.txt"), "bb");
    Make(QStringLiteral("src/top/sub/deeper/c.txt"), "ccc");
    QDir().mkpath(Path(QStringLiteral("src/top/emptyfolder")));
    const QString single = Make(QStringLiteral("src/single.txt"), "dddd");
    engine.PrepareToTransferLocalFiles({Path(QStringLiteral("src/top")), Path(QStringLiteral("missing")), single}, kPeer,
                                       QStringLiteral("C:\\In"), QStringLiteral("PC"), QStringLiteral("PC"), true, false,
                                       3);
    QMap<QString, QString> destinations;
    for (const IFileInfoPtr& entry : engine.PendingFiles().ToArray()) {
        destinations.insert(QFileInfo(ToLocalPath(entry->GetFileName())).fileName(), entry->GetDestPath());
        EXPECT_EQ(entry->GetTransferType(), TTSend);
        EXPECT_EQ(entry->GetAttempt(), entry->GetFileName().endsWith(QLatin1String("single.txt")) ? 3 : 1);
        EXPECT_TRUE(entry->GetFileName().startsWith(QLatin1String("C:\\"))) << entry->GetFileName().toStdString();
    }
    const QMap<QString, QString> expected{{QStringLiteral("a.txt"), QStringLiteral("C:\\In\\top\\")},
                                          {QStringLiteral("b.txt"), QStringLiteral("C:\\In\\top\\sub\\")},
                                          {QStringLiteral("c.txt"), QStringLiteral("C:\\In\\top\\sub\\deeper\\")},
                                          {QStringLiteral("single.txt"), QStringLiteral("C:\\In")}};
    EXPECT_EQ(destinations, expected);
    EXPECT_EQ(engine.GetTotalFileToSend(), 4);
    EXPECT_EQ(engine.GetTotalByteToSend(), 10);
}

TEST_F(EngineTest, AFileChosenTwiceIsCountedOnce) {
    const QString file = Make(QStringLiteral("src/x.bin"), "12345");
    engine.PrepareToTransferLocalFiles({file, file}, kPeer, QStringLiteral("C:\\In\\"), QStringLiteral("PC"),
                                       QStringLiteral("PC"), true, false, 1);
    EXPECT_EQ(engine.PendingFiles().Count(), 1);
    EXPECT_EQ(engine.GetTotalFileToSend(), 1);
    EXPECT_EQ(engine.GetTotalByteToSend(), 5);
}

TEST_F(EngineTest, RemoteEntriesBecomePendingFetchesAndFoldersAreAskedFor) {
    engine.PrepareToRequestRemoteFiles({QStringLiteral("C:\\data\\a.txt|12"), QStringLiteral(".Photos|0"),
                                        QStringLiteral("C:\\data\\b.txt|notanumber")},
                                       kPeer, Path(QStringLiteral("in")), QStringLiteral("PC"), true, false, 1);
    ASSERT_EQ(engine.PendingFiles().Count(), 2);
    EXPECT_EQ(engine.PendingFiles().ToArray().at(1)->GetSize(), 0);
    const PeerCommand dirRequest = LastSent(PeerCommandType::SendMeDir);
    EXPECT_EQ(dirRequest.Fname, QStringLiteral("Photos"));
    EXPECT_EQ(dirRequest.DestPath, LocalPathToWire(Path(QStringLiteral("in"))));
}

// The window shows a pending file and its running transfer under one identifier, so the pending
// entry of a fetch into a local (Linux) folder names the record the request creates.
TEST_F(EngineTest, PendingIdentifierEqualsTheReceiversIdentifierForLinuxPaths) {
    engine.PrepareToRequestRemoteFiles({QStringLiteral("C:\\data\\a.txt|3")}, kPeer, Path(QStringLiteral("in")),
                                       QStringLiteral("PC"), true, false, 1);
    const IFileInfoPtr pending = engine.PendingFiles().ToArray().value(0);
    ASSERT_TRUE(pending);
    engine.RequestFile({.LungChunk = kFileTransferChunkLength,
                        .idDest = kPeer,
                        .FileName = pending->GetFileName(),
                        .FSize = 3,
                        .DestPath = pending->GetDestPath(),
                        .Attempt = 1,
                        .CallerType = TransferCaller::Receiver,
                        .DeviceSource = QStringLiteral("PC"),
                        .DeviceDest = QStringLiteral("PC"),
                        .OnFileTransfer = true});
    EXPECT_TRUE(engine.TryGetFileInfo(TransferList::Queue, pending->GetID()));
    EXPECT_EQ(LastSent(PeerCommandType::SendMeFile).FileId, pending->GetID());
    EXPECT_TRUE(QFileInfo(Path(QStringLiteral("in"))).isDir());
}

TEST_F(EngineTest, MissingDestinationFolderOfAPushIsCreatedAndAnnounced) {
    const QString folder = LocalPathToWire(Path(QStringLiteral("In")));
    engine.RequestFile({.LungChunk = kFileTransferChunkLength,
                        .idDest = kPeer,
                        .FileName = QStringLiteral("C:\\src\\a.txt"),
                        .FSize = 10,
                        .DestPath = folder,
                        .Attempt = 1,
                        .CallerType = TransferCaller::Sender,
                        .DeviceSource = QStringLiteral("PC"),
                        .DeviceDest = QStringLiteral("PC"),
                        .OnFileTransfer = true});
    const QStringList texts = SentTexts();
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts.at(0), QStringLiteral("|DCreated|") + folder + QStringLiteral("\\|"));
    const PeerCommand request = ReadPeerCommand(texts.at(1)).command;
    EXPECT_EQ(request.Command, PeerCommandType::SendMeFile);
    EXPECT_EQ(request.FileCompression, QStringLiteral("ZLIB"));
    EXPECT_EQ(request.FileId, MakeTransferFileId(QStringLiteral("C:\\src\\a.txt"), kPeer, control.ownId, folder,
                                                 QStringLiteral("PC")));
    EXPECT_TRUE(engine.TryGetFileInfo(TransferList::Request, request.FileId));
    EXPECT_TRUE(QFileInfo(Path(QStringLiteral("In"))).isDir());
}

TEST_F(EngineTest, PullStartedHereCreatesTheFolderWithoutAnnouncingIt) {
    peer->UpdateInfo([&](TPeerInfo& info) { info.FullversionRemote = 40301001; });
    control.peersTakingJson.clear();
    engine.RequestFile({.LungChunk = kFileTransferChunkLength,
                        .idDest = kPeer,
                        .FileName = QStringLiteral("C:\\src\\a.txt"),
                        .FSize = 10,
                        .DestPath = LocalPathToWire(Path(QStringLiteral("In2"))),
                        .Attempt = 1,
                        .CallerType = TransferCaller::Receiver,
                        .DeviceSource = QStringLiteral("PC"),
                        .DeviceDest = QStringLiteral("PC"),
                        .OnFileTransfer = true});
    const QStringList texts = SentTexts();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts.at(0).startsWith(QLatin1String("|SendMeFile|C|")));  // text form, empty compression: pull
    EXPECT_TRUE(texts.at(0).endsWith(QLatin1String("|0|1||")));
}

TEST_F(EngineTest, InfoFileForAJsonPeerCarriesNoChecksum) {
    const QString file = Make(QStringLiteral("src/a.bin"), QByteArray(130000, 'q'));
    engine.SendFileInfo({.LungChunk = kFileTransferChunkLength,
                         .idDest = kPeer,
                         .FileName = LocalPathToWire(file),
                         .idFile = QString(32, QLatin1Char('A')),
                         .DestPath = QStringLiteral("C:\\In\\"),
                         .CallerType = TransferCaller::Receiver,
                         .OnFileTransfer = true,
                         .DeviceSource = QStringLiteral("PC"),
                         .Attempt = 1});
    const PeerCommand info = LastSent(PeerCommandType::InfoFile);
    EXPECT_EQ(info.FCheckSum, QStringLiteral("-1"));
    EXPECT_EQ(info.NChunks, 3);
    EXPECT_EQ(info.FLastChunkSize, 10000);
    EXPECT_FALSE(info.FLastWrite.isEmpty());
    EXPECT_TRUE(engine.TryGetFileInfo(TransferList::Request, QString(32, QLatin1Char('A'))));
}

TEST_F(EngineTest, MissingSourceOfAPullAnswersFileError) {
    engine.SendFileInfo({.LungChunk = kFileTransferChunkLength,
                         .idDest = kPeer,
                         .FileName = QStringLiteral("C:\\nowhere\\x.bin"),
                         .idFile = QString(32, QLatin1Char('B')),
                         .DestPath = QStringLiteral("C:\\In\\"),
                         .CallerType = TransferCaller::Receiver,
                         .OnFileTransfer = true,
                         .DeviceSource = QStringLiteral("PC"),
                         .Attempt = 1});
    const PeerCommand error = LastSent(PeerCommandType::FileError);
    EXPECT_EQ(error.FileId, QString(32, QLatin1Char('B')));
    EXPECT_EQ(error.CallerType, TransferCaller::Receiver);
}

// The push was started by this side's scheduler: its place must come back, and the receiver,
// which already holds a record, must hear of the end.
TEST_F(EngineTest, MissingSourceOfAPushFreesItsPlaceAndTellsTheReceiver) {
    engine.SetNumFileInQueue(1);
    engine.SendFileInfo({.LungChunk = kFileTransferChunkLength,
                         .idDest = kPeer,
                         .FileName = QStringLiteral("C:\\nowhere\\x.bin"),
                         .idFile = QString(32, QLatin1Char('C')),
                         .DestPath = QStringLiteral("C:\\In\\"),
                         .CallerType = TransferCaller::Sender,
                         .OnFileTransfer = true,
                         .DeviceSource = QStringLiteral("PC"),
                         .Attempt = 1});
    EXPECT_EQ(engine.GetnumFileInQueue(), 0);
    EXPECT_EQ(LastSent(PeerCommandType::FileError).CallerType, TransferCaller::Sender);
}

struct InUseCase {
    TransferCaller caller;
    int32_t countBefore;
    int32_t countAfter;
};

// "InfoFile" reporting the source in use ends the file where this (receiving) side holds it,
// and only a place this side counted comes back.
TEST_F(EngineTest, InfoFileInUseEndsTheReceivedFileOnce) {
    const InUseCase cases[] = {{TransferCaller::Receiver, 1, 0}, {TransferCaller::Sender, 0, 0}, {TransferCaller::Sender, 1, 1}};
    int n = 0;
    for (const InUseCase& c : cases) {
        const TransferCaller caller = c.caller;
        const QString folder = LocalPathToWire(Path(QStringLiteral("in%1").arg(++n)));
        engine.SetNumFileInQueue(c.countBefore);
        engine.RequestFile({.LungChunk = kFileTransferChunkLength,
                            .idDest = kPeer,
                            .FileName = QStringLiteral("C:\\src\\locked.bin"),
                            .FSize = 10,
                            .DestPath = folder,
                            .Attempt = 1,
                            .CallerType = caller,
                            .DeviceSource = QStringLiteral("PC"),
                            .DeviceDest = QStringLiteral("PC"),
                            .OnFileTransfer = true});
        const QString id = LastSent(PeerCommandType::SendMeFile).FileId;
        ASSERT_TRUE(engine.TryGetFileInfo(TZRTCFileTransfer::ReceivingList(caller), id));
        engine.EndReceivedFileInUse(id, caller);
        engine.EndReceivedFileInUse(id, caller);
        EXPECT_FALSE(engine.TryGetFileInfo(TZRTCFileTransfer::ReceivingList(caller), id)) << int(c.caller);
        EXPECT_EQ(engine.GetnumFileInQueue(), c.countAfter) << int(c.caller) << " " << c.countBefore;
    }
}

TEST_F(EngineTest, PlacesNeverGoBelowZero) {
    engine.SetNumFileInQueue(0);
    engine.SetFileInUse(QString(32, QLatin1Char('D')), kPeer, QStringLiteral("x"), 0, true);
    EXPECT_EQ(engine.GetnumFileInQueue(), 0);
}

TEST_F(EngineTest, TransferLogTakesDebugLinesOnlyInDebugMode) {
    const QString logFolder = Path(QStringLiteral("logs/"));
    QDir().mkpath(logFolder);
    {
        TZRTCFileTransfer logged(false);
        logged.SetDesktopControl(controlOwner);
        logged.SetLogPath(logFolder);
        logged.SetLogActive(true);
        logged.SetLogActive(true);  // one log object
        logged.WriteLog(QStringLiteral("[Test] hidden"), false);
        logged.WriteLog(QStringLiteral("[Test] error line"), true);
        logged.SetDebugOn(true);
        logged.PrepareToTransferLocalFiles({Make(QStringLiteral("src/l.txt"), "l")}, kPeer, QStringLiteral("C:\\In\\"),
                                           QStringLiteral("PC"), QStringLiteral("PC"), true, false, 1);
    }  // drained at destruction
    const QStringList logs = QDir(logFolder).entryList({QStringLiteral("ZRTC_FileTr_*.log")});
    ASSERT_EQ(logs.size(), 1);
    const QByteArray text = ReadWholeFile(logFolder + logs.first());
    EXPECT_FALSE(text.contains("hidden"));
    EXPECT_TRUE(text.contains("[Test] error line"));
    EXPECT_TRUE(text.contains("[PrepareToTransferLocalFiles] Added "));
}

TEST_F(EngineTest, TemporaryFolderLiesUnderTheDataRoot) {
    TZRTCFileTransfer fresh(false);
    EXPECT_TRUE(fresh.TempPath().endsWith(QLatin1String("/ZandrexRemoteTemp/"))) << fresh.TempPath().toStdString();
}

}  // namespace
