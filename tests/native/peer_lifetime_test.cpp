// Peer connections come and go without leaving threads, open files or handles behind.

#include "native/quol/handle_table.h"
#include "tests/native/engine_peer_pair.h"
#include "tests/native/process_resources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using namespace quol_test;
using quol::HandleKind;
using quol::HandleTable;

TEST(PeerLifetime, SessionsLeaveNoThreadsFilesOrHandlesBehind) {
    EnginePeerPair::useTestSettings();
    quol::RtcEngine::init();
    const Handle factory = quol::RtcEngine::createFactory();
    // The first sessions start what lives as long as the process (GStreamer's pools, the
    // library's own threads).
    for (int warmUp = 0; warmUp < 3; ++warmUp)
        ASSERT_TRUE(EnginePeerPair::runSession(factory));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto before = ProcessResources::now();
    constexpr int Sessions = 10;
    for (int round = 0; round < Sessions; ++round)
        ASSERT_TRUE(EnginePeerPair::runSession(factory));
    // GLib's and GStreamer's thread pools keep a varying few idle threads; a leak would leave at
    // least one thread and several sockets per session.
    constexpr int Slack = Sessions / 2 - 1;
    // The threads of the last sessions take a moment to end, longer in the sanitizer builds; a
    // leaked one never does.
    auto after = ProcessResources::now();
    for (auto waited = std::chrono::milliseconds(0);
         waited < SanitizerScaled(std::chrono::seconds(5)) &&
         (after.threads > before.threads + Slack || after.openFiles > before.openFiles + Slack);
         waited += std::chrono::milliseconds(100)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        after = ProcessResources::now();
    }
    EXPECT_LE(after.threads, before.threads + Slack);
    EXPECT_LE(after.openFiles, before.openFiles + Slack);
    for (const HandleKind kind : {HandleKind::PeerConnection, HandleKind::DataChannel, HandleKind::SessionDescription,
                                  HandleKind::IceCandidate, HandleKind::IceServers})
        EXPECT_EQ(HandleTable::instance().count(kind), 0u) << static_cast<int>(kind);
    EXPECT_EQ(quol::RtcEngine::destroyFactory(factory), 0);
}

namespace {

// The threads of this process that run a pipeline element's streaming task: GStreamer names them
// after the element and its pad ("nicesrc0:src", "sctpdec3:src_1"). webrtcbin's own operations
// thread ("webrtcbin1:pc") is no streaming task and is left out.
std::vector<std::string> StreamingThreadNames() {
    std::vector<std::string> names;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        if (std::getline(comm, name) && name.find(':') != std::string::npos && !name.ends_with(":pc"))
            names.push_back(name);
    }
    return names;
}

}  // namespace

// A streaming thread a closed session leaves alive outlives every later clean-up: at exit it
// raced OpenSSL's release of the per-thread state the DTLS element had made on it. Once the
// library has torn a session down, none of its streaming threads is left, not even idle
// (GStreamer's own pool kept them up to 15 seconds); one that is just ending gets a moment.
TEST(PeerLifetime, AClosedSessionLeavesNoStreamingThreadAlive) {
    EnginePeerPair::useTestSettings();
    quol::RtcEngine::init();
    const Handle factory = quol::RtcEngine::createFactory();
    ASSERT_TRUE(EnginePeerPair::runSession(factory));
    std::vector<std::string> left = StreamingThreadNames();
    for (int waited = 0; !left.empty() && waited < 20; ++waited) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        left = StreamingThreadNames();
    }
    EXPECT_EQ(left, std::vector<std::string>{});
    EXPECT_EQ(quol::RtcEngine::destroyFactory(factory), 0);
}

TEST(PeerLifetime, AFactoryWithOpenPeersIsNotDestroyed) {
    EnginePeerPair::useTestSettings();
    quol::RtcEngine::init();
    const Handle factory = quol::RtcEngine::createFactory();
    const Handle peer = quol::RtcEngine::createPeerConnection(factory, 0, {});
    ASSERT_NE(peer, 0u);
    EXPECT_NE(quol::RtcEngine::destroyFactory(factory), 0);
    quol::RtcEngine::close(peer);
    EXPECT_EQ(quol::RtcEngine::destroyFactory(factory), 0);
    EXPECT_NE(quol::RtcEngine::destroyFactory(factory), 0);  // gone
    EXPECT_EQ(quol::RtcEngine::createPeerConnection(factory, 0, {}), 0u);
}
