// Two processes, each loading libZandrexQUOL.so through the program's loader, connected over
// 127.0.0.1 only; the test passes offer, answer and candidates between them.

#include "tests/native/engine_peer_pair.h"
#include "tests/native/helper_process.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <sstream>
#include <thread>

using namespace quol_test;

namespace {

class HelperPair {
public:
    // `keepAlive`: the shortened keep-alive timings, as ZRQUOL_KEEPALIVE_MS takes them.
    explicit HelperPair(std::string keepAlive = "100,600,1200") : FKeepAlive(std::move(keepAlive)) {
        a = start("a.log");
        b = start("b.log");
    }
    ~HelperPair() {
        // The helpers run under this process's sanitizer options: a leak or fault one of them
        // reports as it leaves fails the test, as it would in this process.
        for (HelperProcess* side : {a.get(), b.get()})
            if (side && !side->killed())
                EXPECT_EQ(side->finish(), 0) << "helper " << side->pid();
    }

    std::unique_ptr<HelperProcess> start(const char* log) {
        HelperProcess** other = (a == nullptr) ? &FOtherOfA : &FOtherOfB;
        auto process = std::make_unique<HelperProcess>(
            ZR_QUOL_PEER_HELPER,
            std::map<std::string, std::string>{{"ZRQUOL_ICE_ADDRESS", "127.0.0.1"},
                                               {"ZRQUOL_KEEPALIVE_MS", FKeepAlive},
                                               {"ZRQUOL_LOG_FILE", Logs.filePath(log).toStdString()}},
            [other](const std::string& line) {
                // What the signalling service would carry to the other computer.
                if (line.rfind("sdp ", 0) == 0)
                    (*other)->send("remote " + line.substr(4));
                else if (line.rfind("cand ", 0) == 0)
                    (*other)->send(line);
            });
        return process;
    }

    bool connect() {
        FOtherOfA = b.get();
        FOtherOfB = a.get();
        std::size_t fromA = 0, fromB = 0;
        if (a->waitLine("loaded", fromA).empty() || b->waitLine("loaded", fromB).empty())
            return false;
        a->send("start B");
        b->send("start A");
        if (a->waitLine("started 1", fromA).empty() || b->waitLine("started 1", fromB).empty())
            return false;
        a->send("offer");
        for (HelperProcess* side : {a.get(), b.get()}) {
            std::size_t from = 0;
            for (int channel = 0; channel < 3; ++channel)
                if (side->waitLine("open ", from).empty())
                    return false;
            from = 0;
            bool connected = false;
            for (std::string line; !(line = side->waitLine("ice ", from)).empty();)
                if (line == "ice 2" || line == "ice 3") {
                    connected = true;
                    break;
                }
            if (!connected)
                return false;
        }
        return true;
    }

    // The states reported by `side`, in order.
    static std::vector<std::string> states(HelperProcess& side) { return side.linesStarting("ice "); }

    QTemporaryDir Logs;
    std::unique_ptr<HelperProcess> a;
    std::unique_ptr<HelperProcess> b;

private:
    const std::string FKeepAlive;
    HelperProcess* FOtherOfA = nullptr;
    HelperProcess* FOtherOfB = nullptr;
};

}  // namespace

TEST(TwoProcessPeers, ExchangeTextAndBinaryMessagesWholeAndInOrderBothWays) {
    HelperPair pair;
    ASSERT_TRUE(pair.connect());
    const std::size_t sizes[] = {1, 65536, 102463, 1 << 20};
    for (HelperProcess* sender : {pair.a.get(), pair.b.get()})
        for (int channel = 0; channel < 3; ++channel)
            for (std::size_t index = 0; index < 4; ++index) {
                std::size_t from = sender->lines().size();
                sender->send("send " + std::to_string(channel) + " " + std::to_string(sizes[index]) + " " +
                             (index % 2 == 0 ? "text" : "bin"));
                ASSERT_EQ(sender->waitLine("sent ", from), "sent 1");
            }
    for (HelperProcess* receiver : {pair.b.get(), pair.a.get()}) {
        std::size_t from = 0;
        for (int message = 0; message < 12; ++message)
            ASSERT_FALSE(receiver->waitLine("msg ", from).empty()) << "message " << message;
        for (std::uint8_t channel = 0; channel < 3; ++channel) {
            std::vector<std::string> arrived;
            for (const auto& line : receiver->linesStarting("msg " + std::to_string(channel) + " "))
                arrived.push_back(line);
            ASSERT_EQ(arrived.size(), 4u);
            for (std::size_t index = 0; index < 4; ++index)
                EXPECT_EQ(arrived[index], messageLine(channel, sizes[index]));
        }
    }
}

TEST(TwoProcessPeers, ChannelOpenedFromInsideReceiveMessageCarriesData) {
    HelperPair pair;
    ASSERT_TRUE(pair.connect());
    std::size_t fromB = 0;
    pair.b->send("open-on-message on");
    // The two processes read their commands independently: the message must not overtake the switch.
    ASSERT_EQ(pair.b->waitLine("open-on-message", fromB), "open-on-message on");
    pair.a->send("send 0 10 bin");
    ASSERT_EQ(pair.b->waitLine("opened-from-callback", fromB), "opened-from-callback 1");
    std::size_t fromA = 0;
    for (int channel = 0; channel < 4; ++channel)
        ASSERT_FALSE(pair.a->waitLine("open ", fromA).empty()) << "channel " << channel;
    // Channels opened by the other side are not ours to wait for: retry until it is open there.
    bool sent = false;
    for (int attempt = 0; attempt < 200 && !sent; ++attempt) {
        std::size_t from = pair.b->lines().size();
        pair.b->send("send-opened 70000");
        sent = pair.b->waitLine("sent ", from) == "sent 1";
    }
    ASSERT_TRUE(sent);
    std::size_t from = 0;
    std::string line;
    while (!(line = pair.a->waitLine("msg ", from)).empty() && line.rfind("msg 7 ", 0) != 0) {
    }
    EXPECT_EQ(line, messageLine(7, 70000));
}

TEST(TwoProcessPeers, NoCallbackAfterCloseAndTheOtherSideSeesThePeerGoAtOnce) {
    // Silence limits beyond the time the close may take on a loaded machine (its wait below).
    HelperPair pair("100,3000,6000");
    ASSERT_TRUE(pair.connect());
    // Messages keep arriving at B while it closes.
    pair.a->send("send 0 65536 bin 200");
    std::size_t fromB = 0;
    ASSERT_FALSE(pair.b->waitLine("msg ", fromB).empty());
    const std::size_t statesBefore = HelperPair::states(*pair.a).size();
    std::size_t fromA = pair.a->lines().size();
    pair.b->send("close");
    ASSERT_FALSE(pair.b->waitLine("closed", fromB).empty());
    // B's close reaches A on the wire: closed before any silence would count (B's library sends
    // it from its worker once the close returned, which a busy machine may hold back a while).
    const auto closedAt = std::chrono::steady_clock::now();
    constexpr auto CloseWait = std::chrono::milliseconds(2500);
    EXPECT_EQ(pair.a->waitLine("ice 6", fromA, CloseWait), "ice 6");
    EXPECT_LT(std::chrono::steady_clock::now() - closedAt, CloseWait);
    std::this_thread::sleep_for(std::chrono::milliseconds(3500));  // past the disconnected limit
    const auto states = HelperPair::states(*pair.a);
    EXPECT_EQ(std::vector<std::string>(states.begin() + static_cast<std::ptrdiff_t>(statesBefore), states.end()),
              std::vector<std::string>{"ice 6"});
    // A's channels are closed too: nothing can be sent on them any more.
    pair.a->send("send 1 10 bin");
    EXPECT_EQ(pair.a->waitLine("sent ", fromA), "sent 0");
    EXPECT_TRUE(pair.b->linesStarting("late").empty()) << pair.b->linesStarting("late").front();
}

TEST(TwoProcessPeers, KilledPeerIsReportedDisconnectedThenFailed) {
    // Stretched in the sanitizer builds: packets B sent just before it died, still queued in this
    // slower code, must not count as B heard again after the silence was reported.
    HelperPair pair(SanitizerScaledKeepAlive(100, 600, 1200));
    ASSERT_TRUE(pair.connect());
    pair.b->kill();
    std::size_t fromA = 0;
    std::string line;
    while (!(line = pair.a->waitLine("ice ", fromA)).empty() && line != "ice 5") {
    }
    ASSERT_EQ(line, "ice 5");
    EXPECT_EQ(pair.a->waitLine("ice ", fromA), "ice 4");
}

// A close the other side never answers (its process stopped): the waits for the channel resets'
// answers, the DTLS close alert and the ICE agent end at their limits, and the closing process
// ends as it should.
TEST(TwoProcessPeers, ACloseThePeerNeverAnswersGivesUpOnTheAnswersAndEnds) {
    // Silence limits beyond the test: the close meets a peer still taken for connected.
    HelperPair pair(SanitizerScaledKeepAlive(100, 60000, 120000));
    ASSERT_TRUE(pair.connect());
    kill(pair.b->pid(), SIGSTOP);
    std::size_t fromA = pair.a->lines().size();
    pair.a->send("close");
    ASSERT_FALSE(pair.a->waitLine("closed", fromA).empty());
    pair.a->send("quit");
    EXPECT_EQ(pair.a->finish(SanitizerScaled(std::chrono::seconds(30))), 0);
    kill(pair.b->pid(), SIGCONT);
    EXPECT_EQ(countLinesContaining(pair.Logs.filePath("a.log").toStdString(), "did not answer every channel reset in time"), 1);
}

TEST(TwoProcessPeers, PeerSilentForLessThanTheFailedLimitIsDisconnectedThenConnectedAgain) {
    HelperPair pair(SanitizerScaledKeepAlive(100, 600, 5000));
    ASSERT_TRUE(pair.connect());
    std::size_t scan = pair.a->lines().size();
    kill(pair.b->pid(), SIGSTOP);
    // A state reported just before the silence (connected after checking) may still be on its way.
    std::string silent;
    while (!(silent = pair.a->waitLine("ice ", scan, SanitizerScaled(std::chrono::seconds(3)))).empty() &&
           silent != "ice 5") {
    }
    std::this_thread::sleep_for(SanitizerScaled(std::chrono::milliseconds(1500)));
    kill(pair.b->pid(), SIGCONT);
    EXPECT_EQ(silent, "ice 5");
    const std::string back = pair.a->waitLine("ice ", scan, SanitizerScaled(std::chrono::seconds(3)));
    EXPECT_TRUE(back == "ice 2" || back == "ice 3") << back;
    // Heard again, the session carries on: no failure follows and messages pass.
    pair.b->send("send 0 1000 bin");
    std::size_t fromMessages = 0;
    EXPECT_FALSE(pair.a->waitLine("msg 0 1000", fromMessages).empty());
    for (const auto& state : HelperPair::states(*pair.a))
        EXPECT_NE(state, "ice 4");
}

// The program reuses one statistics record for its requests and changes its pc between them,
// while the items of the first are still on their way: each item keeps the pc of its request.
TEST(TwoProcessPeers, StatisticsRequestsThroughOneReusedRecordKeepTheirOwnPc) {
    HelperPair pair;
    ASSERT_TRUE(pair.connect());
    pair.a->send("stats first second");
    for (const char* label : {"first", "second"}) {
        std::size_t from = 0;
        EXPECT_EQ(pair.a->waitLine(std::string("stats-done ") + label, from), std::string("stats-done ") + label);
    }
    const auto first = pair.a->linesStarting("stat first ");
    const auto second = pair.a->linesStarting("stat second ");
    EXPECT_FALSE(first.empty());
    EXPECT_FALSE(second.empty());
    EXPECT_EQ(first.size() + second.size(), pair.a->linesStarting("stat ").size());
}
