// One peer of the two-process tests: loads libZandrexQUOL.so through the program's loader and
// drives it from commands on standard input, reporting what the library calls back on standard
// output, one line each. The test harness passes offers, answers and candidates between two of
// these, the way the signalling service passes them between two computers.
//
// Commands:  start <remote-id> [turn-url user password]   offer   close   quit
//            remote <type> <base64 sdp>      cand <mline> <base64 mid> <base64 text>
//            send <channel 0-2> <size> <text|bin> [count]
//            open-on-message <on|off>     (open a channel from inside receive_message)
//            send-opened <size>           (send on the channel opened that way)
//            stats <label>...             (one request per label through the same record, its
//                                          pc set to the label before each)
//            screen <fps> <x> <y>         (send the display's first monitor at fps; before the
//                                          offer. Local frames are reported, probed at x,y)
//            limits <start> <min> <max>   (bit rates of the connection, bits per second)
//            probe <x> <y>                (where remote frames are probed)
//            cpu                          (CPU time this process has used)
//            debug <level>                (the library's log level: 3 writes a frame's timings)
// Events:    loaded   sdp <type> <base64>   cand <mline> <base64 mid> <base64 text>   ice <state>
//            open <handle>   msg <first byte> <size> <fnv-1a hash>   sent <0|1>   closed
//            open-on-message <on|off>   opened-from-callback <0|1>
//            stat <label> <type> <key> <value>   stats-done <label>
//            late <callback>   (a callback after rtc_close returned: the test fails on it)
//            local|frame <monotonic us> <width> <height> <red> <green> <blue>
//                              (a local or a remote frame: when it reached its renderer, and the
//                               colour at the probe point)
//            streaming <0|1>   video <stream handle>   cpu <seconds>

#include "transport/rtc_library_binding.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <iostream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::mutex GOutputLock;
std::atomic<bool> GClosed{false};
rtc_handle GPeer = 0;
rtc_handle GFactory = 0;
rtc_handle GServers = 0;
rtc_handle GOwnChannels[3] = {};
std::atomic<rtc_handle> GOpenedChannel{0};
std::atomic<bool> GOpenOnMessage{false};
rtc_handle GSource = 0;

// Probe points of the local and the remote frames.
struct Probe {
    std::atomic<int> x{0}, y{0};
};
Probe GLocalProbe, GRemoteProbe;

void report(const std::string& line) {
    std::lock_guard guard(GOutputLock);
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

bool late(const char* callback) {
    if (!GClosed)
        return false;
    report(std::string("late ") + callback);
    return true;
}

std::string base64(const std::string& text) { return QByteArray::fromStdString(text).toBase64().toStdString(); }
std::string unbase64(const std::string& text) {
    return QByteArray::fromBase64(QByteArray::fromStdString(text)).toStdString();
}

std::vector<uint8_t> patternMessage(uint8_t channel, std::size_t size) {
    std::vector<uint8_t> message(size);
    if (size == 0)
        return message;
    message[0] = channel;
    uint32_t state = static_cast<uint32_t>(size) * 2654435761u + channel;
    for (std::size_t index = 1; index < size; ++index) {
        state = state * 1664525u + 1013904223u;
        message[index] = static_cast<uint8_t>(state >> 24);
    }
    return message;
}

uint64_t fnv1a(const uint8_t* data, std::size_t size) {
    uint64_t hash = 1469598103934665603ull;
    for (std::size_t index = 0; index < size; ++index)
        hash = (hash ^ data[index]) * 1099511628211ull;
    return hash;
}

DCCallback GMessages;
PeerConnectionCallback GEvents;
SDPCallback GSdp;
StatsCallback GStats;

void onMessage(void*, const uint8_t* data, int32_t size) {
    if (late("receive_message"))
        return;
    report("msg " + std::to_string(size > 0 ? data[0] : -1) + " " + std::to_string(size) + " " +
         std::to_string(fnv1a(data, static_cast<std::size_t>(size))));
    // The program serves a file's first chunk by opening a channel from inside this callback.
    if (GOpenOnMessage.exchange(false)) {
        const rtc_handle channel = RtcApi().rtc_create_datachannel(GPeer, "file-channel", &GMessages, 1, 0);
        GOpenedChannel = channel;
        report(std::string("opened-from-callback ") + (channel != 0 ? "1" : "0"));
    }
}

void onCreateSdp(void*, rtc_handle description, int32_t failed) {
    if (late("create_sdp") || failed)
        return;
    RtcApi().rtc_set_sdp(GPeer, description, 1, &GSdp);
    const int32_t typeSize = RtcApi().rtc_get_sdpTypeSize(description);
    const int32_t textSize = RtcApi().rtc_get_sdpSize(description);
    std::string type(static_cast<std::size_t>(typeSize) + 1, '\0'), text(static_cast<std::size_t>(textSize) + 1, '\0');
    if (!RtcApi().rtc_get_sdp_var(description, type.data(), typeSize + 1, text.data(), textSize + 1))
        return;
    type.resize(static_cast<std::size_t>(typeSize));
    text.resize(static_cast<std::size_t>(textSize));
    report("sdp " + type + " " + base64(text));
}

void onSetSdp(void*, int32_t result) {
    if (late("set_sdp"))
        return;
    if (result != 0)
        report("sdp-set-failed");
}

void onIceState(void*, int32_t state) {
    if (!late("icestate_changed"))
        report("ice " + std::to_string(state));
}

void onCandidate(void*, rtc_handle candidate) {
    if (late("generate_icecandidate"))
        return;
    const int32_t midSize = RtcApi().rtc_get_CandidateMidSize(candidate);
    const int32_t textSize = RtcApi().rtc_get_CandidateSize(candidate);
    std::string mid(static_cast<std::size_t>(midSize) + 1, '\0'), text(static_cast<std::size_t>(textSize) + 1, '\0');
    int32_t mline = 0;
    if (!RtcApi().rtc_get_candidate_var(candidate, &mline, mid.data(), midSize + 1, text.data(), textSize + 1))
        return;
    mid.resize(static_cast<std::size_t>(midSize));
    text.resize(static_cast<std::size_t>(textSize));
    report("cand " + std::to_string(mline) + " " + base64(mid) + " " + base64(text));
}

void onOpenChannel(void*, rtc_handle channel) {
    if (late("open_datachannel"))
        return;
    RtcApi().rtc_datachannel_observe(channel, &GMessages);
    report("open " + std::to_string(channel));
}

void onStat(void*, void* pc, const char*, int64_t, const char* type, const char* key, const char* value) {
    if (!late("get_stats"))
        report(std::string("stat ") + static_cast<const char*>(pc) + " " + type + " " + key + " " +
               (*value ? value : "-"));
}

void onStatsComplete(void*, void* pc) {
    if (!late("complete"))
        report(std::string("stats-done ") + static_cast<const char*>(pc));
}

// Frames after the close are not reported (the source outlives the connection). Frames are
// stamped on the monotonic clock, which every process of the machine shares: the
// test compares a frame's arrival here with its capture in the other process.
void reportFrame(const char* kind, const Probe& probe, const uint8_t* frame, int32_t width, int32_t height) {
    if (GClosed || width <= 0 || height <= 0)
        return;
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::steady_clock::now().time_since_epoch()).count();
    const int x = std::clamp(probe.x.load(), 0, width - 1), y = std::clamp(probe.y.load(), 0, height - 1);
    const uint8_t* pixel = frame + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x) * 4;
    std::ostringstream line;
    line << kind << " " << micros << " " << width << " " << height << " " << int(pixel[2]) << " " << int(pixel[1])
         << " " << int(pixel[0]);
    report(line.str());
}

VideoRendererCallback GLocalFrames{nullptr, nullptr, [](void*, const uint8_t* frame, int32_t width, int32_t height) {
                                       reportFrame("local", GLocalProbe, frame, width, height);
                                   }};
VideoRendererCallback GRemoteFrames{nullptr, nullptr, [](void*, const uint8_t* frame, int32_t width, int32_t height) {
                                        reportFrame("frame", GRemoteProbe, frame, width, height);
                                    }};

void onAddStream(void*, rtc_handle stream) {
    if (late("add_stream"))
        return;
    RtcApi().rtc_add_renderer(RtcApi().rtc_get_videotrack(stream, 0), &GRemoteFrames);
    report("video " + std::to_string(stream));
}

// The screen as the host sends it: one source, a stream with its video track, on the connection.
void screen(std::istringstream& words) {
    int fps = 30, x = 0, y = 0;
    words >> fps >> x >> y;
    GLocalProbe.x = x;
    GLocalProbe.y = y;
    GSource = RtcApi().rtc_create_source(0, 0, fps, 0, nullptr, 0);
    const rtc_handle stream = RtcApi().rtc_create_stream(GFactory, "ARDAMS");
    const rtc_handle track = RtcApi().rtc_create_videotrack(GFactory, GSource, "ARDAMSv0");
    RtcApi().rtc_add_videotrack(stream, track);
    RtcApi().rtc_add_renderer(track, &GLocalFrames);
    RtcApi().rtc_add_stream(GPeer, stream);
    report(std::string("streaming ") + (GSource != 0 && track != 0 ? "1" : "0"));
}

double cpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

void start(std::istringstream& words) {
    std::string remoteId, turnUrl, user, password;
    words >> remoteId >> turnUrl >> user >> password;
    GFactory = RtcApi().rtc_create_factory(RtcApi().rtc_create_audio_module());
    GServers = RtcApi().rtc_create_iceservers();
    if (!turnUrl.empty())
        RtcApi().rtc_add_iceserver(GServers, turnUrl.c_str(), user.c_str(), password.c_str());
    GPeer = RtcApi().rtc_create_peerconnection(GFactory, GServers, &GEvents);
    const char* prefixes[] = {"DataChannel_", "DataChannelDE_", "DataChannelFB_"};
    const int32_t priorities[] = {3, 3, 0};
    for (int index = 0; index < 3; ++index)
        GOwnChannels[index] =
            RtcApi().rtc_create_datachannel(GPeer, (prefixes[index] + remoteId).c_str(), &GMessages, 1, priorities[index]);
    report(std::string("started ") + (GPeer != 0 ? "1" : "0"));
}

void send(std::istringstream& words) {
    int channel = 0;
    std::size_t size = 0;
    std::string kind;
    int count = 1;
    words >> channel >> size >> kind >> count;
    const auto message = patternMessage(static_cast<uint8_t>(channel), size);
    bool all = true;
    for (int round = 0; round < std::max(count, 1); ++round) {
        const auto send = kind == "text" ? RtcApi().rtc_send_data : RtcApi().rtc_send_dataByte;
        all = send(GOwnChannels[channel % 3], message.data(), static_cast<int32_t>(size)) != 0 && all;
    }
    report(std::string("sent ") + (all ? "1" : "0"));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString error;
    if (!LoadRtcLibrary(error)) {
        report("load-failed " + error.toStdString());
        return 1;
    }
    GMessages = {nullptr, onMessage};
    GEvents = {nullptr, onAddStream, nullptr, onOpenChannel, onIceState, onCandidate, nullptr};
    GSdp = {nullptr, onCreateSdp, onSetSdp};
    GStats = {nullptr, nullptr, onStat, onStatsComplete};
    RtcApi().rtc_init();
    RtcApi().rtc_set_debug_level(2);
    report("loaded");
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        if (command == "start") {
            start(words);
        } else if (command == "offer") {
            RtcApi().rtc_create_offer(GPeer, &GSdp, 0, 0, 0);
        } else if (command == "remote") {
            std::string type, text;
            words >> type >> text;
            RtcApi().rtc_set_sdp(GPeer, RtcApi().rtc_create_sdp(type.c_str(), unbase64(text).c_str()), 0, &GSdp);
            if (type == "offer")
                RtcApi().rtc_create_answer(GPeer, &GSdp, 0, 0, 0);
        } else if (command == "cand") {
            int mline = 0;
            std::string mid, text;
            words >> mline >> mid >> text;
            RtcApi().rtc_add_candidate(GPeer, RtcApi().rtc_create_candidate(unbase64(mid).c_str(), mline,
                                                                           unbase64(text).c_str()));
        } else if (command == "send") {
            send(words);
        } else if (command == "open-on-message") {
            std::string flag;
            words >> flag;
            GOpenOnMessage = flag == "on";
            report("open-on-message " + flag);
        } else if (command == "send-opened") {
            std::size_t size = 0;
            words >> size;
            const auto message = patternMessage(7, size);
            report(std::string("sent ") +
                 (RtcApi().rtc_send_dataByte(GOpenedChannel, message.data(), static_cast<int32_t>(size)) ? "1" : "0"));
        } else if (command == "stats") {
            // The labels live as long as the process: items may come after the next command.
            static std::vector<std::unique_ptr<std::string>> labels;
            for (std::string label; words >> label;) {
                labels.push_back(std::make_unique<std::string>(label));
                GStats.pc = labels.back()->data();
                RtcApi().rtc_get_stats(GPeer, &GStats);
            }
        } else if (command == "screen") {
            screen(words);
        } else if (command == "limits") {
            int32_t startRate = 0, minRate = 0, maxRate = 0;
            words >> startRate >> minRate >> maxRate;
            RtcApi().rtc_setBitrate(GPeer, startRate, minRate, maxRate);
        } else if (command == "probe") {
            int x = 0, y = 0;
            words >> x >> y;
            GRemoteProbe.x = x;
            GRemoteProbe.y = y;
        } else if (command == "debug") {
            int32_t level = 2;
            words >> level;
            RtcApi().rtc_set_debug_level(level);
        } else if (command == "cpu") {
            report("cpu " + std::to_string(cpuSeconds()));
        } else if (command == "close") {
            RtcApi().rtc_close(GPeer, 1);
            GClosed = true;
            report("closed");
        } else if (command == "quit") {
            break;
        }
    }
    if (!GClosed && GPeer != 0)
        RtcApi().rtc_close(GPeer, 1);
    if (GSource != 0)
        RtcApi().rtc_destroy_video_source(GSource);
    RtcApi().rtc_destroy_iceservers(GServers);
    RtcApi().rtc_destroy_factory(GFactory);
    return 0;
}
