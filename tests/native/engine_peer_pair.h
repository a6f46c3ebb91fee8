#pragma once
// Two peer connections of the engine in one process, wired to each other the way the program's
// signalling wires two computers: offer, answer and candidates pass through the test, each
// side creates its three channels, and everything each side observes is recorded.

#include "native/quol/rtc_engine.h"
#include "tests/support/sanitizer_slowdown.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace quol_test {

using quol::Handle;
using Bytes = std::vector<std::uint8_t>;

// Deterministic message content: the first byte names the channel, the rest follows from the
// channel and the size, so the receiver can tell a whole message from a damaged one.
Bytes patternMessage(std::uint8_t channel, std::size_t size);

struct Recorder {
    std::mutex lock;  // guards everything below
    std::condition_variable changed;
    std::vector<int> states;
    std::vector<Handle> remoteChannels;
    std::vector<Bytes> messages;  // every message of every channel, in arrival order
    bool keepMessages = true;     // false: count only (benchmarks)
    std::uint64_t messageCount = 0;
    std::uint64_t byteCount = 0;
    std::vector<std::string> candidates;
    std::vector<Handle> streams;  // remote video streams, as announced
    int sdpSetFailures = 0;
    std::function<void(Handle channel, const Bytes& message)> onMessage;  // runs on the dispatch thread

    // Waits until `condition` holds (checked under the lock); false after `timeout`.
    bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout = SanitizerScaled(std::chrono::seconds(20)));
    bool reached(int state);
};

struct EnginePeer {
    std::string name;
    Handle factory = 0;
    Handle peer = 0;
    std::vector<Handle> ownChannels;
    Recorder record;
    // Candidate texts pass through this before they reach the other side (the TURN test keeps
    // relay candidates only).
    std::function<bool(const std::string&)> candidateFilter;
    // Records every message of a channel (0 for own channels) into `record`.
    std::function<quol::MessageObserver(Handle channel)> observeMessages;
};

class EnginePeerPair {
public:
    // Uses the test settings (useTestSettings), then makes both peers, each
    // with a factory of its own unless `factory` is given (then both share it and it stays).
    explicit EnginePeerPair(const std::vector<quol::IceServer>& servers = {}, Handle factory = 0);
    ~EnginePeerPair();

    // Three channels on each side, offer from `offerer`, answer from `answerer`.
    void start();
    // Both sides connected and the three remote channels observed on both.
    bool waitConnected();
    // Rewrite the offer and the answer in transit (tampering tests); identity by default.
    std::function<std::string(const std::string&)> offerInTransit = [](const std::string& text) { return text; };
    std::function<std::string(const std::string&)> answerInTransit = [](const std::string& text) { return text; };

    void closeAll();

    // The address restriction and fast keep-alive of tests, in the environment a factory reads
    // when it is made: a test that makes its own factory calls this first, or its peers gather
    // on every interface, which a machine with loopback alone does not connect over.
    static void useTestSettings();
    // One whole session with `factory`: connect, one 70,000-byte message each way on every
    // channel, close, and wait until the library has torn the peers down. False on a failure.
    static bool runSession(Handle factory);
    // Every statistics item of `peer`, once the library says they are complete (empty on timeout).
    static std::vector<quol::StatsItem> collectStats(Handle peer);
    // The remote side of the selected pair as the program's route check finds it: the "report"
    // item parsed as JSON, selectedCandidatePairId -> remoteCandidateId -> candidateType and ip.
    // Empty strings where the walk breaks.
    struct Route {
        std::string candidateType;
        std::string ip;
    };
    static Route selectedRoute(const std::vector<quol::StatsItem>& items);

    EnginePeer offerer;
    EnginePeer answerer;

private:
    void makePeer(EnginePeer& self, EnginePeer& other, Handle servers, Handle factory);
    quol::SdpObserver localSetter(EnginePeer& self, EnginePeer& other, bool isAnswer);
    Handle FServers = 0;
    bool FOwnsFactories = true;
};

}  // namespace quol_test
