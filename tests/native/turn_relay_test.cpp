// Two engine peers that may reach each other only through a coturn relay on 127.0.0.1.

#include "tests/native/engine_peer_pair.h"
#include "tests/native/local_turn_server.h"

#include <gtest/gtest.h>

#include <map>
#include <thread>

using namespace quol_test;
using quol::RtcEngine;

namespace {

// The selected pair's candidates as the statistics name them: side -> candidate type.
std::map<std::string, std::string> selectedCandidateTypes(Handle peer) {
    std::map<std::string, std::string> types;
    for (const auto& item : EnginePeerPair::collectStats(peer))
        if (item.key == "candidateType")
            types[item.type] = item.value;
    return types;
}

}  // namespace

TEST(TurnRelay, PeersThatKnowOnlyEachOthersRelayCandidatesConnectThroughTheRelay) {
    LocalTurnServer turn;
    ASSERT_TRUE(turn.running()) << turn.log();
    EnginePeerPair pair({{turn.url(), LocalTurnServer::UserName, LocalTurnServer::Password}});
    // The signalling carries relay candidates only, as if the host addresses were unreachable.
    const auto relayOnly = [](const std::string& candidate) { return candidate.find(" typ relay") != std::string::npos; };
    pair.offerer.candidateFilter = relayOnly;
    pair.answerer.candidateFilter = relayOnly;
    pair.start();
    ASSERT_TRUE(pair.waitConnected()) << turn.log();

    const Bytes message = patternMessage(1, 102463);
    ASSERT_TRUE(RtcEngine::send(pair.offerer.ownChannels[1], message.data(), message.size()));
    Recorder& record = pair.answerer.record;
    ASSERT_TRUE(record.waitFor([&] { return !record.messages.empty(); }));
    {
        std::lock_guard guard(record.lock);
        EXPECT_TRUE(record.messages[0] == message);
    }
    const auto types = selectedCandidateTypes(pair.offerer.peer);
    ASSERT_EQ(types.size(), 2u);
    EXPECT_TRUE(types.at("local-candidate") == "relay" || types.at("remote-candidate") == "relay")
        << types.at("local-candidate") << " / " << types.at("remote-candidate");
    // The program's route check, over the report item, names the peer's side of the pair. A relayed
    // check can reach us before the peer's relay candidate does over the signalling; the agent
    // then knows that address as peer-reflexive and keeps the name.
    const std::string remoteType =
        EnginePeerPair::selectedRoute(EnginePeerPair::collectStats(pair.offerer.peer)).candidateType;
    EXPECT_TRUE(remoteType == "relay" || remoteType == "prflx") << remoteType;

    // Closing releases both allocations at once (a refresh with lifetime 0), rather than
    // leaving them on the server until they expire.
    pair.closeAll();
    const auto released = [&] {
        const std::string log = turn.log();
        std::size_t count = 0;
        for (auto at = log.find("refreshed"); at != std::string::npos; at = log.find("refreshed", at + 1))
            count += log.compare(log.find("lifetime=", at), 11, "lifetime=0\n") == 0 ? 1 : 0;
        return count;
    };
    for (int step = 0; step < 500 && released() < 2; ++step)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(released(), 2u) << turn.log();
}
