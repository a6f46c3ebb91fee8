// The receiver's chunk request on the replaceable clock: when it is sent again and when the file
// is given up.

#include "transport/zrtc_file_transfer.h"

#include "foundation/wire_path.h"
#include "tests/support/fake_desktop_control.h"
#include "tests/support/fake_peer.h"
#include "tests/support/manual_clock.h"
#include "tests/support/poll_until.h"

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

namespace {

using namespace std::chrono_literals;
const QString kPeer = QStringLiteral("200");

class ChunkRequestTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        peer->UpdateInfo([&](TPeerInfo& info) { info.ConnectionStatus = pcCONNECTED; });
        control.peers.insert(kPeer, peer);
        engine.SetDesktopControl(controlOwner);
        engine.SetTempPath(dir.filePath(QStringLiteral("temp/")));
        engine.RequestFile({.LungChunk = kFileTransferChunkLength,
                            .idDest = kPeer,
                            .FileName = QStringLiteral("C:\\src\\a.bin"),
                            .FSize = 2 * kFileTransferChunkLength,
                            .DestPath = LocalPathToWire(dir.filePath(QStringLiteral("in"))),
                            .Attempt = 1,
                            .CallerType = TransferCaller::Receiver,
                            .DeviceSource = QStringLiteral("PC"),
                            .DeviceDest = QStringLiteral("PC"),
                            .OnFileTransfer = true});
        const auto sent = control.Sent();
        ASSERT_EQ(sent.size(), 1);
        id = ReadPeerCommand(sent.at(0).text).command.FileId;
        record = engine.TryGetFileInfo(TransferList::Queue, id);
        ASSERT_TRUE(record);
        record->SetTotalChunks(2);
        record->SetSize(2 * kFileTransferChunkLength);
    }
    int Requests() {
        int count = 0;
        for (const auto& packet : control.Sent())
            count += ReadPeerCommand(packet.text).command.Command == PeerCommandType::SendMeChunk ? 1 : 0;
        return count;
    }
    // Moves the clock and gives the request thread a moment to look at it: long enough to see what
    // it should not do; what it should do is waited for with Eventually.
    void Advance(std::chrono::milliseconds step) {
        clock.advance(step);
        std::this_thread::sleep_for(100ms);
    }
    // Until `done` holds, while the request thread works (a busy machine may hold it back a while).
    static bool Eventually(const std::function<bool()>& done) {
        return PollUntil(done, [] { std::this_thread::sleep_for(5ms); }, 10s);
    }
    bool Listed() { return engine.TryGetFileInfo(TransferList::Queue, id) != nullptr; }

    ManualClock clock;
    QTemporaryDir dir;
    std::shared_ptr<FakePeer> peer = std::make_shared<FakePeer>(kPeer, QStringLiteral("PC"), 40301001);
    std::shared_ptr<FakeDesktopControl> controlOwner = std::make_shared<FakeDesktopControl>();  // the engine holds it weakly
    FakeDesktopControl& control = *controlOwner;
    TZRTCFileTransfer engine{false};
    QString id;
    IFileControlPtr record;
};

TEST_F(ChunkRequestTest, UnansweredRequestIsSentThreeTimesThenTheFileEndsInError) {
    engine.SendRequestChunkFile(kPeer, id, TransferCaller::Receiver, 1, QString());
    ASSERT_TRUE(Eventually([&] { return Requests() == 1; }));
    Advance(1300ms);
    EXPECT_EQ(Requests(), 1);  // not before 1300 ms have passed
    Advance(10ms);
    EXPECT_TRUE(Eventually([&] { return Requests() == 2; })) << Requests();
    Advance(1310ms);
    EXPECT_TRUE(Eventually([&] { return Requests() == 3; })) << Requests();
    Advance(1200ms);
    EXPECT_TRUE(Listed());
    Advance(120ms);
    EXPECT_TRUE(Eventually([&] { return !Listed(); }));  // about 1300 ms after the third send
    EXPECT_EQ(Requests(), 3);
}

TEST_F(ChunkRequestTest, AnsweredRequestIsSentOnce) {
    engine.SendRequestChunkFile(kPeer, id, TransferCaller::Receiver, 1, QString());
    ASSERT_TRUE(Eventually([&] { return Requests() == 1; }));
    ASSERT_EQ(record->WriteChunk(QByteArray(kFileTransferChunkLength, 'a'), 1, QString()), kFileTransferChunkLength);
    for (int i = 0; i < 10; ++i)
        Advance(1000ms);
    EXPECT_EQ(Requests(), 1);
    EXPECT_TRUE(Listed());
}

TEST_F(ChunkRequestTest, RequestToAPeerNoLongerConnectedEndsTheFileAtOnce) {
    peer->UpdateInfo([&](TPeerInfo& info) { info.ConnectionStatus = pcDISCONNECTED; });
    engine.SendRequestChunkFile(kPeer, id, TransferCaller::Receiver, 1, QString());
    EXPECT_TRUE(Eventually([&] { return !Listed(); }));
    EXPECT_EQ(Requests(), 0);
}

}  // namespace
