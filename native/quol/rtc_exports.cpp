// The exported C interface of the library: each rtc_* entry point checks its arguments, turns
// the caller's callback records into engine observers and calls the engine. Audio is not
// carried: its entry points resolve and answer "none".

#include "native/quol/rtc.h"

#include "native/quol/quol_log.h"
#include "native/quol/rtc_engine.h"
#include "native/quol/utf16_text.h"
#include "native/quol/video_engine.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

using quol::Handle;
using quol::RtcEngine;
using quol::VideoEngine;

namespace {

// Nothing is thrown across this interface: whatever an entry point raises (memory running out,
// in practice) is logged and answered with the entry point's failure value.
template <typename Result, typename Body>
Result guarded(const char* name, Result failure, Body body) noexcept {
    try {
        return body();
    } catch (const std::exception& error) {
        quol::logError(std::string("[") + name + "] EX " + error.what());
    } catch (...) {
        quol::logError(std::string("[") + name + "] EX unknown exception");
    }
    return failure;
}

template <typename Body>
void guarded(const char* name, Body body) noexcept {
    guarded(name, 0, [&] {
        body();
        return 0;
    });
}

std::string text(const char* value) { return value ? std::string(value) : std::string(); }

// Copies `value` into a caller's buffer: at most size - 1 bytes, always zero-terminated.
bool copyOut(const std::string& value, char* buffer, int32_t size) {
    if (!buffer || size <= 0)
        return false;
    const std::size_t length = std::min(value.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, value.data(), length);
    buffer[length] = '\0';
    return true;
}

int32_t lengthOf(const std::string& value) { return static_cast<int32_t>(std::min<std::size_t>(value.size(), INT32_MAX)); }

quol::SdpObserver sdpObserver(SDPCallback* callback) {
    quol::SdpObserver observer;
    if (!callback)
        return observer;
    observer.created = [callback](Handle description, bool failed) {
        if (callback->create_sdp)
            callback->create_sdp(callback->arg, failed ? 0 : description, failed ? 1 : 0);
    };
    observer.set = [callback](bool succeeded) {
        if (callback->set_sdp)
            callback->set_sdp(callback->arg, succeeded ? 0 : 1);
    };
    return observer;
}

quol::MessageObserver messageObserver(DCCallback* callback) {
    if (!callback)
        return nullptr;
    return [callback](const std::uint8_t* data, std::size_t size) {
        if (callback->receive_message)
            callback->receive_message(callback->arg, data, static_cast<int32_t>(size));
    };
}

quol::VideoRenderer videoRenderer(VideoRendererCallback* callback) {
    quol::VideoRenderer renderer;
    renderer.setSize = [callback](int width, int height) {
        if (callback->set_size)
            callback->set_size(callback->arg, width, height);
    };
    renderer.frame = [callback](const std::uint8_t* frame, int width, int height) {
        if (callback->render_frame)
            callback->render_frame(callback->arg, frame, width, height);
    };
    return renderer;
}

quol::CaptureCallbacks captureCallbacks(VirtualCaptureCallback* callback) {
    quol::CaptureCallbacks callbacks;
    if (!callback)
        return callbacks;
    if (callback->start)
        callbacks.start = [callback](int width, int height, int fps) { return callback->start(callback->arg, width, height, fps); };
    if (callback->get_frame)
        callbacks.getFrame = [callback](std::uint8_t* frame, int width, int height) {
            return callback->get_frame(callback->arg, frame, width, height);
        };
    if (callback->stop)
        callbacks.stop = [callback] { callback->stop(callback->arg); };
    return callbacks;
}

uint8_t sendBytes(rtc_handle datachannel, const void* data, int32_t size) {
    if (size < 0 || (size > 0 && !data))
        return 0;
    return RtcEngine::send(datachannel, static_cast<const std::uint8_t*>(data), static_cast<std::size_t>(size)) ? 1 : 0;
}

}  // namespace

extern "C" {

void rtc_init(void) {
    guarded(__func__, [&] { RtcEngine::init(); });
}

void rtc_set_debug_level(int32_t level) {
    guarded(__func__, [&] { RtcEngine::setDebugLevel(level); });
}

rtc_handle rtc_create_audio_module(void) {
    return guarded(__func__, rtc_handle{0}, [&] { return RtcEngine::createAudioModule(); });
}

void rtc_set_audio_source(rtc_handle, int32_t) {}

void SetSessionNumber(uint32_t session_number) {
    guarded(__func__, [&] { VideoEngine::setSessionNumber(session_number); });
}

rtc_handle rtc_create_factory(rtc_handle) {
    return guarded(__func__, rtc_handle{0}, [&] { return RtcEngine::createFactory(); });
}

int32_t rtc_destroy_factory(rtc_handle factory) {
    return guarded(__func__, int32_t{1}, [&] { return RtcEngine::destroyFactory(factory); });
}

rtc_handle rtc_create_iceservers(void) {
    return guarded(__func__, rtc_handle{0}, [&] { return RtcEngine::createIceServers(); });
}

void rtc_add_iceserver(rtc_handle iceservers, const char* url, const char* username, const char* password) {
    guarded(__func__, [&] {
        RtcEngine::addIceServer(iceservers, quol::IceServer{text(url), text(username), text(password)});
    });
}

void rtc_destroy_iceservers(rtc_handle iceservers) {
    guarded(__func__, [&] { RtcEngine::destroyIceServers(iceservers); });
}

rtc_handle rtc_create_constraints(void) {
    return guarded(__func__, rtc_handle{0}, [&] { return RtcEngine::createConstraints(); });
}

rtc_handle rtc_get_options(rtc_handle constraints, int32_t mandatory) {
    return guarded(__func__, rtc_handle{0}, [&] {
        return RtcEngine::constraintOptions(constraints, mandatory != 0);
    });
}

void rtc_add_option(rtc_handle options, const char* key, const char* value) {
    guarded(__func__, [&] {
        if (key)
            RtcEngine::addOption(options, key, text(value));
    });
}

void rtc_destroy_constraints(rtc_handle constraints) {
    guarded(__func__, [&] { RtcEngine::destroyConstraints(constraints); });
}

int32_t rtc_capturer_count(void) {
    return guarded(__func__, int32_t{0}, [&] { return VideoEngine::capturerCount(); });
}

// The screen is captured at the size of its monitor: width and height serve only the virtual
// source, and every camera id names the screen (there is no camera on this platform).
rtc_handle rtc_create_source(int32_t, int32_t, int32_t fps, int32_t, const void*, uint8_t force_gdi) {
    return guarded(__func__, rtc_handle{0}, [&] {
        return VideoEngine::createScreenSource(fps, quol::ScreenCaptureOptions{.forceGdi = force_gdi != 0});
    });
}

rtc_handle rtc_create_source_exclude_form(int32_t, int32_t, int32_t fps, int32_t, const void*, uint64_t exclude_window,
                                          uint8_t force_gdi) {
    return guarded(__func__, rtc_handle{0}, [&] {
        return VideoEngine::createScreenSource(
            fps, quol::ScreenCaptureOptions{.forceGdi = force_gdi != 0, .excludedWindow = exclude_window});
    });
}

rtc_handle rtc_create_virtual_source(int32_t width, int32_t height, int32_t fps, VirtualCaptureCallback* callback) {
    return guarded(__func__, rtc_handle{0}, [&] {
        if (!callback)
            return rtc_handle{0};
        return VideoEngine::createVirtualSource(width, height, fps, captureCallbacks(callback));
    });
}

void rtc_destroy_source(rtc_handle source) {
    guarded(__func__, [&] { VideoEngine::destroySource(source); });
}

void rtc_destroy_video_source(rtc_handle source) {
    guarded(__func__, [&] { VideoEngine::destroySource(source); });
}

int32_t rtc_set_fps(rtc_handle source, int32_t fps) {
    return guarded(__func__, int32_t{1}, [&] { return VideoEngine::setFps(source, fps) ? 0 : 1; });
}

int32_t rtc_set_monitor(rtc_handle source, int32_t monitor) {
    return guarded(__func__, int32_t{1}, [&] { return VideoEngine::setMonitor(source, monitor) ? 0 : 1; });
}

void rtc_set_activate_BlackScreen(rtc_handle source, const uint16_t* message, const uint16_t* title) {
    guarded(__func__, [&] {
        VideoEngine::activatePrivacy(source, quol::Utf16ToUtf8(message), quol::Utf16ToUtf8(title));
    });
}

void rtc_set_deactivate_BlackScreen(rtc_handle source) {
    guarded(__func__, [&] { VideoEngine::deactivatePrivacy(source); });
}

uint8_t rtc_get_blackScreen_status(rtc_handle source) {
    return guarded(__func__, uint8_t{0}, [&] { return VideoEngine::privacyOn(source) ? 1 : 0; });
}

rtc_handle rtc_create_stream(rtc_handle factory, const char* label) {
    return guarded(__func__, rtc_handle{0}, [&] { return VideoEngine::createStream(factory, text(label)); });
}

int32_t rtc_destroy_stream(rtc_handle stream) {
    return guarded(__func__, int32_t{1}, [&] { return VideoEngine::destroyStream(stream) ? 0 : 1; });
}

rtc_handle rtc_create_videotrack(rtc_handle factory, rtc_handle source, const char* label) {
    return guarded(__func__, rtc_handle{0}, [&] { return VideoEngine::createVideoTrack(factory, source, text(label)); });
}

void rtc_add_videotrack(rtc_handle stream, rtc_handle track) {
    guarded(__func__, [&] { VideoEngine::addTrack(stream, track); });
}

rtc_handle rtc_create_audiotrack(rtc_handle, const char*) { return 0; }

void rtc_add_audiotrack(rtc_handle, rtc_handle) {}

rtc_handle rtc_get_videotrack(rtc_handle stream, int32_t kind) {
    return guarded(__func__, rtc_handle{0}, [&] { return VideoEngine::streamTrack(stream, kind); });
}

void rtc_add_renderer(rtc_handle track, VideoRendererCallback* callback) {
    guarded(__func__, [&] {
        if (callback)
            VideoEngine::addRenderer(track, videoRenderer(callback));
    });
}

rtc_handle rtc_create_peerconnection(rtc_handle factory, rtc_handle iceservers, PeerConnectionCallback* callback) {
    return guarded(__func__, rtc_handle{0}, [&] {
        quol::PeerObserver observer;
        if (callback) {
            observer.iceStateChanged = [callback](int state) {
                if (callback->icestate_changed)
                    callback->icestate_changed(callback->arg, state);
            };
            observer.iceCandidate = [callback](Handle candidate) {
                if (callback->generate_icecandidate)
                    callback->generate_icecandidate(callback->arg, candidate);
            };
            observer.dataChannelOpened = [callback](Handle channel) {
                if (callback->open_datachannel)
                    callback->open_datachannel(callback->arg, channel);
            };
            observer.gatheringChanged = [callback](int state) {
                if (callback->icegathering_changed)
                    callback->icegathering_changed(callback->arg, state);
            };
            observer.streamAdded = [callback](Handle stream) {
                if (callback->add_stream)
                    callback->add_stream(callback->arg, stream);
            };
        }
        return RtcEngine::createPeerConnection(factory, iceservers, std::move(observer));
    });
}

void rtc_add_stream(rtc_handle peerconnection, rtc_handle stream) {
    guarded(__func__, [&] {
        if (stream != 0)
            VideoEngine::addStream(peerconnection, stream);
    });
}

rtc_handle rtc_get_sender_for_track(rtc_handle peerconnection, rtc_handle track) {
    return guarded(__func__, rtc_handle{0}, [&] { return VideoEngine::senderForTrack(peerconnection, track); });
}

void rtc_set_video_bitrate(rtc_handle sender, int32_t min_bitrate, int32_t max_bitrate, int32_t max_framerate) {
    guarded(__func__, [&] { VideoEngine::setSenderLimits(sender, min_bitrate, max_bitrate, max_framerate); });
}

void rtc_setBitrate(rtc_handle peerconnection, int32_t start_bitrate, int32_t min_bitrate, int32_t max_bitrate) {
    guarded(__func__, [&] {
        VideoEngine::setConnectionLimits(peerconnection, quol::BitrateLimits{start_bitrate, min_bitrate, max_bitrate});
    });
}

void rtc_create_offer(rtc_handle peerconnection, SDPCallback* callback, int32_t start_bitrate, int32_t min_bitrate,
                      int32_t max_bitrate) {
    guarded(__func__, [&] {
        VideoEngine::setConnectionLimits(peerconnection, quol::BitrateLimits{start_bitrate, min_bitrate, max_bitrate});
        RtcEngine::createOffer(peerconnection, sdpObserver(callback));
    });
}

void rtc_create_answer(rtc_handle peerconnection, SDPCallback* callback, int32_t start_bitrate, int32_t min_bitrate,
                       int32_t max_bitrate) {
    guarded(__func__, [&] {
        VideoEngine::setConnectionLimits(peerconnection, quol::BitrateLimits{start_bitrate, min_bitrate, max_bitrate});
        RtcEngine::createAnswer(peerconnection, sdpObserver(callback));
    });
}

rtc_handle rtc_create_sdp(const char* type, const char* sdp) {
    return guarded(__func__, rtc_handle{0}, [&] {
        if (!type || !sdp)
            return rtc_handle{0};
        return RtcEngine::createDescription(type, sdp);
    });
}

void rtc_set_sdp(rtc_handle peerconnection, rtc_handle description, int32_t local, SDPCallback* callback) {
    guarded(__func__, [&] {
        RtcEngine::setDescription(peerconnection, description, local != 0, sdpObserver(callback));
    });
}

int32_t rtc_get_sdpTypeSize(rtc_handle description) {
    return guarded(__func__, int32_t{0}, [&] {
        std::string type;
        return RtcEngine::descriptionParts(description, &type, nullptr) ? lengthOf(type) : 0;
    });
}

int32_t rtc_get_sdpSize(rtc_handle description) {
    return guarded(__func__, int32_t{0}, [&] {
        std::string sdp;
        return RtcEngine::descriptionParts(description, nullptr, &sdp) ? lengthOf(sdp) : 0;
    });
}

uint8_t rtc_get_sdp_var(rtc_handle description, char* type, int32_t type_size, char* sdp, int32_t sdp_size) {
    return guarded(__func__, uint8_t{0}, [&] {
        std::string typeText, sdpText;
        if (!RtcEngine::descriptionParts(description, &typeText, &sdpText))
            return 0;
        return copyOut(typeText, type, type_size) && copyOut(sdpText, sdp, sdp_size) ? 1 : 0;
    });
}

int32_t rtc_get_CandidateMidSize(rtc_handle candidate) {
    return guarded(__func__, int32_t{0}, [&] {
        std::string mid;
        return RtcEngine::candidateParts(candidate, &mid, nullptr, nullptr) ? lengthOf(mid) : 0;
    });
}

int32_t rtc_get_CandidateSize(rtc_handle candidate) {
    return guarded(__func__, int32_t{0}, [&] {
        std::string value;
        return RtcEngine::candidateParts(candidate, nullptr, nullptr, &value) ? lengthOf(value) : 0;
    });
}

uint8_t rtc_get_candidate_var(rtc_handle candidate, int32_t* mline_index, char* mid, int32_t mid_size, char* text,
                              int32_t text_size) {
    return guarded(__func__, uint8_t{0}, [&] {
        std::string midText, value;
        int index = 0;
        if (!mline_index || !RtcEngine::candidateParts(candidate, &midText, &index, &value))
            return 0;
        *mline_index = index;
        return copyOut(midText, mid, mid_size) && copyOut(value, text, text_size) ? 1 : 0;
    });
}

rtc_handle rtc_create_candidate(const char* mid, int32_t mline_index, const char* candidate) {
    return guarded(__func__, rtc_handle{0}, [&] {
        if (!candidate || mline_index < 0)
            return rtc_handle{0};
        return RtcEngine::createCandidate(text(mid), mline_index, candidate);
    });
}

void rtc_add_candidate(rtc_handle peerconnection, rtc_handle candidate) {
    guarded(__func__, [&] {
        RtcEngine::addCandidate(peerconnection, candidate);
    });
}

void rtc_get_stats(rtc_handle peerconnection, StatsCallback* callback) {
    guarded(__func__, [&] {
        if (!callback)
            return;
        // The record as it is now: the program reuses it for later requests, changing pc
        // between them, while this one's items are still on their way.
        const StatsCallback record = *callback;
        quol::StatsObserver observer;
        observer.item = [record](const quol::StatsItem& item) {
            if (record.get_stats)
                record.get_stats(record.arg, record.pc, item.id.c_str(), item.timestamp, item.type.c_str(),
                                 item.key.c_str(), item.value.c_str());
        };
        observer.complete = [record] {
            if (record.complete)
                record.complete(record.arg, record.pc);
        };
        RtcEngine::getStats(peerconnection, std::move(observer));
    });
}

void rtc_close(rtc_handle peerconnection, uint8_t) {
    guarded(__func__, [&] { RtcEngine::close(peerconnection); });
}

rtc_handle rtc_create_datachannel(rtc_handle peerconnection, const char* label, DCCallback* callback, int32_t ordered,
                                  int32_t priority) {
    return guarded(__func__, rtc_handle{0}, [&] {
        return RtcEngine::createDataChannel(peerconnection, text(label), messageObserver(callback), ordered != 0,
                                            priority);
    });
}

void rtc_datachannel_observe(rtc_handle datachannel, DCCallback* callback) {
    guarded(__func__, [&] {
        RtcEngine::observeDataChannel(datachannel, messageObserver(callback));
    });
}

void rtc_close_datachannel(rtc_handle datachannel) {
    guarded(__func__, [&] { RtcEngine::closeDataChannel(datachannel); });
}

uint8_t rtc_send_data(rtc_handle datachannel, const void* data, int32_t size) {
    return sendBytes(datachannel, data, size);
}

uint8_t rtc_send_dataByte(rtc_handle datachannel, const void* data, int32_t size) {
    return sendBytes(datachannel, data, size);
}

uint64_t rtc_get_buffered_amount(rtc_handle datachannel) {
    return guarded(__func__, uint64_t{0}, [&] {
        const std::int64_t amount = RtcEngine::bufferedAmount(datachannel);
        return amount < 0 ? 0 : static_cast<uint64_t>(amount);
    });
}

uint64_t rtc_wait_buffered_amount(rtc_handle datachannel, uint64_t below, int32_t timeout_ms) {
    return guarded(__func__, uint64_t{0}, [&] {
        const auto limit = static_cast<std::int64_t>(std::min<uint64_t>(below, std::numeric_limits<std::int64_t>::max()));
        const std::int64_t amount =
            RtcEngine::waitBufferedBelow(datachannel, limit, std::chrono::milliseconds(std::max(timeout_ms, 0)));
        return amount < 0 ? 0 : static_cast<uint64_t>(amount);
    });
}

uint8_t rtc_get_dc_statistics(rtc_handle datachannel, uint64_t* max_send_queue, uint32_t* messages_sent,
                              uint32_t* messages_received, uint64_t* bytes_sent, uint64_t* bytes_received) {
    return guarded(__func__, uint8_t{0}, [&] {
        quol::ChannelStatistics statistics;
        if (!max_send_queue || !messages_sent || !messages_received || !bytes_sent || !bytes_received ||
            !RtcEngine::channelStatistics(datachannel, statistics))
            return 0;
        *max_send_queue = statistics.maxSendQueue;
        *messages_sent = statistics.messagesSent;
        *messages_received = statistics.messagesReceived;
        *bytes_sent = statistics.bytesSent;
        *bytes_received = statistics.bytesReceived;
        return 1;
    });
}

void rtc_stop_streaming(rtc_handle) {}

int32_t rtc_enum_video_source(char* names, int32_t names_size) {
    copyOut("", names, names_size);
    return 0;
}

rtc_handle rtc_add_track_to_peerconnection(rtc_handle, rtc_handle) { return 0; }

void rtc_remove_videotrack(rtc_handle stream, rtc_handle track) {
    guarded(__func__, [&] { VideoEngine::removeTrack(stream, track); });
}

void rtc_remove_audiotrack(rtc_handle, rtc_handle) {}

void rtc_track_setstate(rtc_handle, uint8_t) {}

uint8_t rtc_get_candidate(rtc_handle candidate, char* text, int32_t text_size) {
    return guarded(__func__, uint8_t{0}, [&] {
        std::string value;
        return RtcEngine::candidateParts(candidate, nullptr, nullptr, &value) && copyOut(value, text, text_size) ? 1 : 0;
    });
}

uint8_t rtc_get_sdp(rtc_handle description, char* sdp, int32_t sdp_size) {
    return guarded(__func__, uint8_t{0}, [&] {
        std::string value;
        return RtcEngine::descriptionParts(description, nullptr, &value) && copyOut(value, sdp, sdp_size) ? 1 : 0;
    });
}

uint8_t rtc_get_pc_sdp(rtc_handle peerconnection, int32_t local, char* sdp, int32_t sdp_size) {
    return guarded(__func__, uint8_t{0}, [&] {
        std::string value;
        return RtcEngine::peerDescription(peerconnection, local != 0, value) && copyOut(value, sdp, sdp_size) ? 1 : 0;
    });
}

void rtc_destroy_audio_module(rtc_handle audio_module) {
    guarded(__func__, [&] { RtcEngine::destroyAudioModule(audio_module); });
}

int32_t rtc_audio_source_count(rtc_handle) { return 0; }

rtc_handle rtc_create_file_audio_module(const char*) { return 0; }

uint8_t rtc_audio_source_name(rtc_handle, int32_t, char*, int32_t) { return 0; }

uint8_t rtc_capturer_name(int32_t, char*, int32_t) { return 0; }

int32_t rtc_capturer_profile_count(int32_t) { return 0; }

uint8_t rtc_capturer_profile(int32_t, int32_t, int32_t*, int32_t*, int32_t*) { return 0; }

}  // extern "C"
