// Two peer connections of the engine in one process, connected over 127.0.0.1.

#include "native/quol/sdp_rules.h"
#include "tests/native/engine_peer_pair.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <thread>

using namespace quol_test;
using quol::RtcEngine;

TEST(PeerConnection, ConnectsAndCarriesMessagesWholeAndInOrderOnThreeChannels) {
    EnginePeerPair pair;
    pair.start();
    ASSERT_TRUE(pair.waitConnected());

    const std::size_t sizes[] = {1, 65536, 102463, SanitizerShrunk(1 << 20)};
    std::vector<Bytes> expected;
    for (std::uint8_t channel = 0; channel < 3; ++channel)
        for (const std::size_t size : sizes) {
            expected.push_back(patternMessage(channel, size));
            ASSERT_TRUE(RtcEngine::send(pair.offerer.ownChannels[channel], expected.back().data(), size));
        }
    Recorder& record = pair.answerer.record;
    ASSERT_TRUE(record.waitFor([&] { return record.messages.size() >= expected.size(); }));
    std::lock_guard guard(record.lock);
    std::vector<Bytes> perChannel[3];
    for (const auto& message : record.messages)
        perChannel[message[0]].push_back(message);
    for (std::uint8_t channel = 0; channel < 3; ++channel) {
        ASSERT_EQ(perChannel[channel].size(), 4u);
        for (std::size_t index = 0; index < 4; ++index)
            EXPECT_TRUE(perChannel[channel][index] == patternMessage(channel, sizes[index]))
                << "channel " << int(channel) << " message " << index;
    }
}

namespace {

std::string withoutLine(std::string text, const std::string& start) {
    const auto at = text.find(start);
    if (at != std::string::npos)
        text.erase(at, text.find("\r\n", at) + 2 - at);
    return text;
}

// The whole log written so far, read from the file the library appends to: a file of this
// process's own, as another run of these tests may be capturing beside it.
class LogCapture {
public:
    LogCapture() : FPath(std::string(::testing::TempDir()) + "zrquol_peer_test_" + std::to_string(getpid()) + ".log") {
        std::remove(FPath.c_str());
        setenv("ZRQUOL_LOG_FILE", FPath.c_str(), 1);
    }
    ~LogCapture() {
        unsetenv("ZRQUOL_LOG_FILE");
        std::remove(FPath.c_str());
    }
    std::string text() const {
        std::ifstream file(FPath);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }

private:
    std::string FPath;
};

}  // namespace

TEST(PeerConnection, AnAlteredFingerprintNeverReachesAnOpenChannelAndSaysWhy) {
    LogCapture log;
    EnginePeerPair pair;
    pair.answerInTransit = [](std::string text) {
        // One hex digit of the answerer's fingerprint changed on the way.
        const auto at = text.find("a=fingerprint:sha-256 ") + std::string("a=fingerprint:sha-256 ").size();
        text[at] = text[at] == 'A' ? 'B' : 'A';
        return text;
    };
    pair.start();
    Recorder& record = pair.offerer.record;
    ASSERT_TRUE(record.waitFor([&] { return record.reached(quol::IceFailed); }));
    // Long enough for the channels to have opened, had the check not held.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    {
        std::lock_guard guard(record.lock);
        EXPECT_TRUE(record.remoteChannels.empty());
        EXPECT_FALSE(record.reached(quol::IceConnected) || record.reached(quol::IceCompleted));
    }
    const Bytes message = patternMessage(0, 10);
    for (const Handle channel : pair.offerer.ownChannels)
        EXPECT_FALSE(RtcEngine::send(channel, message.data(), message.size()));
    EXPECT_NE(log.text().find("does not match the fingerprint of the remote description"), std::string::npos);
}

TEST(PeerConnection, AnAnswerRejectingTheBundledSectionIsRefusedBeforeWebrtcbinSeesIt) {
    LogCapture log;
    EnginePeerPair pair;
    pair.answerInTransit = [](std::string text) {
        text.replace(text.find("m=application 9"), 15, "m=application 0");
        return text;
    };
    pair.start();
    Recorder& record = pair.offerer.record;
    ASSERT_TRUE(record.waitFor([&] { return record.sdpSetFailures == 1; }));
    EXPECT_NE(log.text().find("the first bundled m-line is rejected"), std::string::npos);
    // The peer connection still answers calls.
    EXPECT_TRUE(RtcEngine::getStats(pair.offerer.peer, {}));
}

TEST(PeerConnection, WithAStandardPeerMessagesTravelUnsplitUpTo64KiB) {
    EnginePeerPair pair;
    // Neither side recognises the other as one of ours.
    pair.offerInTransit = [](const std::string& text) { return withoutLine(text, "a=x-zrquol:"); };
    pair.answerInTransit = [](const std::string& text) { return withoutLine(text, "a=x-zrquol:"); };
    pair.start();
    ASSERT_TRUE(pair.waitConnected());
    const Handle channel = pair.offerer.ownChannels[0];
    const Bytes largest = patternMessage(0, quol::AdvertisedMaxMessageSize);
    const Bytes tooLarge = patternMessage(0, quol::AdvertisedMaxMessageSize + 1);
    EXPECT_FALSE(RtcEngine::send(channel, tooLarge.data(), tooLarge.size()));
    ASSERT_TRUE(RtcEngine::send(channel, largest.data(), largest.size()));
    const Bytes small = patternMessage(0, 3);
    ASSERT_TRUE(RtcEngine::send(channel, small.data(), small.size()));
    Recorder& record = pair.answerer.record;
    ASSERT_TRUE(record.waitFor([&] { return record.messages.size() >= 2; }));
    std::lock_guard guard(record.lock);
    EXPECT_TRUE(record.messages[0] == largest);
    EXPECT_TRUE(record.messages[1] == small);
}

TEST(PeerConnection, StatisticsReportTheSelectedPairAndTheChannels) {
    EnginePeerPair pair;
    pair.start();
    ASSERT_TRUE(pair.waitConnected());
    const auto items = EnginePeerPair::collectStats(pair.offerer.peer);
    ASSERT_FALSE(items.empty());
    std::string localId, remoteId;
    for (const auto& item : items) {
        if (item.type == "candidate-pair" && item.key == "localCandidateId")
            localId = item.value;
        if (item.type == "candidate-pair" && item.key == "remoteCandidateId")
            remoteId = item.value;
    }
    ASSERT_FALSE(localId.empty());
    std::string localPort;
    for (const auto& item : items) {
        if (item.id == localId) {
            EXPECT_EQ(item.type, "local-candidate");
            if (item.key == "port")
                localPort = item.value;
        }
        if (item.id == remoteId) {
            EXPECT_EQ(item.type, "remote-candidate");
        }
        EXPECT_GT(item.timestamp, 1600000000000000);  // wall-clock microseconds
    }
    // The three channels of each side, as the offerer sees them.
    std::set<std::string> channels;
    for (const auto& item : items)
        if (item.type == "data-channel")
            channels.insert(item.id);
    EXPECT_EQ(channels.size(), 6u);
    // The port named as ours is one of the candidates this side gathered.
    bool gathered = false;
    for (const auto& candidate : pair.offerer.record.candidates)
        gathered = gathered || candidate.find(" " + localPort + " typ ") != std::string::npos;
    EXPECT_TRUE(gathered) << localPort;
    // The program's route check over the report item: a direct pair on loopback.
    const auto route = EnginePeerPair::selectedRoute(items);
    EXPECT_EQ(route.candidateType, "host");
    EXPECT_EQ(route.ip, "127.0.0.1");
}

namespace {

// What the statistics of one channel say, by its label: member name -> value.
std::map<std::string, std::string> channelStatistics(Handle peer, const std::string& label) {
    const auto items = EnginePeerPair::collectStats(peer);
    std::string id;
    for (const auto& item : items)
        if (item.type == "data-channel" && item.key == "label" && item.value == label)
            id = item.id;
    std::map<std::string, std::string> members;
    for (const auto& item : items)
        if (!id.empty() && item.id == id)
            members[item.key] = item.value;
    return members;
}

}  // namespace

TEST(PeerConnection, ChannelStatisticsCountTheMessagesOfEachSide) {
    EnginePeerPair pair;
    pair.start();
    ASSERT_TRUE(pair.waitConnected());
    const Bytes message = patternMessage(0, 100);
    for (int count = 0; count < 10; ++count)
        ASSERT_TRUE(RtcEngine::send(pair.offerer.ownChannels[0], message.data(), message.size()));
    Recorder& record = pair.answerer.record;
    ASSERT_TRUE(record.waitFor([&] { return record.messages.size() >= 10; }));
    const std::string label = "DataChannel_" + pair.answerer.name;
    auto sent = channelStatistics(pair.offerer.peer, label);
    EXPECT_EQ(sent["messagesSent"], "10");
    EXPECT_EQ(sent["bytesSent"], "1000");
    EXPECT_EQ(sent["state"], "open");
    auto received = channelStatistics(pair.answerer.peer, label);
    EXPECT_EQ(received["messagesReceived"], "10");
    EXPECT_EQ(received["bytesReceived"], "1000");
    // Each side opened its three channels and the other's three.
    std::map<std::string, std::string> connection;
    for (const auto& item : EnginePeerPair::collectStats(pair.offerer.peer))
        if (item.type == "peer-connection")
            connection[item.key] = item.value;
    EXPECT_EQ(connection["dataChannelsOpened"], "6");
    EXPECT_EQ(connection["dataChannelsClosed"], "0");
}

TEST(PeerConnection, RemoteCandidatesOutsideThePermittedAddressAreRefused) {
    EnginePeerPair pair;
    const Handle foreign =
        RtcEngine::createCandidate("application0", 0, "candidate:1 1 UDP 2015363327 192.168.1.20 40000 typ host");
    EXPECT_FALSE(RtcEngine::addCandidate(pair.offerer.peer, foreign));
    // Used once: the handle is gone.
    EXPECT_FALSE(RtcEngine::candidateParts(foreign, nullptr, nullptr, nullptr));
    const Handle local =
        RtcEngine::createCandidate("application0", 0, "candidate:1 1 UDP 2015363327 127.0.0.1 40000 typ host");
    EXPECT_TRUE(RtcEngine::addCandidate(pair.offerer.peer, local));
}

TEST(PeerConnection, AProgramBusyInsideACallbackDoesNotLookLikeAVanishedPeer) {
    // Keep-alive every 100 ms, disconnected after 600 ms of silence, failed after 1200 ms (all
    // stretched alike in the sanitizer builds, as the time the program stays busy).
    EnginePeerPair pair;
    pair.start();
    ASSERT_TRUE(pair.waitConnected());
    std::atomic<bool> busy{false};
    pair.answerer.record.onMessage = [&](Handle, const Bytes&) {
        busy = true;
        std::this_thread::sleep_for(SanitizerScaled(std::chrono::milliseconds(1500)));
        busy = false;
    };
    const Bytes message = patternMessage(0, 10);
    ASSERT_TRUE(RtcEngine::send(pair.offerer.ownChannels[0], message.data(), message.size()));
    Recorder& record = pair.answerer.record;
    ASSERT_TRUE(record.waitFor([&] { return !record.messages.empty(); }));
    while (busy)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    for (EnginePeer* side : {&pair.offerer, &pair.answerer}) {
        std::lock_guard guard(side->record.lock);
        EXPECT_FALSE(side->record.reached(quol::IceDisconnected)) << side->name;
        EXPECT_FALSE(side->record.reached(quol::IceFailed)) << side->name;
    }
}
