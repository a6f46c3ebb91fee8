// The entry points of the fake real-time library (see tests/support/fake_rtc_library.h): every
// call is journaled and answered from the shared state; nothing runs on threads of its own.
#include "tests/support/fake_rtc_library.h"

#include <cstring>
#include <sstream>

namespace {

FakeRtcState State;

// Journals "name a=1 b=2" under the state's lock.
template <class... Args>
void Note(const char* Name, const Args&... Pairs) {
    std::ostringstream line;
    line << Name;
    ((line << ' ' << Pairs), ...);
    State.Journal.push_back(line.str());
}

std::string Arg(const char* Key, rtc_handle Value) { return std::string(Key) + "=" + std::to_string(Value); }
std::string Arg(const char* Key, int32_t Value) { return std::string(Key) + "=" + std::to_string(Value); }
std::string Arg(const char* Key, const char* Value) { return std::string(Key) + "=" + (Value ? Value : "(null)"); }

uint8_t CopyText(const std::string& Text, char* Buffer, int32_t Size) {
    if (Buffer == nullptr || Size <= 0)
        return 0;
    const size_t length = std::min<size_t>(Text.size(), size_t(Size - 1));
    std::memcpy(Buffer, Text.data(), length);
    Buffer[length] = '\0';
    return 1;
}

rtc_handle Made(const char* Name) {
    const rtc_handle handle = State.NewHandle();
    Note(Name, Arg("result", handle));
    return handle;
}

uint8_t Send(const char* Name, rtc_handle Channel, const void* Data, int32_t Size, bool AsBytes) {
    std::lock_guard lock(State.Lock);
    Note(Name, Arg("dc", Channel), Arg("size", Size));
    const auto found = State.Channels.find(Channel);
    if (State.RefuseSends > 0) {
        --State.RefuseSends;
        return 0;
    }
    if (!State.AcceptSends || found == State.Channels.end() || found->second.Closed || Size < 0)
        return 0;
    State.Sent.push_back({Channel, std::string(static_cast<const char*>(Data), size_t(Size)), AsBytes});
    State.RelaySent(found->second, State.Sent.back().Data);
    return 1;
}

}  // namespace

extern "C" RTC_API FakeRtcState* zr_fake_rtc_state() { return &State; }

extern "C" {

void rtc_init(void) { std::lock_guard lock(State.Lock); Note("rtc_init"); }
void rtc_set_debug_level(int32_t level) { std::lock_guard lock(State.Lock); Note("rtc_set_debug_level", Arg("level", level)); }
rtc_handle rtc_create_audio_module(void) { std::lock_guard lock(State.Lock); return Made("rtc_create_audio_module"); }
void rtc_set_audio_source(rtc_handle audio_module, int32_t device_index) {
    std::lock_guard lock(State.Lock);
    Note("rtc_set_audio_source", Arg("module", audio_module), Arg("index", device_index));
}
void SetSessionNumber(uint32_t session_number) {
    std::lock_guard lock(State.Lock);
    Note("SetSessionNumber", Arg("session", int32_t(session_number)));
}
rtc_handle rtc_create_factory(rtc_handle audio_module) {
    std::lock_guard lock(State.Lock);
    const rtc_handle factory = State.NewHandle();
    State.Factories.insert(factory);
    Note("rtc_create_factory", Arg("module", audio_module), Arg("result", factory));
    return factory;
}
int32_t rtc_destroy_factory(rtc_handle factory) {
    std::lock_guard lock(State.Lock);
    Note("rtc_destroy_factory", Arg("factory", factory));
    if (State.DestroyFactoryResult == 0)
        State.Factories.erase(factory);
    return State.DestroyFactoryResult;
}
rtc_handle rtc_create_iceservers(void) { std::lock_guard lock(State.Lock); return Made("rtc_create_iceservers"); }
void rtc_add_iceserver(rtc_handle iceservers, const char* url, const char* username, const char* password) {
    std::lock_guard lock(State.Lock);
    Note("rtc_add_iceserver", Arg("list", iceservers), Arg("url", url), Arg("user", username), Arg("password", password));
}
void rtc_destroy_iceservers(rtc_handle iceservers) {
    std::lock_guard lock(State.Lock);
    Note("rtc_destroy_iceservers", Arg("list", iceservers));
}
rtc_handle rtc_create_constraints(void) { std::lock_guard lock(State.Lock); return Made("rtc_create_constraints"); }
rtc_handle rtc_get_options(rtc_handle constraints, int32_t mandatory) {
    std::lock_guard lock(State.Lock);
    // The option set of a constraint set: its handle with the part in the lowest bit.
    const rtc_handle options = constraints * 2 + (mandatory ? 1 : 0);
    Note("rtc_get_options", Arg("constraints", constraints), Arg("mandatory", mandatory), Arg("result", options));
    return options;
}
void rtc_add_option(rtc_handle options, const char* key, const char* value) {
    std::lock_guard lock(State.Lock);
    Note("rtc_add_option", Arg("options", options), Arg("key", key), Arg("value", value));
}
void rtc_destroy_constraints(rtc_handle constraints) {
    std::lock_guard lock(State.Lock);
    Note("rtc_destroy_constraints", Arg("constraints", constraints));
}
int32_t rtc_capturer_count(void) {
    std::lock_guard lock(State.Lock);
    Note("rtc_capturer_count");
    return State.CapturerCount;
}
rtc_handle rtc_create_source(int32_t width, int32_t height, int32_t fps, int32_t camera_id, const void* reserved,
                             uint8_t force_gdi) {
    std::lock_guard lock(State.Lock);
    const rtc_handle source = State.NewHandle();
    Note("rtc_create_source", Arg("width", width), Arg("height", height), Arg("fps", fps), Arg("camera", camera_id),
         Arg("reserved", rtc_handle(reinterpret_cast<uintptr_t>(reserved))), Arg("gdi", int32_t(force_gdi)),
         Arg("result", source));
    return source;
}
rtc_handle rtc_create_source_exclude_form(int32_t width, int32_t height, int32_t fps, int32_t camera_id,
                                          const void* reserved, uint64_t exclude_window, uint8_t force_gdi) {
    std::lock_guard lock(State.Lock);
    const rtc_handle source = State.NewHandle();
    Note("rtc_create_source_exclude_form", Arg("width", width), Arg("height", height), Arg("fps", fps),
         Arg("camera", camera_id), Arg("reserved", rtc_handle(reinterpret_cast<uintptr_t>(reserved))),
         Arg("window", rtc_handle(exclude_window)), Arg("gdi", int32_t(force_gdi)), Arg("result", source));
    return source;
}
rtc_handle rtc_create_virtual_source(int32_t width, int32_t height, int32_t fps, VirtualCaptureCallback* callback) {
    std::lock_guard lock(State.Lock);
    const rtc_handle source = State.NewHandle();
    Note("rtc_create_virtual_source", Arg("width", width), Arg("height", height), Arg("fps", fps),
         Arg("callback", rtc_handle(callback != nullptr)), Arg("result", source));
    return source;
}
void rtc_destroy_source(rtc_handle source) { std::lock_guard lock(State.Lock); Note("rtc_destroy_source", Arg("source", source)); }
void rtc_destroy_video_source(rtc_handle source) {
    std::lock_guard lock(State.Lock);
    Note("rtc_destroy_video_source", Arg("source", source));
}
int32_t rtc_set_fps(rtc_handle source, int32_t fps) {
    std::lock_guard lock(State.Lock);
    Note("rtc_set_fps", Arg("source", source), Arg("fps", fps));
    return source != 0 ? 0 : 1;
}
int32_t rtc_set_monitor(rtc_handle source, int32_t monitor) {
    std::lock_guard lock(State.Lock);
    Note("rtc_set_monitor", Arg("source", source), Arg("monitor", monitor));
    return source != 0 && monitor >= 0 ? 0 : 1;
}
void rtc_set_activate_BlackScreen(rtc_handle source, const uint16_t* message, const uint16_t* title) {
    std::lock_guard lock(State.Lock);
    Note("rtc_set_activate_BlackScreen", Arg("source", source), Arg("texts", rtc_handle(message && title)));
    State.BlackScreen = true;
}
void rtc_set_deactivate_BlackScreen(rtc_handle source) {
    std::lock_guard lock(State.Lock);
    Note("rtc_set_deactivate_BlackScreen", Arg("source", source));
    State.BlackScreen = false;
}
uint8_t rtc_get_blackScreen_status(rtc_handle source) {
    std::lock_guard lock(State.Lock);
    Note("rtc_get_blackScreen_status", Arg("source", source));
    return State.BlackScreen ? 1 : 0;
}
rtc_handle rtc_create_stream(rtc_handle factory, const char* label) {
    std::lock_guard lock(State.Lock);
    const rtc_handle stream = State.NewHandle();
    Note("rtc_create_stream", Arg("factory", factory), Arg("label", label), Arg("result", stream));
    return stream;
}
int32_t rtc_destroy_stream(rtc_handle stream) {
    std::lock_guard lock(State.Lock);
    Note("rtc_destroy_stream", Arg("stream", stream));
    return 0;
}
rtc_handle rtc_create_videotrack(rtc_handle factory, rtc_handle source, const char* label) {
    std::lock_guard lock(State.Lock);
    const rtc_handle track = State.NewHandle();
    Note("rtc_create_videotrack", Arg("factory", factory), Arg("source", source), Arg("label", label),
         Arg("result", track));
    return track;
}
void rtc_add_videotrack(rtc_handle stream, rtc_handle track) {
    std::lock_guard lock(State.Lock);
    Note("rtc_add_videotrack", Arg("stream", stream), Arg("track", track));
}
rtc_handle rtc_create_audiotrack(rtc_handle factory, const char* label) {
    std::lock_guard lock(State.Lock);
    const rtc_handle track = State.NewHandle();
    Note("rtc_create_audiotrack", Arg("factory", factory), Arg("label", label), Arg("result", track));
    return track;
}
void rtc_add_audiotrack(rtc_handle stream, rtc_handle track) {
    std::lock_guard lock(State.Lock);
    Note("rtc_add_audiotrack", Arg("stream", stream), Arg("track", track));
}
rtc_handle rtc_get_videotrack(rtc_handle stream, int32_t kind) {
    std::lock_guard lock(State.Lock);
    const auto found = State.RemoteStreams.find(stream);
    const rtc_handle track = found == State.RemoteStreams.end() ? 0 : kind == 0 ? found->second.first : found->second.second;
    Note("rtc_get_videotrack", Arg("stream", stream), Arg("kind", kind), Arg("result", track));
    return track;
}
void rtc_add_renderer(rtc_handle track, VideoRendererCallback* callback) {
    std::lock_guard lock(State.Lock);
    Note("rtc_add_renderer", Arg("track", track));
    if (track != 0 && callback != nullptr)
        State.Renderers[track].push_back(callback);
}
rtc_handle rtc_create_peerconnection(rtc_handle factory, rtc_handle iceservers, PeerConnectionCallback* callback) {
    std::lock_guard lock(State.Lock);
    rtc_handle pc = 0;
    if (State.Factories.contains(factory) && callback != nullptr) {
        pc = State.NewHandle();
        State.PeerConnections[pc].Callback = callback;
    }
    Note("rtc_create_peerconnection", Arg("factory", factory), Arg("ice", iceservers), Arg("result", pc));
    return pc;
}
void rtc_add_stream(rtc_handle peerconnection, rtc_handle stream) {
    std::lock_guard lock(State.Lock);
    Note("rtc_add_stream", Arg("pc", peerconnection), Arg("stream", stream));
}
rtc_handle rtc_get_sender_for_track(rtc_handle peerconnection, rtc_handle track) {
    std::lock_guard lock(State.Lock);
    const rtc_handle sender = peerconnection != 0 && track != 0 ? State.NewHandle() : 0;
    Note("rtc_get_sender_for_track", Arg("pc", peerconnection), Arg("track", track), Arg("result", sender));
    return sender;
}
void rtc_set_video_bitrate(rtc_handle sender, int32_t min_bitrate, int32_t max_bitrate, int32_t max_framerate) {
    std::lock_guard lock(State.Lock);
    Note("rtc_set_video_bitrate", Arg("sender", sender), Arg("min", min_bitrate), Arg("max", max_bitrate),
         Arg("fps", max_framerate));
}
void rtc_setBitrate(rtc_handle peerconnection, int32_t start_bitrate, int32_t min_bitrate, int32_t max_bitrate) {
    std::lock_guard lock(State.Lock);
    Note("rtc_setBitrate", Arg("pc", peerconnection), Arg("start", start_bitrate), Arg("min", min_bitrate),
         Arg("max", max_bitrate));
}
static void CreateDescription(const char* Name, rtc_handle pc, SDPCallback* callback, int32_t start, int32_t min,
                              int32_t max) {
    std::lock_guard lock(State.Lock);
    Note(Name, Arg("pc", pc), Arg("start", start), Arg("min", min), Arg("max", max));
    if (const auto found = State.PeerConnections.find(pc); found != State.PeerConnections.end())
        found->second.Sdp = callback;
}
void rtc_create_offer(rtc_handle pc, SDPCallback* callback, int32_t start, int32_t min, int32_t max) {
    CreateDescription("rtc_create_offer", pc, callback, start, min, max);
}
void rtc_create_answer(rtc_handle pc, SDPCallback* callback, int32_t start, int32_t min, int32_t max) {
    CreateDescription("rtc_create_answer", pc, callback, start, min, max);
}
rtc_handle rtc_create_sdp(const char* type, const char* sdp) {
    std::lock_guard lock(State.Lock);
    const rtc_handle description = type != nullptr && sdp != nullptr ? State.NewHandle() : 0;
    if (description != 0)
        State.Descriptions[description] = {type, sdp};
    Note("rtc_create_sdp", Arg("type", type), Arg("result", description));
    return description;
}
void rtc_set_sdp(rtc_handle pc, rtc_handle description, int32_t local, SDPCallback* callback) {
    std::lock_guard lock(State.Lock);
    Note("rtc_set_sdp", Arg("pc", pc), Arg("description", description), Arg("local", local));
    const auto found = State.PeerConnections.find(pc);
    const auto text = State.Descriptions.find(description);
    if (found == State.PeerConnections.end() || text == State.Descriptions.end())
        return;
    found->second.Sdp = callback;
    if (local) {
        found->second.LocalSdp = text->second.second;
    } else {
        found->second.RemoteType = text->second.first;
        found->second.RemoteSdp = text->second.second;
    }
}
int32_t rtc_get_sdpTypeSize(rtc_handle description) {
    std::lock_guard lock(State.Lock);
    const auto found = State.Descriptions.find(description);
    return found == State.Descriptions.end() ? 0 : int32_t(found->second.first.size());
}
int32_t rtc_get_sdpSize(rtc_handle description) {
    std::lock_guard lock(State.Lock);
    const auto found = State.Descriptions.find(description);
    return found == State.Descriptions.end() ? 0 : int32_t(found->second.second.size());
}
uint8_t rtc_get_sdp_var(rtc_handle description, char* type, int32_t type_size, char* sdp, int32_t sdp_size) {
    std::lock_guard lock(State.Lock);
    const auto found = State.Descriptions.find(description);
    if (found == State.Descriptions.end())
        return 0;
    return CopyText(found->second.first, type, type_size) && CopyText(found->second.second, sdp, sdp_size);
}
int32_t rtc_get_CandidateMidSize(rtc_handle candidate) {
    std::lock_guard lock(State.Lock);
    const auto found = State.Candidates.find(candidate);
    return found == State.Candidates.end() ? 0 : int32_t(std::get<0>(found->second).size());
}
int32_t rtc_get_CandidateSize(rtc_handle candidate) {
    std::lock_guard lock(State.Lock);
    const auto found = State.Candidates.find(candidate);
    return found == State.Candidates.end() ? 0 : int32_t(std::get<2>(found->second).size());
}
uint8_t rtc_get_candidate_var(rtc_handle candidate, int32_t* mline_index, char* mid, int32_t mid_size, char* text,
                              int32_t text_size) {
    std::lock_guard lock(State.Lock);
    const auto found = State.Candidates.find(candidate);
    if (found == State.Candidates.end() || mline_index == nullptr)
        return 0;
    *mline_index = std::get<1>(found->second);
    return CopyText(std::get<0>(found->second), mid, mid_size) && CopyText(std::get<2>(found->second), text, text_size);
}
rtc_handle rtc_create_candidate(const char* mid, int32_t mline_index, const char* candidate) {
    std::lock_guard lock(State.Lock);
    const rtc_handle handle = mid != nullptr && candidate != nullptr ? State.NewHandle() : 0;
    if (handle != 0)
        State.Candidates[handle] = {mid, mline_index, candidate};
    Note("rtc_create_candidate", Arg("mid", mid), Arg("index", mline_index), Arg("result", handle));
    return handle;
}
void rtc_add_candidate(rtc_handle pc, rtc_handle candidate) {
    std::lock_guard lock(State.Lock);
    Note("rtc_add_candidate", Arg("pc", pc), Arg("candidate", candidate));
    const auto found = State.PeerConnections.find(pc);
    const auto text = State.Candidates.find(candidate);
    if (found != State.PeerConnections.end() && text != State.Candidates.end())
        found->second.RemoteCandidates.push_back(std::get<0>(text->second) + "|" +
                                                 std::to_string(std::get<1>(text->second)) + "|" +
                                                 std::get<2>(text->second));
}
void rtc_get_stats(rtc_handle pc, StatsCallback* callback) {
    std::lock_guard lock(State.Lock);
    Note("rtc_get_stats", Arg("pc", pc));
    if (const auto found = State.PeerConnections.find(pc); found != State.PeerConnections.end())
        found->second.Stats = callback;
}
void rtc_close(rtc_handle pc, uint8_t last_connection) {
    std::unique_lock lock(State.Lock);
    Note("rtc_close", Arg("pc", pc), Arg("last", int32_t(last_connection)));
    if (const auto found = State.PeerConnections.find(pc); found != State.PeerConnections.end())
        found->second.Closed = true;
    for (auto& [handle, channel] : State.Channels)
        if (channel.Pc == pc)
            channel.Closed = true;
    State.CloseRelayLink(pc, lock);
}
rtc_handle rtc_create_datachannel(rtc_handle pc, const char* label, DCCallback* callback, int32_t ordered,
                                  int32_t priority) {
    std::lock_guard lock(State.Lock);
    rtc_handle channel = 0;
    if (State.PeerConnections.contains(pc) && label != nullptr) {
        channel = State.NewHandle();
        State.Channels[channel] = {pc, label, callback, priority, false, false};
    }
    Note("rtc_create_datachannel", Arg("pc", pc), Arg("label", label), Arg("ordered", ordered),
         Arg("priority", priority), Arg("result", channel));
    return channel;
}
void rtc_datachannel_observe(rtc_handle datachannel, DCCallback* callback) {
    std::lock_guard lock(State.Lock);
    Note("rtc_datachannel_observe", Arg("dc", datachannel));
    if (const auto found = State.Channels.find(datachannel); found != State.Channels.end())
        found->second.Callback = callback;
}
void rtc_close_datachannel(rtc_handle datachannel) {
    std::lock_guard lock(State.Lock);
    Note("rtc_close_datachannel", Arg("dc", datachannel));
    if (const auto found = State.Channels.find(datachannel); found != State.Channels.end())
        found->second.Closed = true;
}
uint8_t rtc_send_data(rtc_handle datachannel, const void* data, int32_t size) {
    return Send("rtc_send_data", datachannel, data, size, false);
}
uint8_t rtc_send_dataByte(rtc_handle datachannel, const void* data, int32_t size) {
    return Send("rtc_send_dataByte", datachannel, data, size, true);
}
uint64_t rtc_get_buffered_amount(rtc_handle datachannel) {
    std::lock_guard lock(State.Lock);
    Note("rtc_get_buffered_amount", Arg("dc", datachannel));
    return State.Channels.contains(datachannel) ? State.BufferedAmount : 0;
}
uint8_t rtc_get_dc_statistics(rtc_handle datachannel, uint64_t* max_send_queue, uint32_t* messages_sent,
                              uint32_t* messages_received, uint64_t* bytes_sent, uint64_t* bytes_received) {
    std::lock_guard lock(State.Lock);
    Note("rtc_get_dc_statistics", Arg("dc", datachannel));
    if (!State.Channels.contains(datachannel))
        return 0;
    uint32_t sent = 0;
    uint64_t bytes = 0;
    for (const FakeRtcSent& message : State.Sent)
        if (message.Channel == datachannel) {
            ++sent;
            bytes += message.Data.size();
        }
    *max_send_queue = 16u << 20;
    *messages_sent = sent;
    *messages_received = 0;
    *bytes_sent = bytes;
    *bytes_received = 0;
    return 1;
}

// Bound by the program but never called: journaled so that a call would show.
void rtc_stop_streaming(rtc_handle) { std::lock_guard lock(State.Lock); Note("rtc_stop_streaming"); }
int32_t rtc_enum_video_source(char*, int32_t) { std::lock_guard lock(State.Lock); Note("rtc_enum_video_source"); return 0; }
rtc_handle rtc_add_track_to_peerconnection(rtc_handle, rtc_handle) {
    std::lock_guard lock(State.Lock);
    Note("rtc_add_track_to_peerconnection");
    return 0;
}
void rtc_remove_videotrack(rtc_handle, rtc_handle) { std::lock_guard lock(State.Lock); Note("rtc_remove_videotrack"); }
void rtc_remove_audiotrack(rtc_handle, rtc_handle) { std::lock_guard lock(State.Lock); Note("rtc_remove_audiotrack"); }
void rtc_track_setstate(rtc_handle, uint8_t) { std::lock_guard lock(State.Lock); Note("rtc_track_setstate"); }
uint8_t rtc_get_candidate(rtc_handle, char*, int32_t) { std::lock_guard lock(State.Lock); Note("rtc_get_candidate"); return 0; }
uint8_t rtc_get_sdp(rtc_handle, char*, int32_t) { std::lock_guard lock(State.Lock); Note("rtc_get_sdp"); return 0; }
uint8_t rtc_get_pc_sdp(rtc_handle, int32_t, char*, int32_t) { std::lock_guard lock(State.Lock); Note("rtc_get_pc_sdp"); return 0; }
void rtc_destroy_audio_module(rtc_handle audio_module) {
    std::lock_guard lock(State.Lock);
    Note("rtc_destroy_audio_module", Arg("module", audio_module));
}
int32_t rtc_audio_source_count(rtc_handle) { std::lock_guard lock(State.Lock); Note("rtc_audio_source_count"); return 0; }
rtc_handle rtc_create_file_audio_module(const char*) {
    std::lock_guard lock(State.Lock);
    Note("rtc_create_file_audio_module");
    return 0;
}
uint8_t rtc_audio_source_name(rtc_handle, int32_t, char*, int32_t) {
    std::lock_guard lock(State.Lock);
    Note("rtc_audio_source_name");
    return 0;
}
uint8_t rtc_capturer_name(int32_t, char*, int32_t) { std::lock_guard lock(State.Lock); Note("rtc_capturer_name"); return 0; }
int32_t rtc_capturer_profile_count(int32_t) {
    std::lock_guard lock(State.Lock);
    Note("rtc_capturer_profile_count");
    return 0;
}
uint8_t rtc_capturer_profile(int32_t, int32_t, int32_t*, int32_t*, int32_t*) {
    std::lock_guard lock(State.Lock);
    Note("rtc_capturer_profile");
    return 0;
}

}  // extern "C"
