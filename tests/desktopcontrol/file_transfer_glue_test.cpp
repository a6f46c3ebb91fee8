// The component's file-transfer entry points over a real client on the fake library and a real
// engine: chunk packets without an engine, and the entry points that mirror a peer's commands,
// which reach the engine only as the peer's own command would (with the same rights).

#include "desktopcontrol/zrtc_desktop_control.h"
#include "foundation/main_thread_call.h"
#include "foundation/wire_path.h"
#include "tests/desktopcontrol/file_manager_fixture.h"
#include "tests/support/desktop_control_fixture.h"
#include "tests/support/fake_display_configuration.h"
#include "tests/support/scoped_environment.h"
#include "transport/file_chunk_packet.h"
#include "transport/zrtc_file_transfer.h"

#include <QDir>
#include <QFile>
#include <thread>

namespace {

using Fake = FakeDisplayConfiguration;

class FileTransferGlue : public ComponentWithOneMonitorTest {
protected:
    void TearDown() override {
        EndComponent(Client);
        Engine.reset();
        ComponentWithOneMonitorTest::TearDown();
    }
    void BindEngine() {
        Engine = std::make_shared<TZRTCFileTransfer>(false);
        Control->SetFileTransfer(Engine);
    }
    static int SentCount() { return int(Rtc()->SentMessages().size()); }

    std::shared_ptr<TZRTCFileTransfer> Engine;
};

TEST_F(FileTransferGlue, WithoutAnEngineAChunkIsCheckedThenDropped) {
    const auto peer = Admit(QStringLiteral("c1"), true, false);
    Rtc()->ClearJournal();
    const QByteArray sound =
        BuildFileChunkPacket(TransferCaller::Receiver, QStringLiteral("0123456789ABCDEF0123456789ABCDEF"), 1, "abc");
    ASSERT_FALSE(sound.isEmpty());
    OffMainThread([&] {
        Control->DoWriteChunkReceived(peer, sound);
        Control->DoWriteChunkReceived(peer, QByteArray("short"));
    });
    EXPECT_TRUE(LogShows(QStringLiteral("[ClientWebRTCReceiveDataByte]: ")));
    EXPECT_EQ(LogText().count(QStringLiteral("[ClientWebRTCReceiveDataByte]: ")), 1);
    EXPECT_EQ(SentCount(), 0);
    QString compression;
    EXPECT_FALSE(Control->WriteFileChunk(QStringLiteral("x"), "abc", 1, TransferCaller::Receiver, compression));
    EXPECT_EQ(Control->FileTransferStatus(QStringLiteral("x"), TransferCaller::Receiver), FTS_FileError);
}

// "SendMeDir" through the entry point: the folder's files listed for a controller that may read
// them, nothing for one that only watches.
TEST_F(FileTransferGlue, AFolderRequestIsAnsweredOnlyAsThePeersOwnWouldBe) {
    BindEngine();
    Admit(QStringLiteral("c1"), true, false);
    Admit(QStringLiteral("w1"), true, true);
    ASSERT_TRUE(QDir(Folder.path()).mkpath(QStringLiteral("top/sub")));
    QFile file(Folder.path() + QStringLiteral("/top/sub/f.bin"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write("12345"), 5);
    file.close();
    const QString top = LocalPathToWire(Folder.path() + QStringLiteral("/top"));
    Rtc()->ClearJournal();

    OffMainThread([&] { Control->DoSendMeDir(QStringLiteral("w1"), top, QStringLiteral("C:\\in")); });
    OffMainThread([&] { Control->DoSendMeDir(QStringLiteral("c1"), top, QStringLiteral("C:\\in")); });
    ASSERT_TRUE(PumpUntil([&] { return !SentLists().isEmpty(); }));
    const QList<QByteArray> lists = SentLists();
    ASSERT_EQ(lists.size(), 1);
    EXPECT_EQ(lists[0], QByteArray("2S") + (top + QStringLiteral("\\sub\\f.bin|5|C:\\in\\top\\sub\r\n")).toUtf8());
}

// A caller type that is neither 'C' nor 'H' selects no list: nothing changes, nothing is sent.
TEST_F(FileTransferGlue, AnUnknownCallerTypeChangesNothing) {
    BindEngine();
    Admit(QStringLiteral("c1"), true, false);
    Rtc()->ClearJournal();
    const QString id = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
    OffMainThread([&] {
        Control->DoSetFileInVerifingStatus(QStringLiteral("c1"), id, TransferCaller::Unknown);
        Control->DoFileTransferComplete(QStringLiteral("c1"), id, TransferCaller::Unknown);
        Control->DoVerFileFailed(QStringLiteral("c1"), id, false, TransferCaller::Unknown);
        Control->DoFileTransferInError(QStringLiteral("c1"), id, TransferCaller::Unknown);
        Control->DoStartRequestChunks({.idPeer = QStringLiteral("c1"), .IdFile = id, .FileSize = 10, .NChunks = 1,
                                       .FileInUse = true, .RQType = TransferCaller::Sender});
    });
    EXPECT_EQ(SentCount(), 0);
    EXPECT_EQ(Engine->CountFilesIn(TransferList::Request), 0);
    EXPECT_EQ(Engine->CountFilesIn(TransferList::Queue), 0);
}

}  // namespace

namespace {

// Fetch lists of a peer of another device ("#" between items) that was asked for files into the
// test's folder. The file identifier is made from both sides' numeric ids: named otherwise, every
// file would get the same empty one.
class FetchListsOfAnotherDevice : public FileTransferGlue {
protected:
    void SetUp() override {
        FileTransferGlue::SetUp();
        BindEngine();
        Control->SetID(QStringLiteral("111222333"));
        TPeerValues values;
        values.Device = QStringLiteral("MAC");
        values.FullRemoteVersion = 40800001;
        Mac = Control->AddPeer(QStringLiteral("333444555"), Client->FindEndPoint(), true, 0, values, false);
        ASSERT_NE(Mac, nullptr);
        Mac->UpdateInfo([](TPeerInfo& info) { info.ConnectionStatus = pcCONNECTED; });
        Engine->AcceptFilesInto(QStringLiteral("333444555"), Folder.path());
    }
    void Receive(const QString& items) {
        Control->ClientWebRTCReceiveFilesListFOO(Mac, QLatin1Char('S'), items.arg(LocalPathToWire(Folder.path())).toUtf8());
    }

    std::shared_ptr<IPeer> Mac;
};

// They go to the same preparation as a PC's; one whose first item names no destination fetches
// nothing, whatever follows.
TEST_F(FetchListsOfAnotherDevice, AListIsPreparedByItsFirstDestination) {
    Receive(QStringLiteral("C:\\src\\b|3#C:\\src\\c|3|%1"));
    Receive(QStringLiteral("#C:\\src\\e|3|%1"));
    Receive(QStringLiteral("C:\\src\\a|3|%1"));
    ASSERT_TRUE(PumpUntil([&] { return Engine->TotalFileToStransfer() >= 1; }));
    EXPECT_EQ(Engine->TotalFileToStransfer(), 1);
}

// A second list into the same folder adds its own files.
TEST_F(FetchListsOfAnotherDevice, ASecondListIntoTheSameFolderAddsItsFiles) {
    Receive(QStringLiteral("C:\\src\\a|3|%1"));
    Receive(QStringLiteral("C:\\src\\b|4|%1"));
    EXPECT_TRUE(PumpUntil([&] { return Engine->TotalFileToStransfer() >= 2; }));
    EXPECT_EQ(Engine->TotalFileToStransfer(), 2);
}

}  // namespace
