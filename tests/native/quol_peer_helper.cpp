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
// Events:    loaded   sdp <type> <base64>   cand <mline> <base64 mid> <base64 text>   ice <state>
//            open <handle>   msg <first byte> <size> <fnv-1a hash>   sent <0|1>   closed
//            open-on-message <on|off>   opened-from-callback <0|1>
//            stat <label> <type> <key> <value>   stats-done <label>
//            late <callback>   (a callback after rtc_close returned: the test fails on it)

#include "transport/rtc_library_binding.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include <atomic>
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
    GEvents = {nullptr, nullptr, nullptr, onOpenChannel, onIceState, onCandidate, nullptr};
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
    RtcApi().rtc_destroy_iceservers(GServers);
    RtcApi().rtc_destroy_factory(GFactory);
    return 0;
}
