#include "transport/file_push_sender.h"

#include "foundation/wire_path.h"
#include "tests/support/fake_peer.h"
#include "tests/support/file_helpers.h"
#include "tests/support/manual_clock.h"
#include "tests/support/poll_until.h"
#include "transport/file_chunk_packet.h"
#include "transport/zrtc_file_transfer.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

TEST(PushThresholds, FollowTheChannelsQueue) {
    struct Case {
        int32_t chunk;
        int64_t maxQueue;
        int64_t send;
        int64_t low;
    };
    const Case cases[] = {
        {60000, 0, 131072, 65536},
        {60000, 100000, 91808, 45904},
        {60000, 40000, 60000, 30000},
        {100000, 0, 200000, 100000},
        {100000, 16 * 1024 * 1024, 200000, 100000},
    };
    for (const Case& c : cases) {
        const PushThresholds t = ComputePushThresholds(c.chunk, c.maxQueue);
        EXPECT_EQ(t.Send, c.send) << c.chunk << " " << c.maxQueue;
        EXPECT_EQ(t.LowWater, c.low) << c.chunk << " " << c.maxQueue;
    }
}

// The push itself, against a session component whose channel queue the test fills.

class QueueingDesktopControl final : public ITransferSession {
public:
    std::atomic<int64_t> buffered{0};
    std::atomic<bool> sendSucceeds{true};
    std::atomic<int> waits{0};  // calls of WaitDCBufferedBelow that found the queue full
    struct Sent {
        bool createdChannel;
        uint64_t channel;
        QByteArray packet;
    };
    QList<Sent> sent() {
        std::lock_guard lock(FLock);
        return FSent;
    }
    std::shared_ptr<FakePeer> peer = std::make_shared<FakePeer>(QStringLiteral("200"), QStringLiteral("PC"), 40800001);

    QString GetID() override { return QStringLiteral("100"); }
    std::shared_ptr<IPeer> GetPeer(const QString&) override { return peer; }
    bool PeerAcceptJSON(const QString&) override { return true; }
    int64_t GetDCBufferedAmount(uint64_t) override { return buffered.load(); }
    bool GetDcMaxSendQueueSize(uint64_t, int64_t&) override { return false; }
    // As the library: woken when the queue moves or the channel closes (then 0: nothing drains).
    int64_t WaitDCBufferedBelow(uint64_t, int64_t limit, std::chrono::milliseconds maxWait) override {
        std::unique_lock lock(FLock);
        if (buffered.load() >= limit)
            ++waits;
        FQueueMoved.wait_for(lock, maxWait, [&] { return buffered.load() < limit || FClosed; });
        return FClosed ? 0 : buffered.load();
    }
    void SetBuffered(int64_t amount) {
        {
            std::lock_guard lock(FLock);
            buffered = amount;
        }
        FQueueMoved.notify_all();
    }
    // The peer went away: its channel no longer drains and every send fails.
    void PeerGone() {
        sendSucceeds = false;
        {
            std::lock_guard lock(FLock);
            FClosed = true;
        }
        FQueueMoved.notify_all();
    }
    bool SecureSendPackToPeer(const QString&, TPackType kind, const QString&, uint64_t& channel, bool create,
                              const QByteArray& data, int) override {
        if (kind != PkT_FileChunk)
            return true;
        if (!sendSucceeds.load())
            return false;
        if (create)
            channel = 7;
        std::lock_guard lock(FLock);
        FSent.append({create, channel, data});
        return true;
    }

private:
    std::mutex FLock;  // guards FSent and FClosed; buffered changes under it for the waiters
    std::condition_variable FQueueMoved;
    bool FClosed = false;
    QList<Sent> FSent;
};

class PushSenderTest : public ::testing::Test {
protected:
    // A file of `size` bytes announced by this side ('H'): its record waits in the queue list.
    QString Announce(qsizetype size) {
        EXPECT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("f%1.bin").arg(size));
        EXPECT_TRUE(WriteWholeFile(path, QByteArray(size, 'p')));
        const QString id = QString::number(size).rightJustified(32, QLatin1Char('0'));
        // Offered the way every push starts: prepared for this peer (it stays pending here).
        engine.PrepareToTransferLocalFiles({path}, QStringLiteral("200"), QStringLiteral("C:\\In\\"),
                                           QStringLiteral("PC"), QStringLiteral("PC"), true, false, 1);
        engine.SendFileInfo({.LungChunk = kFileTransferChunkLength,
                             .idDest = QStringLiteral("200"),
                             .FileName = LocalPathToWire(path),
                             .idFile = id,
                             .DestPath = QStringLiteral("C:\\In\\"),
                             .CallerType = TransferCaller::Sender,
                             .OnFileTransfer = true,
                             .DeviceSource = QStringLiteral("PC"),
                             .Compression = QStringLiteral("NCOMP"),
                             .Attempt = 1});
        EXPECT_TRUE(engine.TryGetFileInfo(TransferList::Queue, id));
        return id;
    }

    QTemporaryDir dir;
    std::shared_ptr<QueueingDesktopControl> controlOwner = std::make_shared<QueueingDesktopControl>();  // the engine holds it weakly
    QueueingDesktopControl& control = *controlOwner;
    TZRTCFileTransfer engine{false};

    void SetUp() override { engine.SetDesktopControl(controlOwner); }
};

TEST_F(PushSenderTest, FirstChunkOpensTheChannelAndTheRestUseIt) {
    const QString id = Announce(2 * kFileTransferChunkLength + 5);
    TTHSendCompleteFile(engine, QStringLiteral("200"), id, TransferCaller::Sender).Run({});
    const auto sent = control.sent();
    ASSERT_EQ(sent.size(), 3);
    EXPECT_TRUE(sent.at(0).createdChannel);
    EXPECT_FALSE(sent.at(1).createdChannel);
    EXPECT_EQ(sent.at(2).channel, 7u);
    EXPECT_EQ(sent.at(2).packet.size(), kChunkPacketHeaderLength + 5);
    EXPECT_EQ(engine.TryGetFileInfo(TransferList::Queue, id)->State().DataChannel, 7u);
}

TEST_F(PushSenderTest, FileWithoutChunksSendsNothing) {
    const QString id = Announce(0);
    TTHSendCompleteFile(engine, QStringLiteral("200"), id, TransferCaller::Sender).Run({});
    EXPECT_TRUE(control.sent().isEmpty());
}

TEST_F(PushSenderTest, StopWhileTheQueueIsFullEndsWithoutTheChunkInHand) {
    const QString id = Announce(3 * kFileTransferChunkLength);
    control.buffered = int64_t(1) << 30;  // the queue never drains
    std::thread push([&] { TTHSendCompleteFile(engine, QStringLiteral("200"), id, TransferCaller::Sender).Run({}); });
    // The first chunk gone, the sender waits for room with the second in hand.
    EXPECT_TRUE(PollUntil([&] { return !control.sent().isEmpty(); },
                          [] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); }, std::chrono::seconds(10)));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    engine.TryGetFileInfo(TransferList::Queue, id)->StopTransferFile();
    push.join();
    EXPECT_EQ(control.sent().size(), 1);  // the first went before any channel existed
}

// The push waits for room on the channel's drain, not on a clock: a full queue costs it no sleep,
// and room made in the queue sends the rest.
TEST_F(PushSenderTest, DrainedQueueWakesThePushWithoutSleeping) {
    const QString id = Announce(3 * kFileTransferChunkLength);
    ManualClock clock;
    control.SetBuffered(int64_t(1) << 30);
    std::thread push([&] { TTHSendCompleteFile(engine, QStringLiteral("200"), id, TransferCaller::Sender).Run({}); });
    EXPECT_TRUE(PollUntil([&] { return control.waits.load() > 0; },
                          [] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); }, std::chrono::seconds(10)));
    EXPECT_FALSE(clock.waitForASleep(std::chrono::milliseconds(300)));
    EXPECT_EQ(control.sent().size(), 1);
    control.SetBuffered(0);
    push.join();
    EXPECT_EQ(control.sent().size(), 3);
}

// A receiver that stops reading leaves the queue full: the push holds the chunk in hand and no
// more (its memory stays bounded however large the file), and ends, freeing the file's place,
// once the peer goes away.
TEST_F(PushSenderTest, StalledReceiverHoldsThePushUntilThePeerGoes) {
    const QString id = Announce(50 * kFileTransferChunkLength);
    engine.SetNumFileInQueue(1);
    control.SetBuffered(int64_t(1) << 30);
    std::thread push([&] { TTHSendCompleteFile(engine, QStringLiteral("200"), id, TransferCaller::Sender).Run({}); });
    // Several looks at the stop flag later, still the first chunk only.
    EXPECT_TRUE(PollUntil([&] { return control.waits.load() >= 3; },
                          [] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); }, std::chrono::seconds(10)));
    EXPECT_EQ(control.sent().size(), 1);
    control.PeerGone();
    push.join();
    EXPECT_EQ(control.sent().size(), 1);
    EXPECT_FALSE(engine.TryGetFileInfo(TransferList::Queue, id));
    EXPECT_EQ(engine.GetnumFileInQueue(), 0);
}

// The receiver cannot finish a file whose link broke: the sender ends it too and frees its place.
TEST_F(PushSenderTest, BrokenLinkEndsTheFileAtTheSender) {
    const QString id = Announce(kFileTransferChunkLength);
    engine.SetNumFileInQueue(1);
    control.sendSucceeds = false;
    TTHSendCompleteFile(engine, QStringLiteral("200"), id, TransferCaller::Sender).Run({});
    EXPECT_FALSE(engine.TryGetFileInfo(TransferList::Queue, id));
    EXPECT_EQ(engine.GetnumFileInQueue(), 0);
}

}  // namespace
