// Screen video between two peer connections of the engine in one process: the host captures a
// monitor of a private Xvfb display, the controller renders what it receives.

#include "native/quol/handle_table.h"
#include "native/quol/library_worker.h"
#include "native/quol/media_stream.h"
#include "native/quol/video_engine.h"
#include "platform/x_monitor_list.h"
#include "tests/native/engine_peer_pair.h"
#include "tests/native/process_resources.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/x_command.h"
#include "tests/support/x_screen_painter.h"
#include "tests/support/xvfb_display.h"
#include "transport/sdp_codec_utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <cstdlib>
#include <thread>

using namespace quol_test;
using quol::VideoEngine;
using namespace std::chrono_literals;

namespace {

constexpr int ScreenWidth = 640;
constexpr int ScreenHeight = 360;

struct Colour {
    int red, green, blue;
};

// What a renderer saw: frame count, the last size and the centre pixel of the last frame.
struct FrameProbe {
    std::mutex lock;
    std::condition_variable changed;
    int frames = 0;
    int width = 0;
    int height = 0;
    bool packedRows = true;
    Colour centre{-1, -1, -1};
    std::vector<std::chrono::steady_clock::time_point> arrivals;

    quol::VideoRenderer renderer() {
        quol::VideoRenderer renderer;
        renderer.frame = [this](const std::uint8_t* frame, int w, int h) {
            std::lock_guard guard(lock);
            ++frames;
            width = w;
            height = h;
            const std::uint8_t* pixel = frame + (static_cast<std::size_t>(h / 2) * w + w / 2) * 4;
            centre = Colour{pixel[2], pixel[1], pixel[0]};  // B, G, R, A
            arrivals.push_back(std::chrono::steady_clock::now());
            changed.notify_all();
        };
        return renderer;
    }
    bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 20s) {
        std::unique_lock guard(lock);
        return changed.wait_for(guard, timeout, condition);
    }
    bool shows(Colour expected) {
        constexpr int Tolerance = 24;
        return std::abs(centre.red - expected.red) <= Tolerance && std::abs(centre.green - expected.green) <= Tolerance &&
               std::abs(centre.blue - expected.blue) <= Tolerance;
    }
    int framesSince(std::chrono::steady_clock::time_point from) {
        std::lock_guard guard(lock);
        return static_cast<int>(std::count_if(arrivals.begin(), arrivals.end(), [&](auto at) { return at >= from; }));
    }
};

// The program's own capture: noise, so an encoder spends every bit it is allowed.
struct NoiseCapture {
    std::atomic<int> starts{0};
    std::atomic<int> frames{0};
    std::atomic<int> stops{0};
    std::atomic<bool> afterStop{false};
    std::uint32_t state = 2463534242u;

    quol::CaptureCallbacks callbacks() {
        quol::CaptureCallbacks callbacks;
        callbacks.start = [this](int, int, int) { return ++starts, 1; };
        callbacks.getFrame = [this](std::uint8_t* frame, int width, int height) {
            if (stops > 0)
                afterStop = true;
            auto* words = reinterpret_cast<std::uint32_t*>(frame);
            for (std::size_t index = 0; index < static_cast<std::size_t>(width) * height; ++index) {
                state ^= state << 13;
                state ^= state >> 17;
                state ^= state << 5;
                words[index] = state;
            }
            ++frames;
            return 1;
        };
        callbacks.stop = [this] { ++stops; };
        return callbacks;
    }
};

// A codec preference the host's client orders its offer by, and the codec it must lead to.
struct CodecCase {
    TVideoCodecPreference preference;
    const char* codec;
};

class VideoEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(display.started());
        ASSERT_TRUE(painter.opened());
        setenv("DISPLAY", display.name().toLocal8Bit().constData(), 1);
        // Encoders keep every core busy: a keep-alive late by a second is no lost peer here.
        setenv("ZRQUOL_KEEPALIVE_MS", "200,4000,8000", 1);
        VideoEngine::setSessionNumber(static_cast<std::uint32_t>(display.number() + 1));
    }
    void TearDown() override {
        pair.reset();
        if (source)
            VideoEngine::destroySource(source);
        VideoEngine::setSessionNumber(0);
        quol::LibraryWorker::instance().drain();
    }

    // The offerer streams `source` to the answerer; the answer on its way back is reordered
    // with `preference`, as the host's client does with its codec setting.
    void connect(quol::Handle videoSource, const TVideoCodecPreference& preference = {"VP8", "H264", "VP9", "AV1"}) {
        connectPeers(videoSource, preference);
        if (!HasFatalFailure())
            receive();
    }
    void connectPeers(quol::Handle videoSource, const TVideoCodecPreference& preference = {"VP8", "H264", "VP9", "AV1"}) {
        pair = std::make_unique<EnginePeerPair>();
        stream = VideoEngine::createStream(pair->offerer.factory, "ARDAMS");
        track = VideoEngine::createVideoTrack(pair->offerer.factory, videoSource, "ARDAMSv0");
        ASSERT_TRUE(VideoEngine::addTrack(stream, track));
        ASSERT_TRUE(VideoEngine::addStream(pair->offerer.peer, stream));
        sender = VideoEngine::senderForTrack(pair->offerer.peer, track);
        ASSERT_NE(sender, 0u);
        if (startLimits) {
            ASSERT_TRUE(VideoEngine::setSenderLimits(sender, 0, startLimits->max, 0));
            ASSERT_TRUE(VideoEngine::setConnectionLimits(pair->offerer.peer, *startLimits));
        }
        // The host's client reorders the offer it sends and the answer it applies; webrtcbin
        // on the other side answers with the first codec of the offer it is given.
        const auto reorder = [preference](const std::string& text) {
            return ReorderVideoCodecs(QString::fromStdString(text), preference).toStdString();
        };
        pair->offerInTransit = reorder;
        pair->answerInTransit = reorder;
        pair->start();
        ASSERT_TRUE(pair->waitConnected());
    }
    // The previous case's frames may still be rendered while the next one starts.
    void forgetRemoteFrames() {
        std::lock_guard guard(remote.lock);
        remote.frames = 0;
        remote.centre = Colour{-1, -1, -1};
    }
    // Whether the answerer's renderer comes to show `colour` (what it shows instead, when not).
    ::testing::AssertionResult remoteComesToShow(Colour colour) {
        if (remote.waitFor([&] { return remote.frames > 0 && remote.shows(colour); }))
            return ::testing::AssertionSuccess();
        std::lock_guard guard(remote.lock);
        return ::testing::AssertionFailure() << "centre " << remote.centre.red << "," << remote.centre.green << ","
                                             << remote.centre.blue;
    }
    // The answerer's renderer on the stream it was sent, once the stream is announced.
    void receive() {
        Recorder& record = pair->answerer.record;
        ASSERT_TRUE(record.waitFor([&] { return !record.streams.empty(); }));
        const quol::Handle remoteTrack = VideoEngine::streamTrack(record.streams.front(), 0);
        ASSERT_NE(remoteTrack, 0u);
        ASSERT_TRUE(VideoEngine::addRenderer(remoteTrack, remote.renderer()));
    }

    XvfbDisplay display{ScreenWidth, ScreenHeight};
    XScreenPainter painter{display.name()};
    std::unique_ptr<EnginePeerPair> pair;
    quol::Handle source = 0;
    quol::Handle stream = 0;
    quol::Handle track = 0;
    quol::Handle sender = 0;
    // Bit rates the sender starts with, set before the offer as the program sets its quality's.
    std::optional<quol::BitrateLimits> startLimits;
    FrameProbe remote;
    // The local track's renderer: outlives the source (TearDown destroys it), whose render thread
    // calls it until then.
    FrameProbe local;
    // Outlives the source (TearDown destroys it), whose capture thread calls it until then.
    NoiseCapture capture;
};

TEST_F(VideoEngineTest, TheControllerRendersTheHostsMonitorAsBgraAndFollowsAMonitorSwitch) {
    const Colour red{230, 30, 30};
    const Colour blue{20, 40, 220};
    painter.fill(0, 0, ScreenWidth / 2, ScreenHeight, red.red, red.green, red.blue);
    painter.fill(ScreenWidth / 2, 0, ScreenWidth / 2, ScreenHeight, blue.red, blue.green, blue.blue);
    ASSERT_TRUE(RunXCommand(display.name(), "xrandr", {"--setmonitor", "left", "320/100x360/100+0+0", "none"}));
    ASSERT_TRUE(RunXCommand(display.name(), "xrandr", {"--setmonitor", "right", "320/100x360/100+320+0", "none"}));
    const auto monitors = ListXMonitors(display.name().toStdString());
    const auto indexOf = [&](MonitorArea area) {
        return static_cast<int>(std::find(monitors.begin(), monitors.end(), area) - monitors.begin());
    };
    const int left = indexOf({0, 0, 320, 360});
    const int right = indexOf({320, 0, 320, 360});
    ASSERT_LT(right, static_cast<int>(monitors.size()));
    EXPECT_EQ(VideoEngine::capturerCount(), static_cast<int>(monitors.size()));

    source = VideoEngine::createScreenSource(15);
    ASSERT_NE(source, 0u);
    ASSERT_TRUE(VideoEngine::setMonitor(source, left));
    connect(source);
    // Local frames: the captured monitor itself, uncompressed.
    ASSERT_TRUE(VideoEngine::addRenderer(track, local.renderer()));
    ASSERT_TRUE(local.waitFor([&] { return local.frames > 0; }));
    {
        std::lock_guard guard(local.lock);
        EXPECT_EQ(local.width, 320);
        EXPECT_EQ(local.centre.red, red.red);
        EXPECT_EQ(local.centre.blue, red.blue);
    }

    ASSERT_TRUE(remote.waitFor([&] { return remote.frames > 0 && remote.shows(red); }))
        << "centre " << remote.centre.red << "," << remote.centre.green << "," << remote.centre.blue;
    {
        std::lock_guard guard(remote.lock);
        EXPECT_EQ(remote.width, 320);
        EXPECT_EQ(remote.height, 360);
    }
    EXPECT_EQ(VideoEngine::senderCodec(sender), "VP8");

    ASSERT_TRUE(VideoEngine::setMonitor(source, right));
    EXPECT_TRUE(remote.waitFor([&] { return remote.shows(blue); }))
        << "centre " << remote.centre.red << "," << remote.centre.green << "," << remote.centre.blue;
    EXPECT_FALSE(VideoEngine::setMonitor(source, static_cast<int>(monitors.size())));
    EXPECT_FALSE(VideoEngine::setMonitor(source, -1));
}


TEST_F(VideoEngineTest, EachCodecIsChosenByTheHostsPreferenceAndCarriesThePicture) {
    const CodecCase cases[] = {
        {{"VP8", "H264", "VP9", "AV1"}, "VP8"},
        {VP9CodecPreference, "VP9"},
        {H264CodecPreference, "H264"},
    };
    const Colour green{40, 200, 60};
    painter.fill(0, 0, ScreenWidth, ScreenHeight, green.red, green.green, green.blue);
    source = VideoEngine::createScreenSource(15);
    ASSERT_NE(source, 0u);
    for (const auto& item : cases) {
        SCOPED_TRACE(item.codec);
        forgetRemoteFrames();
        connect(source, item.preference);
        EXPECT_TRUE(remoteComesToShow(green));
        EXPECT_EQ(VideoEngine::senderCodec(sender), item.codec);
        std::lock_guard guard(remote.lock);
        EXPECT_EQ(remote.width, ScreenWidth);
        EXPECT_EQ(remote.height, ScreenHeight);
    }
}

TEST_F(VideoEngineTest, AStillScreenSendsNothingWhileAChangeAndAKeyFrameRequestAreAnswered) {
    // No repeat of the last frame while the screen is still: every frame counted below is one
    // the test caused.
    const ScopedEnvironment noRepeat("ZRQUOL_STILL_REPEAT_MS", "600000");
    const Colour grey{90, 90, 90};
    const Colour red{230, 30, 30};
    painter.fill(0, 0, ScreenWidth, ScreenHeight, grey.red, grey.green, grey.blue);
    source = VideoEngine::createScreenSource(30);
    ASSERT_NE(source, 0u);
    connectPeers(source);
    // The remote stream is announced by its first packets: changes until it is.
    Recorder& record = pair->answerer.record;
    for (int step = 0; step < 100 && !record.waitFor([&] { return !record.streams.empty(); }, 200ms); ++step)
        painter.fill(0, 0, 8, 8, step % 2 ? 255 : 0, 0, 0);
    receive();
    painter.fill(0, 0, ScreenWidth, ScreenHeight, grey.red, grey.green, grey.blue);
    ASSERT_TRUE(remote.waitFor([&] { return remote.frames > 0 && remote.shows(grey); }));
    std::this_thread::sleep_for(1s);
    const auto stillFrom = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(2500ms);
    EXPECT_EQ(remote.framesSince(stillFrom), 0) << "30 frames a second asked of a still screen";

    // A change in the middle of the screen: its frame comes, and nothing after it.
    painter.fill(ScreenWidth / 2 - 20, ScreenHeight / 2 - 10, 40, 20, red.red, red.green, red.blue);
    EXPECT_TRUE(remote.waitFor([&] { return remote.shows(red); }))
        << "centre " << remote.centre.red << "," << remote.centre.green << "," << remote.centre.blue;
    std::this_thread::sleep_for(1s);
    const int afterChange = [&] { std::lock_guard guard(remote.lock); return remote.frames; }();
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(remote.framesSince(std::chrono::steady_clock::now() - 1500ms), 0);

    // The receiver asks for a key frame: it is made from the last frame, without a change, and
    // that very frame is the key frame (not the next one, which a still screen never makes).
    const auto rtpSender = quol::HandleTable::instance().find<quol::RtpSender>(sender, quol::HandleKind::RtpSender);
    ASSERT_TRUE(rtpSender);
    const auto videoSender = rtpSender->sender.lock();
    ASSERT_TRUE(videoSender);
    const auto encodedBefore = videoSender->encodedFrames();
    videoSender->requestKeyFrame();
    EXPECT_TRUE(remote.waitFor([&] { return remote.frames > afterChange && remote.shows(red); }));
    const auto encodedAfter = videoSender->encodedFrames();
    EXPECT_EQ(encodedAfter.frames, encodedBefore.frames + 1);
    EXPECT_EQ(encodedAfter.lastKeyFrame, encodedBefore.frames + 1);
}

TEST_F(VideoEngineTest, AStillScreenIsShownOnceConnectedWithoutAChangeOrARepeat) {
    // Nothing but the connection itself may make the picture go: no repeat, no change. The
    // encoder's first frame is made before DTLS is up and never arrives. The receiver's renderer
    // comes late, as a program's does (its stream is announced on another thread first): the
    // picture decoded before it waits for it.
    const ScopedEnvironment noRepeat("ZRQUOL_STILL_REPEAT_MS", "600000");
    const CodecCase cases[] = {{{"VP8", "H264", "VP9", "AV1"}, "VP8"}, {H264CodecPreference, "H264"}};
    const Colour teal{20, 160, 150};
    painter.fill(0, 0, ScreenWidth, ScreenHeight, teal.red, teal.green, teal.blue);
    source = VideoEngine::createScreenSource(30);
    ASSERT_NE(source, 0u);
    for (const auto& item : cases) {
        SCOPED_TRACE(item.codec);
        forgetRemoteFrames();
        connectPeers(source, item.preference);
        Recorder& record = pair->answerer.record;
        ASSERT_TRUE(record.waitFor([&] { return !record.streams.empty(); }));
        std::this_thread::sleep_for(500ms);  // a late renderer, not a wait for something
        receive();
        EXPECT_TRUE(remoteComesToShow(teal));
        EXPECT_EQ(VideoEngine::senderCodec(sender), item.codec);
    }
}

namespace {


std::uint64_t bytesSent(quol::Handle peer) {
    std::uint64_t total = 0;
    for (const auto& item : EnginePeerPair::collectStats(peer))
        if (item.type == "outbound-rtp" && item.key == "bytesSent")
            total += std::strtoull(item.value.c_str(), nullptr, 10);
    return total;
}

// Bits per second the offerer sent over `window`.
double measuredBitrate(quol::Handle peer, std::chrono::milliseconds window) {
    const std::uint64_t before = bytesSent(peer);
    std::this_thread::sleep_for(window);
    return (bytesSent(peer) - before) * 8.0 * 1000.0 / window.count();
}

}  // namespace

TEST_F(VideoEngineTest, FrameRateAndBitRateChangesTakeEffectWhileStreaming) {
    source = VideoEngine::createVirtualSource(320, 240, 30, capture.callbacks());
    ASSERT_NE(source, 0u);
    connect(source);
    ASSERT_TRUE(remote.waitFor([&] { return remote.frames > 5; }));
    EXPECT_EQ(capture.starts, 1);

    // Frame rate of the source, counted where it is set: the frames the source asks for. What
    // reaches the remote side also depends on how busy the machine is; it must keep arriving.
    const auto capturedOver = [&](std::chrono::milliseconds window) {
        const int before = capture.frames;
        std::this_thread::sleep_for(window);
        return capture.frames - before;
    };
    ASSERT_TRUE(VideoEngine::setFps(source, 5));
    std::this_thread::sleep_for(300ms);
    const int slow = capturedOver(2s);
    ASSERT_TRUE(VideoEngine::setFps(source, 30));
    std::this_thread::sleep_for(300ms);
    auto from = std::chrono::steady_clock::now();
    const int fast = capturedOver(2s);
    EXPECT_LE(slow, 14) << "at 5 fps";
    // The thread sanitizer's build checks every access and cannot keep a source at 30 fps on a
    // busy machine: there the rate must clearly rise with the setting.
    EXPECT_GE(fast, kSanitizerSlowdown >= 10 ? 2 * slow : 40) << "at 30 fps";
    EXPECT_GT(remote.framesSince(from), slow / 2) << "frames keep reaching the remote side";

    // Maximum frame rate of the sender.
    ASSERT_TRUE(VideoEngine::setSenderLimits(sender, 0, 0, 10));
    std::this_thread::sleep_for(300ms);
    from = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(2s);
    EXPECT_LE(remote.framesSince(from), 26) << "capped at 10 fps";
    ASSERT_TRUE(VideoEngine::setSenderLimits(sender, 0, 0, 0));

    // Bit rate of the peer connection, then the sender's own ceiling.
    ASSERT_TRUE(VideoEngine::setConnectionLimits(pair->offerer.peer, {2000000, 0, 0}));
    std::this_thread::sleep_for(500ms);
    const double high = measuredBitrate(pair->offerer.peer, 2s);
    ASSERT_TRUE(VideoEngine::setConnectionLimits(pair->offerer.peer, {250000, 0, 0}));
    std::this_thread::sleep_for(1s);
    const double low = measuredBitrate(pair->offerer.peer, 2s);
    EXPECT_GT(high, 1000000) << "asked for 2 Mbit/s";
    EXPECT_LT(low, high / 2) << "asked for 250 kbit/s after 2 Mbit/s";
    ASSERT_TRUE(VideoEngine::setSenderLimits(sender, 0, 150000, 0));
    EXPECT_EQ(VideoEngine::senderBitrate(sender), 150000);
    ASSERT_TRUE(VideoEngine::setConnectionLimits(pair->offerer.peer, {2000000, 0, 0}));
    EXPECT_EQ(VideoEngine::senderBitrate(sender), 150000) << "the sender's ceiling holds";

    VideoEngine::destroySource(source);
    source = 0;
    EXPECT_EQ(capture.stops, 1);
    const int framesAtStop = capture.frames;
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(capture.frames, framesAtStop);
    EXPECT_FALSE(capture.afterStop);
}

namespace {

// A still picture of small cells in colours of their own, which a small budget blurs; each
// frame received is compared with it at the cells' centres.
struct CellPicture {
    static constexpr int Cell = 8;

    static Colour colourAt(int column, int row) {
        const unsigned mixed = static_cast<unsigned>(column * 7919 + row * 104729) * 2654435761u;
        return Colour{static_cast<int>(mixed >> 24), static_cast<int>((mixed >> 16) & 0xff), static_cast<int>((mixed >> 8) & 0xff)};
    }
    static void paint(XScreenPainter& painter) {
        for (int row = 0; row < ScreenHeight / Cell; ++row)
            for (int column = 0; column < ScreenWidth / Cell; ++column) {
                const Colour colour = colourAt(column, row);
                painter.fill(column * Cell, row * Cell, Cell, Cell, colour.red, colour.green, colour.blue);
            }
    }

    struct Seen {
        std::chrono::steady_clock::time_point at;
        double error;  // mean difference of a channel at the cells' centres
    };
    std::mutex lock;
    std::condition_variable changed;
    std::vector<Seen> frames;

    quol::VideoRenderer renderer() {
        quol::VideoRenderer renderer;
        renderer.frame = [this](const std::uint8_t* frame, int width, int height) {
            if (width != ScreenWidth || height != ScreenHeight)
                return;
            double total = 0;
            int samples = 0;
            for (int row = 0; row < height / Cell; ++row)
                for (int column = 0; column < width / Cell; ++column) {
                    const Colour expected = colourAt(column, row);
                    const std::uint8_t* pixel =
                        frame + (static_cast<std::size_t>(row * Cell + Cell / 2) * width + column * Cell + Cell / 2) * 4;
                    total += std::abs(pixel[2] - expected.red) + std::abs(pixel[1] - expected.green) +
                             std::abs(pixel[0] - expected.blue);
                    samples += 3;
                }
            std::lock_guard guard(lock);
            frames.push_back({std::chrono::steady_clock::now(), total / samples});
            changed.notify_all();
        };
        return renderer;
    }
    // Waits until `count` frames arrived at or after `from`.
    bool waitForFrames(std::chrono::steady_clock::time_point from, int count) {
        std::unique_lock guard(lock);
        return changed.wait_for(guard, 20s, [&] {
            return std::count_if(frames.begin(), frames.end(), [&](const Seen& seen) { return seen.at >= from; }) >= count;
        });
    }
    // The first frame that arrived at or after `from`; nullopt when none did.
    std::optional<Seen> firstFrom(std::chrono::steady_clock::time_point from) {
        std::lock_guard guard(lock);
        const auto found = std::find_if(frames.begin(), frames.end(), [&](const Seen& seen) { return seen.at >= from; });
        return found == frames.end() ? std::nullopt : std::optional<Seen>(*found);
    }
    std::optional<Seen> last() {
        std::lock_guard guard(lock);
        return frames.empty() ? std::nullopt : std::optional<Seen>(frames.back());
    }
};

}  // namespace

// A still screen streamed at the smallest budget, then the budget raised as a higher quality
// does (the sender's ceiling, then the connection's rates): the first frame the encoder makes
// after the switch is a key frame at the new rate, one for both calls, and the picture that
// arrives is at once as good as it gets at that rate.
TEST_F(VideoEngineTest, ARaisedBitRateStartsWithAKeyFrameAtTheNewRate) {
    CellPicture picture;
    CellPicture::paint(painter);
    source = VideoEngine::createScreenSource(30);
    ASSERT_NE(source, 0u);
    startLimits = quol::BitrateLimits{50000, 0, 50000};
    connectPeers(source);
    Recorder& record = pair->answerer.record;
    ASSERT_TRUE(record.waitFor([&] { return !record.streams.empty(); }));
    const quol::Handle remoteTrack = VideoEngine::streamTrack(record.streams.front(), 0);
    ASSERT_TRUE(VideoEngine::addRenderer(remoteTrack, picture.renderer()));
    const auto rtpSender = quol::HandleTable::instance().find<quol::RtpSender>(sender, quol::HandleKind::RtpSender);
    ASSERT_TRUE(rtpSender);
    const auto videoSender = rtpSender->sender.lock();
    ASSERT_TRUE(videoSender);
    // The small budget's picture, refined by the still screen's repeats as far as it goes.
    std::this_thread::sleep_for(3s);
    ASSERT_TRUE(picture.waitForFrames(std::chrono::steady_clock::now(), 1));
    const std::optional<CellPicture::Seen> low = picture.last();
    const quol::VideoSender::EncodedFrames before = videoSender->encodedFrames();

    const auto switchedAt = std::chrono::steady_clock::now();
    ASSERT_TRUE(VideoEngine::setSenderLimits(sender, 0, 4000000, 0));
    ASSERT_TRUE(VideoEngine::setConnectionLimits(pair->offerer.peer, {4000000, 0, 4000000}));
    ASSERT_TRUE(picture.waitForFrames(switchedAt, 3));
    const quol::VideoSender::EncodedFrames after = videoSender->encodedFrames();
    // The first frame after the switch (the second, should one have been in the encoder then).
    EXPECT_GT(after.lastKeyFrame, before.frames) << "no key frame since the switch";
    EXPECT_LE(after.lastKeyFrame, before.frames + 2) << "frames predicted from the old picture went first";
    EXPECT_EQ(after.lastKeyFrameBitrate, 4000000);

    std::this_thread::sleep_for(2s);
    const std::optional<CellPicture::Seen> first = picture.firstFrom(switchedAt + 50ms);
    const std::optional<CellPicture::Seen> settled = picture.last();
    ASSERT_TRUE(first && settled);
    EXPECT_GT(low->error, 2 * settled->error) << "the small budget blurs the picture (else the case shows nothing)";
    EXPECT_LE(first->error, settled->error * 1.25 + 1) << "before " << low->error << ", first after the switch "
                                                       << first->error << ", settled " << settled->error;
}

TEST_F(VideoEngineTest, WithVideoFlowingTheKeepAliveKeepsBothSidesConnected) {
    // Quick keep-alive: a silent peer would be reported failed after 1.2 s.
    setenv("ZRQUOL_KEEPALIVE_MS", "100,600,1200", 1);
    source = VideoEngine::createVirtualSource(64, 64, 30, capture.callbacks());
    connect(source);
    ASSERT_TRUE(remote.waitFor([&] { return remote.frames > 5; }));
    std::this_thread::sleep_for(2500ms);
    for (EnginePeer* side : {&pair->offerer, &pair->answerer}) {
        std::lock_guard guard(side->record.lock);
        EXPECT_FALSE(side->record.reached(quol::IceDisconnected) || side->record.reached(quol::IceFailed)) << side->name;
    }
}

TEST_F(VideoEngineTest, AnAnswerRejectingTheVideoFailsCleanly) {
    source = VideoEngine::createScreenSource(10);
    ASSERT_NE(source, 0u);
    pair = std::make_unique<EnginePeerPair>();
    stream = VideoEngine::createStream(pair->offerer.factory, "ARDAMS");
    track = VideoEngine::createVideoTrack(pair->offerer.factory, source, "ARDAMSv0");
    ASSERT_TRUE(VideoEngine::addTrack(stream, track));
    ASSERT_TRUE(VideoEngine::addStream(pair->offerer.peer, stream));
    pair->answerInTransit = [](std::string text) {
        // What a peer that takes no video answers: the section refused, left out of the bundle.
        const auto at = text.find("m=video 9 ");
        if (at != std::string::npos)
            text.replace(at, 10, "m=video 0 ");
        const auto group = text.find("a=group:BUNDLE video0 ");
        if (group != std::string::npos)
            text.erase(group + 15, 7);
        return text;
    };
    pair->start();
    Recorder& record = pair->offerer.record;
    ASSERT_TRUE(record.waitFor([&] { return record.sdpSetFailures > 0; }));
    // The peer connection still answers: statistics come, and it closes normally.
    EXPECT_FALSE(EnginePeerPair::collectStats(pair->offerer.peer).empty());
}

TEST(VideoEngine, HandlesAreCheckedAndTheWrongKindFindsNothing) {
    EXPECT_EQ(VideoEngine::createStream(0, "ARDAMS"), 0u);
    EXPECT_EQ(VideoEngine::createVideoTrack(0, 0, "ARDAMSv0"), 0u);
    EXPECT_FALSE(VideoEngine::setFps(12345, 5));
    EXPECT_FALSE(VideoEngine::setMonitor(12345, 0));
    EXPECT_FALSE(VideoEngine::destroyStream(12345));
    EXPECT_EQ(VideoEngine::streamTrack(12345, 0), 0u);
    EXPECT_FALSE(VideoEngine::addRenderer(12345, {}));
    EXPECT_FALSE(VideoEngine::setSenderLimits(12345, 0, 0, 0));
    EXPECT_EQ(VideoEngine::createVirtualSource(0, 240, 30, {}), 0u);
    EXPECT_EQ(VideoEngine::createVirtualSource(320, 240, 0, {}), 0u);
    // A virtual source is not a screen: it has no monitor to switch to.
    const quol::Handle source = VideoEngine::createVirtualSource(16, 16, 5, {});
    ASSERT_NE(source, 0u);
    EXPECT_FALSE(VideoEngine::setMonitor(source, 0));
    EXPECT_TRUE(VideoEngine::setFps(source, 10));
    EXPECT_FALSE(VideoEngine::setFps(source, 0));
    // A source handle is no stream.
    EXPECT_FALSE(VideoEngine::destroyStream(source));
    VideoEngine::destroySource(source);
    EXPECT_FALSE(VideoEngine::setFps(source, 10));
}

// The program's capture callback ends its own source: the frame it is writing returns to a source
// that is still there, and the capture then ends as any other does, through the program's stop.
TEST(VideoEngine, ACaptureThatEndsItsOwnSourceEndsCleanly) {
    struct Ended {
        std::mutex lock;
        std::condition_variable changed;
        bool stopped = false;
        int framesAfterEnd = 0;
    };
    const auto ended = std::make_shared<Ended>();
    const auto handle = std::make_shared<std::atomic<quol::Handle>>(0);
    const auto destroyed = std::make_shared<std::atomic<bool>>(false);
    quol::CaptureCallbacks callbacks;
    callbacks.getFrame = [handle, destroyed, ended](std::uint8_t* frame, int width, int height) {
        if (destroyed->load()) {
            std::lock_guard guard(ended->lock);
            ++ended->framesAfterEnd;
        } else if (const quol::Handle own = handle->load()) {
            destroyed->store(true);
            VideoEngine::destroySource(own);
        }
        std::fill(frame, frame + static_cast<std::size_t>(width) * height * 4, std::uint8_t{0x80});
        return 1;
    };
    callbacks.stop = [ended] {
        std::lock_guard guard(ended->lock);
        ended->stopped = true;
        ended->changed.notify_all();
    };
    handle->store(VideoEngine::createVirtualSource(64, 64, 30, callbacks));
    ASSERT_NE(handle->load(), 0u);
    std::unique_lock guard(ended->lock);
    ASSERT_TRUE(ended->changed.wait_for(guard, 20s, [&] { return ended->stopped; })) << "the program's stop";
    EXPECT_EQ(ended->framesAfterEnd, 0);
    guard.unlock();
    quol::LibraryWorker::instance().drain();
    EXPECT_FALSE(VideoEngine::setFps(handle->load(), 10)) << "the handle is gone";
}

TEST_F(VideoEngineTest, VideoSessionsLeaveNoThreadsFilesHandlesOrMemoryBehind) {
    // Each session waits for a few frames of a still screen: quick repeats of the last one.
    const ScopedEnvironment quickRepeats("ZRQUOL_STILL_REPEAT_MS", "100");
    painter.fill(0, 0, ScreenWidth, ScreenHeight, 200, 200, 40);
    source = VideoEngine::createScreenSource(20);
    ASSERT_NE(source, 0u);
    const auto session = [&] {
        remote.frames = 0;
        connect(source);
        ASSERT_TRUE(remote.waitFor([&] { return remote.frames > 3; }));
        pair.reset();
        quol::LibraryWorker::instance().drain();
        EXPECT_TRUE(VideoEngine::destroyStream(stream));
    };
    // The first sessions start what lives as long as the process (codec libraries, pools).
    for (int warmUp = 0; warmUp < 2; ++warmUp)
        session();
    std::this_thread::sleep_for(300ms);
    const auto before = ProcessResources::now();
    const auto kinds = {quol::HandleKind::MediaStream, quol::HandleKind::VideoTrack, quol::HandleKind::RtpSender,
                        quol::HandleKind::PeerConnection, quol::HandleKind::VideoSource};
    std::map<quol::HandleKind, std::size_t> handlesBefore;
    for (const auto kind : kinds)
        handlesBefore[kind] = quol::HandleTable::instance().count(kind);
    constexpr int Sessions = 6;
    for (int round = 0; round < Sessions; ++round)
        session();
    // An encoder, a decoder and a peer each hold several threads, sockets and megabytes: a leak
    // of either would show many times over. Codec and pool threads end shortly after their
    // pipeline stops, so the count gets a few seconds to settle.
    auto after = ProcessResources::now();
    for (int wait = 0; wait < 50 && after.threads > before.threads + Sessions / 2; ++wait) {
        std::this_thread::sleep_for(100ms);
        after = ProcessResources::now();
    }
    EXPECT_LE(after.threads, before.threads + Sessions / 2);
    EXPECT_LE(after.openFiles, before.openFiles + Sessions / 2);
    EXPECT_LE(after.heapInUseKiB, before.heapInUseKiB + 4 * 1024) << "heap grew per session";
    for (const auto kind : kinds)
        EXPECT_EQ(quol::HandleTable::instance().count(kind), handlesBefore[kind]) << static_cast<int>(kind);
}

}  // namespace
