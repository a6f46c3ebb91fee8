// Data channels of two engine peers in one process: when sends are refused, the send-queue cap,
// the buffered amount and the wait for room, the statistics, and a close that drains what was sent before it.

#include "native/quol/message_framing.h"
#include "tests/native/engine_peer_pair.h"

#include <gtest/gtest.h>

#include <thread>

using namespace quol_test;
using quol::RtcEngine;

namespace {

class ConnectedPair : public ::testing::Test {
protected:
    void SetUp() override {
        pair.start();
        ASSERT_TRUE(pair.waitConnected());
    }
    Handle channel(int index = 0) const { return pair.offerer.ownChannels[index]; }
    bool send(const Bytes& message, int index = 0) {
        return RtcEngine::send(channel(index), message.data(), message.size());
    }
    // Up to 30 s (stretched in the sanitizer builds): 16 MiB through SCTP takes a while there.
    bool waitDrained(Handle handle) {
        for (int step = 0; step < 6000 * kSanitizerSlowdown; ++step) {
            if (RtcEngine::bufferedAmount(handle) == 0)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    // Messages the answerer received so far.
    std::vector<Bytes> received() {
        std::lock_guard guard(pair.answerer.record.lock);
        return pair.answerer.record.messages;
    }
    bool waitReceived(std::size_t count) {
        Recorder& record = pair.answerer.record;
        return record.waitFor([&] { return record.messages.size() >= count; });
    }

    EnginePeerPair pair;
};

}  // namespace

TEST(DataChannelSend, FailsBeforeTheChannelIsOpen) {
    EnginePeerPair pair;
    pair.start();
    const Bytes message = patternMessage(0, 100);
    // The offer is on its way: nothing is connected yet.
    EXPECT_FALSE(RtcEngine::send(pair.offerer.ownChannels[0], message.data(), message.size()));
}

TEST_F(ConnectedPair, SendFailsAfterTheChannelOrThePeerIsClosed) {
    const Bytes message = patternMessage(0, 100);
    ASSERT_TRUE(send(message, 1));
    RtcEngine::closeDataChannel(channel(1));
    EXPECT_FALSE(send(message, 1));
    ASSERT_TRUE(send(message, 0));
    RtcEngine::close(pair.offerer.peer);
    EXPECT_FALSE(send(message, 0));
    EXPECT_FALSE(send(message, 2));
    EXPECT_EQ(RtcEngine::bufferedAmount(channel(0)), -1);
}

TEST_F(ConnectedPair, RefusesWhatWouldTakeTheQueueAboveSixteenMebibytes) {
    const Bytes whole = patternMessage(0, quol::MaxSendQueue);
    const Bytes tooLarge = patternMessage(0, quol::MaxSendQueue + 1);
    const Bytes quarter = patternMessage(0, quol::MaxSendQueue / 4);
    EXPECT_FALSE(send(tooLarge));
    ASSERT_TRUE(send(whole));
    // Right after, most of the 16 MiB still waits in the queue.
    EXPECT_FALSE(send(quarter));
    ASSERT_TRUE(waitDrained(channel()));
    EXPECT_TRUE(send(patternMessage(0, 10)));
    ASSERT_TRUE(waitReceived(2));
    const auto messages = received();
    EXPECT_TRUE(messages[0] == whole);
    EXPECT_TRUE(messages[1] == patternMessage(0, 10));
}

TEST_F(ConnectedPair, BufferedAmountFollowsTheQueue) {
    const Bytes message = patternMessage(0, SanitizerShrunk(4 << 20));
    ASSERT_TRUE(send(message));
    const std::int64_t queued = RtcEngine::bufferedAmount(channel());
    EXPECT_GT(queued, 0);
    // Pieces carry one header byte each.
    EXPECT_LE(queued, static_cast<std::int64_t>(message.size() + message.size() / quol::MaxPiecePayload + 1));
    EXPECT_TRUE(waitDrained(channel()));
    EXPECT_EQ(RtcEngine::bufferedAmount(0), -1);
}

// The push sender's wait for room: woken by the drain (a lost wake-up would hold it to its
// time-out), and over at once on a channel that no longer sends.
TEST_F(ConnectedPair, AWaitForRoomEndsWhenTheQueueDrainsAndAtOnceOnAClosedChannel) {
    constexpr auto kNever = std::chrono::minutes(10);
    const Bytes message = patternMessage(0, SanitizerShrunk(4 << 20));
    ASSERT_TRUE(send(message));
    EXPECT_GT(RtcEngine::bufferedAmount(channel()), 0);
    EXPECT_EQ(RtcEngine::waitBufferedBelow(channel(), 1, kNever), 0);
    ASSERT_TRUE(waitReceived(1));
    ASSERT_TRUE(send(message));
    RtcEngine::closeDataChannel(channel());
    EXPECT_LE(RtcEngine::waitBufferedBelow(channel(), 1, kNever), 0);  // -1 once the close has gone through
    EXPECT_EQ(RtcEngine::waitBufferedBelow(0, 1, kNever), -1);
}

TEST_F(ConnectedPair, StatisticsCountMessagesAndBytesBothWays) {
    const std::size_t sizes[] = {1, 70000, 200};
    std::uint64_t total = 0;
    for (const std::size_t size : sizes) {
        ASSERT_TRUE(send(patternMessage(0, size)));
        total += size;
    }
    ASSERT_TRUE(waitReceived(3));
    quol::ChannelStatistics sender;
    ASSERT_TRUE(RtcEngine::channelStatistics(channel(), sender));
    EXPECT_EQ(sender.maxSendQueue, quol::MaxSendQueue);
    EXPECT_EQ(sender.messagesSent, 3u);
    EXPECT_EQ(sender.bytesSent, total);
    EXPECT_EQ(sender.messagesReceived, 0u);
    // The answerer's view: the offerer's channels reach it as remote channels.
    std::vector<Handle> remotes;
    {
        std::lock_guard guard(pair.answerer.record.lock);
        remotes = pair.answerer.record.remoteChannels;
    }
    std::uint64_t messagesReceived = 0, bytesReceived = 0;
    for (const Handle remote : remotes) {
        quol::ChannelStatistics receiver;
        ASSERT_TRUE(RtcEngine::channelStatistics(remote, receiver));
        messagesReceived += receiver.messagesReceived;
        bytesReceived += receiver.bytesReceived;
    }
    EXPECT_EQ(messagesReceived, 3u);
    EXPECT_EQ(bytesReceived, total);
    quol::ChannelStatistics unknown;
    EXPECT_FALSE(RtcEngine::channelStatistics(remotes.back() + 1000, unknown));
}

TEST_F(ConnectedPair, CloseDeliversWhatWasSentBeforeIt) {
    std::vector<Bytes> sent;
    for (std::uint8_t index = 0; index < 8; ++index) {
        sent.push_back(patternMessage(index, SanitizerShrunk(1 << 20) + index));
        ASSERT_TRUE(send(sent.back()));
    }
    RtcEngine::closeDataChannel(channel());
    ASSERT_TRUE(waitReceived(sent.size()));
    EXPECT_TRUE(received() == sent);
}

TEST_F(ConnectedPair, AChannelOpenedMidSessionReachesTheOtherSideAndAnUnorderedOneTakesNoSplitMessage) {
    const Handle unordered = RtcEngine::createDataChannel(pair.offerer.peer, "unordered", nullptr, false, 1);
    ASSERT_NE(unordered, 0u);
    Recorder& record = pair.answerer.record;
    ASSERT_TRUE(record.waitFor([&] { return record.remoteChannels.size() == 4; }));
    // Open on the answerer's side first; give the offerer's side the moment it needs.
    const Bytes small = patternMessage(3, 1000);
    bool sent = false;
    for (int attempt = 0; attempt < 400 && !sent; ++attempt) {
        sent = RtcEngine::send(unordered, small.data(), small.size());
        if (!sent)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(sent);
    const Bytes large = patternMessage(3, 70000);
    EXPECT_FALSE(RtcEngine::send(unordered, large.data(), large.size()));
    ASSERT_TRUE(waitReceived(1));
    EXPECT_TRUE(received()[0] == small);
}
