// Our library against a WebRTC engine nobody here wrote (werift, TypeScript on Node), each in a
// process of its own inside a network namespace the test makes and deletes: descriptions and
// candidates pass through the test over pipes, the way the signalling service passes them. Both
// engines gather on 127.0.0.1 only and ask no STUN server; the namespace holds nothing but its
// loopback interface, so nothing either announces can leave the machine.

#include "tests/native/helper_process.h"
#include "tests/native/network_namespace.h"
#include "tests/support/x_screen_painter.h"
#include "tests/support/xvfb_display.h"
#include "transport/sdp_codec_utils.h"

#include <QByteArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <iostream>
#include <filesystem>
#include <memory>
#include <sstream>
#include <thread>

using namespace quol_test;
using namespace std::chrono_literals;

namespace {

const std::vector<std::string> ChannelPrefixes = {"DataChannel_", "DataChannelDE_", "DataChannelFB_"};

class StandardPeerTest : public ::testing::Test {
protected:
    // The other engine's command line; empty (with the reason in `missing`) when not installed.
    virtual std::vector<std::string> engine(std::string& missing) {
        const std::filesystem::path script = ZR_STANDARD_PEER_SCRIPT;
        if (std::filesystem::exists(script.parent_path() / "node_modules" / "werift"))
            return {"node", script.string()};
        missing = "the standard peer's Node packages are not installed (scripts/install-deps.sh)";
        return {};
    }
    void SetUp() override {
        std::string missing;
        const std::vector<std::string> command = engine(missing);
        if (command.empty())
            GTEST_SKIP() << missing;
        Namespace = std::make_unique<NetworkNamespace>();
        if (!Namespace->created())
            GTEST_SKIP() << "no network namespace: " << Namespace->failure();
        EngineCommand = command;
        startPair();
    }
    void startPair() {
        Ours = std::make_unique<HelperProcess>(
            Namespace->inside({ZR_QUOL_PEER_HELPER}),
            ourEnvironment(), relayTo(&Theirs));
        Theirs = std::make_unique<HelperProcess>(Namespace->inside(EngineCommand),
                                                 std::map<std::string, std::string>{}, relayTo(&Ours));
    }
    std::map<std::string, std::string> ourEnvironment() const {
        std::map<std::string, std::string> environment = {{"ZRQUOL_ICE_ADDRESS", "127.0.0.1"},
                                                           {"ZRQUOL_LOG_FILE", Logs.filePath("ours.log").toStdString()}};
        if (!KeepAlive.empty())
            environment["ZRQUOL_KEEPALIVE_MS"] = KeepAlive;
        environment.insert(MoreOfOurEnvironment.begin(), MoreOfOurEnvironment.end());
        return environment;
    }
    void printBothSides() {
        for (HelperProcess* side : {Ours.get(), Theirs.get()})
            for (const auto& line : side ? side->lines() : std::vector<std::string>{})
                std::cerr << (side == Ours.get() ? "ours:   " : "theirs: ") << line.substr(0, 160) << "\n";
    }
    void TearDown() override {
        if (HasFailure())
            printBothSides();
        // The processes go before their namespace.
        if (Ours && !Ours->killed()) {
            EXPECT_EQ(Ours->finish(), 0);
        }
        Ours.reset();
        Theirs.reset();
        Namespace.reset();
    }

    // What the signalling service would carry to the other side; our offers name FirstCodec
    // first when it is set, as the program's codec ordering makes them.
    std::function<void(const std::string&)> relayTo(std::unique_ptr<HelperProcess>* other) {
        return [this, other](const std::string& line) {
            if (line.rfind("sdp offer ", 0) == 0 && other == &Theirs && !FirstCodec.empty()) {
                const TVideoCodecPreference preference = {FirstCodec.c_str(), "VP8", "VP9", "H264"};
                const QString offer = QString::fromUtf8(QByteArray::fromBase64(QByteArray::fromStdString(line.substr(10))));
                (*other)->send("remote offer " + ReorderVideoCodecs(offer, preference).toUtf8().toBase64().toStdString());
            } else if (line.rfind("sdp ", 0) == 0)
                (*other)->send("remote " + line.substr(4));
            else if (line.rfind("cand ", 0) == 0)
                (*other)->send(line);
        };
    }

    // Both started, `offerer` offers; true once our side is connected and each side saw the
    // other's three channels open. Werift 0.23 now and then throws from its own SCTP code while the
    // channels open on a loaded machine ("channel not found" for an acknowledgement) and its
    // process ends: that says nothing of our side, so a fresh pair tries once more.
    bool connect(HelperProcess& offerer) {
        const bool theyOffer = &offerer == Theirs.get();
        if (connectOnce(offerer))
            return true;
        if (!Theirs->exited())
            return false;
        std::cerr << "the other engine ended while connecting; a fresh pair tries once more\n";
        printBothSides();
        Ours->kill();
        Ours.reset();
        Theirs.reset();
        startPair();
        return connectOnce(theyOffer ? *Theirs : *Ours);
    }
    bool connectOnce(HelperProcess& offerer) {
        std::size_t fromOurs = 0, fromTheirs = 0;
        if (Ours->waitLine("loaded", fromOurs).empty() || Theirs->waitLine("loaded", fromTheirs).empty())
            return false;
        Ours->send("start W");
        Theirs->send("start Q");
        if (Ours->waitLine("started 1", fromOurs).empty() || Theirs->waitLine("started 1", fromTheirs).empty())
            return false;
        beforeOffer();
        if (HasFatalFailure())
            return false;
        offerer.send("offer");
        for (int channel = 0; channel < 3; ++channel)
            if (Ours->waitLine("open ", fromOurs).empty())
                return false;
        for (const auto& prefix : ChannelPrefixes)
            for (const char* side : {"W", "Q"}) {
                std::size_t from = 0;
                if (Theirs->waitLine("open " + prefix + side, from).empty())
                    return false;
            }
        std::size_t from = 0;
        for (std::string line; !(line = Ours->waitLine("ice ", from)).empty();)
            if (line == "ice 2" || line == "ice 3")
                return true;
        return false;
    }

    static std::chrono::milliseconds timeLeft(std::chrono::steady_clock::time_point deadline) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
            std::max(deadline - std::chrono::steady_clock::now(), std::chrono::steady_clock::duration::zero()));
    }
    // Every channel of both sides closes at the other engine before `deadline`.
    void expectTheirChannelsClosed(std::size_t from, std::chrono::steady_clock::time_point deadline) {
        for (const auto& prefix : ChannelPrefixes)
            for (const char* side : {"W", "Q"}) {
                std::size_t scan = from;
                EXPECT_FALSE(Theirs->waitLine("channel-closed " + prefix + side, scan, timeLeft(deadline)).empty())
                    << prefix << side;
            }
    }

    virtual void beforeOffer() {}

    QTemporaryDir Logs;
    // The library's own silence limits unless a test about silence sets short ones: a loaded
    // machine can stall the other engine's event loop for a second or two.
    std::string KeepAlive;
    std::map<std::string, std::string> MoreOfOurEnvironment;
    std::string FirstCodec;
    std::vector<std::string> EngineCommand;
    std::unique_ptr<NetworkNamespace> Namespace;
    std::unique_ptr<HelperProcess> Ours;
    std::unique_ptr<HelperProcess> Theirs;
};

// Silence limits short enough to see within a test, as a keep-alive interval, a disconnected and
// a failed limit in milliseconds.
template <const char* Limits>
class StandardPeerSilenceTest : public StandardPeerTest {
protected:
    void SetUp() override {
        KeepAlive = Limits;
        StandardPeerTest::SetUp();
    }
};
constexpr char IdleLimits[] = "100,1000,5000";
constexpr char StopLimits[] = "100,1000,4000";
using StandardPeerIdleTest = StandardPeerSilenceTest<IdleLimits>;
using StandardPeerStopTest = StandardPeerSilenceTest<StopLimits>;

class StandardPeerOffers : public StandardPeerTest, public ::testing::WithParamInterface<bool> {};

TEST_P(StandardPeerOffers, ChannelsOfBothSidesCarryMessagesBothWays) {
    ASSERT_TRUE(connect(GetParam() ? *Theirs : *Ours));
    const std::size_t sizes[] = {1, 1000, 65536};
    for (HelperProcess* sender : {Ours.get(), Theirs.get()})
        for (int channel = 0; channel < 3; ++channel) {
            std::size_t from = sender->lines().size();
            sender->send("send " + std::to_string(channel) + " " + std::to_string(sizes[channel]) + " bin");
            ASSERT_EQ(sender->waitLine("sent ", from), "sent 1");
        }
    for (HelperProcess* receiver : {Theirs.get(), Ours.get()})
        for (std::uint8_t channel = 0; channel < 3; ++channel) {
            std::size_t from = 0;
            EXPECT_EQ(receiver->waitLine(messageLine(channel, sizes[channel]), from), messageLine(channel, sizes[channel]))
                << (receiver == Ours.get() ? "ours" : "theirs");
        }
}

INSTANTIATE_TEST_SUITE_P(Offerer, StandardPeerOffers, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "TheStandardPeer" : "Ours"; });

// A close travels at once (tens of milliseconds here); without it the other side would learn of
// the end only from its connectivity checks, no sooner than 24 s later for the second engine. The
// wait leaves room for a loaded machine and the other engine's single event loop while staying
// far below that.
constexpr std::chrono::seconds CloseWait{10};

TEST_F(StandardPeerTest, OurCloseEndsEveryChannelAtTheStandardPeerPromptly) {
    ASSERT_TRUE(connect(*Ours));
    std::size_t from = Theirs->lines().size();
    Ours->send("close");
    const auto deadline = std::chrono::steady_clock::now() + CloseWait;
    expectTheirChannelsClosed(from, deadline);
    EXPECT_TRUE(Ours->linesStarting("late").empty()) << Ours->linesStarting("late").front();
}

// Disabled: the other engine's fault, not ours. Our close_notify reaches it every time (run with
// DEBUG=werift-dtls* to see its record layer log each alert), but werift 0.23 guesses whether an
// alert record is encrypted from its first two bytes: when the ciphertext's second byte happens to
// be a known alert description (two runs of four here), it reads the ciphertext as a plain
// alert of a random level, throws "alert fatal error" and never closes its transport. When it
// decrypts the record it reads level 1, description 0 (close_notify) and reports closed at once.
TEST_F(StandardPeerTest, DISABLED_OurCloseEndsTheStandardPeersDtlsTransportPromptly) {
    ASSERT_TRUE(connect(*Ours));
    std::size_t scan = Theirs->lines().size();
    Ours->send("close");
    EXPECT_EQ(Theirs->waitLine("dtls closed", scan, 2s), "dtls closed");
}

TEST_F(StandardPeerStopTest, TheStandardPeersCloseReachesUsAtOnceAsClosedAndOnce) {
    ASSERT_TRUE(connect(*Theirs));
    std::size_t from = Ours->lines().size();
    Theirs->send("close");
    const auto closedAt = std::chrono::steady_clock::now();
    EXPECT_EQ(Ours->waitLine("ice ", from, CloseWait), "ice 6");
    EXPECT_LT(std::chrono::steady_clock::now() - closedAt, CloseWait);
    // Our channels refuse to send, and past this test's silence limits nothing follows.
    Ours->send("send 0 10 bin");
    std::size_t scan = from;
    EXPECT_EQ(Ours->waitLine("sent ", scan), "sent 0");
    std::this_thread::sleep_for(3s);
    EXPECT_TRUE(Ours->waitLine("ice ", from, 10ms).empty());
}


// A silence limit of 1 s: an idle standard peer sends nothing of its own that often, so what
// keeps it heard is its answer to our connectivity checks.
TEST_F(StandardPeerIdleTest, AnIdleStandardPeerIsNotTakenForSilent) {
    ASSERT_TRUE(connect(*Ours));
    std::size_t from = Ours->lines().size();
    EXPECT_TRUE(Ours->waitLine("ice ", from, 3s).empty()) << "an idle peer changed state";
}

TEST_F(StandardPeerStopTest, AStandardPeerStoppedBrieflyIsReportedDisconnectedThenConnectedAndCarriesOn) {
    ASSERT_TRUE(connect(*Ours));
    std::size_t scan = Ours->lines().size();
    const auto stoppedAt = std::chrono::steady_clock::now();
    kill(Theirs->pid(), SIGSTOP);
    const std::string silent = Ours->waitLine("ice ", scan, 3s);
    std::this_thread::sleep_until(stoppedAt + 2000ms);
    kill(Theirs->pid(), SIGCONT);
    EXPECT_EQ(silent, "ice 5");
    const std::string back = Ours->waitLine("ice ", scan, 5s);
    EXPECT_TRUE(back == "ice 2" || back == "ice 3") << back;
    Theirs->send("send 1 1000 bin");
    std::size_t from = 0;
    EXPECT_EQ(Ours->waitLine(messageLine(1, 1000), from), messageLine(1, 1000));
    Ours->send("send 2 1000 bin");
    from = 0;
    EXPECT_EQ(Theirs->waitLine(messageLine(2, 1000), from), messageLine(2, 1000));
    for (const auto& state : Ours->linesStarting("ice "))
        EXPECT_TRUE(state != "ice 4" && state != "ice 6") << state;
}

TEST_F(StandardPeerStopTest, AStandardPeerStoppedPastTheFailedLimitIsReportedFailed) {
    ASSERT_TRUE(connect(*Ours));
    std::size_t scan = Ours->lines().size();
    kill(Theirs->pid(), SIGSTOP);
    const std::string first = Ours->waitLine("ice ", scan, 3s);
    const std::string second = Ours->waitLine("ice ", scan, 6s);
    kill(Theirs->pid(), SIGCONT);
    EXPECT_EQ(first, "ice 5");
    EXPECT_EQ(second, "ice 4");
    // Failed is final: the peer's return changes nothing.
    EXPECT_TRUE(Ours->waitLine("ice ", scan, 1s).empty());
}

// A second engine nobody here wrote, driven the same way: aiortc (Python, from Debian), whose
// DTLS layer is OpenSSL's and reads our close_notify as the end of the connection.
class SecondStandardPeerTest : public StandardPeerTest {
protected:
    std::vector<std::string> engine(std::string& missing) override {
        if (std::system("/usr/bin/python3 -c 'import aiortc' 2>/dev/null") == 0)
            return {"/usr/bin/python3", (std::filesystem::path(ZR_STANDARD_PEER_SCRIPT).parent_path() / "peer.py").string()};
        missing = "aiortc is not installed (scripts/install-deps.sh)";
        return {};
    }
};

TEST_F(SecondStandardPeerTest, OurCloseEndsEveryChannelAndTheConnectionAtTheStandardPeerPromptly) {
    ASSERT_TRUE(connect(*Ours));
    std::size_t from = Theirs->lines().size();
    Ours->send("close");
    const auto deadline = std::chrono::steady_clock::now() + CloseWait;
    expectTheirChannelsClosed(from, deadline);
    // aiortc reports the end of the connection as its DTLS transport closing (its connection
    // state says "closed" only after a close of its own).
    std::size_t scan = from;
    EXPECT_EQ(Theirs->waitLine("dtls closed", scan, timeLeft(deadline)), "dtls closed");
}

TEST_F(SecondStandardPeerTest, TheStandardPeersCloseReachesUsPromptly) {
    ASSERT_TRUE(connect(*Theirs));
    std::size_t from = Ours->lines().size();
    Theirs->send("close");
    EXPECT_EQ(Ours->waitLine("ice ", from, CloseWait), "ice 6");
}

// Our screen through the other engine's own decoder and its own conversion to RGB (BT.601, as
// VP8 defines it and as it reads an H.264 stream that names no matrix), on a display taller than
// 576 lines, where a guessed matrix would be the other one.
class StandardPeerVideo : public SecondStandardPeerTest, public ::testing::WithParamInterface<const char*> {
protected:
    struct Patch {
        int x, y, red, green, blue;
    };
    static constexpr int Width = 1280, Height = 720;
    static constexpr int Tolerance = 8;

    void SetUp() override {
        if (!Screen.started())
            GTEST_SKIP() << "Xvfb did not start";
        MoreOfOurEnvironment["DISPLAY"] = Screen.name().toStdString();
        FirstCodec = GetParam();
        SecondStandardPeerTest::SetUp();
    }
    void beforeOffer() override {
        std::string probes;
        for (const auto& patch : Patches)
            probes += " " + std::to_string(patch.x + Width / 4) + " " + std::to_string(patch.y + Height / 4);
        Theirs->send("probe" + probes);
        std::size_t from = 0;
        Ours->send("screen 30 0 0");
        ASSERT_EQ(Ours->waitLine("streaming ", from), "streaming 1");
    }
    void paint() {
        for (const auto& patch : Patches)
            Painter.fill(patch.x, patch.y, Width / 2, Height / 2, patch.red, patch.green, patch.blue);
    }
    // The first frame the other engine decoded from `from` on that shows every patch in its
    // colour; "" when none did within the time. `last` gets the last frame seen.
    std::string waitForPatches(std::size_t& from, std::string& last) {
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        for (std::string line; !(line = Theirs->waitLine("frame ", from, timeLeft(deadline))).empty();) {
            last = line;
            if (showsPatches(line))
                return line;
        }
        return "";
    }
    bool showsPatches(const std::string& line) const {
        std::istringstream words(line.substr(6));
        int width = 0, height = 0;
        words >> width >> height;
        if (width != Width || height != Height)
            return false;
        for (const auto& patch : Patches) {
            int red = -1, green = -1, blue = -1;
            char comma;
            if (!(words >> red >> comma >> green >> comma >> blue) || std::abs(red - patch.red) > Tolerance ||
                std::abs(green - patch.green) > Tolerance || std::abs(blue - patch.blue) > Tolerance)
                return false;
        }
        return true;
    }

    XvfbDisplay Screen{Width, Height};
    XScreenPainter Painter{Screen.name()};
    std::vector<Patch> Patches = {{0, 0, 200, 40, 40},
                                  {Width / 2, 0, 40, 180, 60},
                                  {0, Height / 2, 30, 60, 200},
                                  {Width / 2, Height / 2, 235, 235, 235}};
};

TEST_P(StandardPeerVideo, OurScreenDecodesThereInItsColoursAndAChangeOnAStillScreenFollows) {
    paint();
    ASSERT_TRUE(connect(*Ours));
    std::size_t from = 0;
    std::string last;
    EXPECT_FALSE(waitForPatches(from, last).empty()) << "last frame: " << last;
    // Nothing else moves: the change alone tells the capture there is a new picture.
    Patches[0] = {0, 0, 250, 200, 30};
    Patches[3] = {Width / 2, Height / 2, 20, 20, 20};
    paint();
    EXPECT_FALSE(waitForPatches(from, last).empty()) << "last frame: " << last;
}

// A screen nobody touches, seen by the other engine: its last frame keeps arriving at a steady
// pace (a standard receiver asks for a key frame after about three seconds without one), each
// repeat predicted from the frame before, never a new key frame.
TEST_P(StandardPeerVideo, AStillScreenKeepsReachingTheOtherEngineWithoutANewKeyFrame) {
    paint();
    ASSERT_TRUE(connect(*Ours));
    std::size_t from = 0;
    std::string last;
    ASSERT_FALSE(waitForPatches(from, last).empty()) << "last frame: " << last;
    // The first picture's key frames (the first frame, the one again once DTLS is up) are behind.
    std::this_thread::sleep_for(2s);
    const std::string log = Logs.filePath("ours.log").toStdString();
    const auto keyFramesMade = [&] { return countLinesContaining(log, "[VideoSender.keyFrame] key frame made"); };
    const int keyFramesBefore = keyFramesMade();
    EXPECT_GE(keyFramesBefore, 1) << "the first picture's key frame, in the log";
    from = Theirs->lines().size();
    const auto until = std::chrono::steady_clock::now() + 7s;
    int frames = 0;
    while (std::chrono::steady_clock::now() < until) {
        ASSERT_FALSE(Theirs->waitLine("frame ", from, 2500ms).empty()) << "no frame for 2.5 s after " << frames;
        ++frames;
    }
    EXPECT_GE(frames, 5) << "in 7 s";
    EXPECT_EQ(keyFramesMade(), keyFramesBefore) << "key frames made on the still screen";
}

INSTANTIATE_TEST_SUITE_P(Codec, StandardPeerVideo, ::testing::Values("VP8", "H264"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
