/*
 * rtc.h - the C interface of the native real-time library (libZandrexQUOL.so).
 *
 * The program loads the library at run time with dlopen and binds every entry point below by its
 * exact name; a library that lacks any one of them (even one the program never calls) is refused.
 * The library includes this same header, so the two sides can never disagree on a signature.
 *
 * Conventions shared by every entry point:
 * - Every object of the library is an opaque 64-bit rtc_handle; 0 means "none" and is also what a
 *   creating function returns on failure. The program never looks inside a handle. A function given
 *   0 or a handle it does not know does nothing and returns its failure value.
 * - "Boolean" results and flags are 8-bit: 0 = false, anything else = true.
 * - Texts are zero-terminated UTF-8 (char), except the two texts of rtc_set_activate_BlackScreen,
 *   which are zero-terminated UTF-16 in native byte order (uint16_t).
 * - A caller's buffer is filled with at most size - 1 bytes and always zero-terminated.
 * - Nothing is thrown across this interface; failures are reported only through results.
 * - Callback records belong to the caller, which keeps them alive (and unmoved) while the library
 *   may use them; the library keeps their address, not a copy. Every member receives the record's
 *   arg as its first argument and is called on a thread of the library's own, never inside the
 *   caller's call. A member left 0 is not called. No callback of a peer connection arrives after
 *   rtc_close of it has returned.
 * - Description and candidate handles are owned by the library: one handed to a callback stays
 *   valid until that callback returns (also across rtc_set_sdp of it); one made by rtc_create_sdp or
 *   rtc_create_candidate is consumed by the rtc_set_sdp or rtc_add_candidate that uses it.
 */
#ifndef ZANDREX_NATIVE_QUOL_RTC_H
#define ZANDREX_NATIVE_QUOL_RTC_H

#include <stdint.h>

#if defined(__GNUC__)
#define RTC_API __attribute__((visibility("default")))
#else
#define RTC_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* An object of the library; 0 = none. */
typedef uint64_t rtc_handle;

/* ICE connection states reported through PeerConnectionCallback.icestate_changed. A peer that goes
 * silent (the library gives it something to answer twice a second) is DISCONNECTED after about
 * 2.5 s (CONNECTED again when heard within 30 s) and FAILED after 30 s. A standard peer is judged
 * so while a data channel is open to it; with none, only the ICE agent's own checks judge it.
 * A peer that closes the connection cleanly is CLOSED at once. */
enum {
    RTC_ICE_NEW = 0,
    RTC_ICE_CHECKING = 1,
    RTC_ICE_CONNECTED = 2,
    RTC_ICE_COMPLETED = 3,
    RTC_ICE_FAILED = 4,
    RTC_ICE_DISCONNECTED = 5,
    RTC_ICE_CLOSED = 6,
    RTC_ICE_MAX = 7
};

/* ------------------------------------------------------------------------------------------------
 * Callback records. Every field is 64 bits wide; the order of the fields is part of the interface.
 * ---------------------------------------------------------------------------------------------- */

/* A capture source the caller feeds itself (rtc_create_virtual_source). */
typedef struct VirtualCaptureCallback {
    void* arg;
    /* Capture begins at this size and rate; nonzero = the caller is ready. */
    int32_t (*start)(void* arg, int32_t width, int32_t height, int32_t fps);
    /* Fill frame (packed BGRA, 4 bytes per pixel, top-down rows of width * 4 bytes);
     * nonzero = a new frame was written. */
    int32_t (*get_frame)(void* arg, uint8_t* frame, int32_t width, int32_t height);
    /* Capture has ended; no get_frame follows. */
    void (*stop)(void* arg);
} VirtualCaptureCallback;

/* Receives the frames of one video track (rtc_add_renderer). */
typedef struct VideoRendererCallback {
    void* arg;
    /* The frame size changed. */
    void (*set_size)(void* arg, int32_t width, int32_t height);
    /* One frame: packed BGRA, 4 bytes per pixel, top-down rows of width * 4 bytes; the bytes are
     * valid only during the call. */
    void (*render_frame)(void* arg, const uint8_t* frame, int32_t width, int32_t height);
} VideoRendererCallback;

/* Events of one peer connection (rtc_create_peerconnection). */
typedef struct PeerConnectionCallback {
    void* arg;
    /* The remote side added a media stream. */
    void (*add_stream)(void* arg, rtc_handle stream);
    /* The remote side removed a media stream. */
    void (*remove_stream)(void* arg, rtc_handle stream);
    /* The remote side opened a data channel. */
    void (*open_datachannel)(void* arg, rtc_handle datachannel);
    /* New ICE connection state, one of RTC_ICE_*. */
    void (*icestate_changed)(void* arg, int32_t state);
    /* A local ICE candidate was gathered; read it with rtc_get_candidate_var. */
    void (*generate_icecandidate)(void* arg, rtc_handle candidate);
    /* New ICE gathering state (0 new, 1 gathering, 2 complete). */
    void (*icegathering_changed)(void* arg, int32_t state);
} PeerConnectionCallback;

/* Results of creating and setting session descriptions. */
typedef struct SDPCallback {
    void* arg;
    /* An offer or answer was created; failed = 0 on success (then description is valid),
     * nonzero on failure (then description is 0). */
    void (*create_sdp)(void* arg, rtc_handle description, int32_t failed);
    /* A description was set; result = 0 on success, nonzero on failure. */
    void (*set_sdp)(void* arg, int32_t result);
} SDPCallback;

/* Messages arriving on data channels (rtc_create_datachannel, rtc_datachannel_observe). */
typedef struct DCCallback {
    void* arg;
    /* One whole message; the bytes are valid only during the call. */
    void (*receive_message)(void* arg, const uint8_t* data, int32_t size);
} DCCallback;

/* Statistics items of one peer connection (rtc_get_stats). */
typedef struct StatsCallback {
    void* arg;
    /* The caller's own value, handed back unchanged to every get_stats call. */
    void* pc;
    /* One item; timestamp in microseconds since the Unix epoch. */
    void (*get_stats)(void* arg, void* pc, const char* id, int64_t timestamp, const char* type,
                      const char* key, const char* value);
    /* Every item of this request has been delivered. */
    void (*complete)(void* arg, void* pc);
} StatsCallback;

/* ------------------------------------------------------------------------------------------------
 * Entry points, in the order of the binding table.
 * ---------------------------------------------------------------------------------------------- */

/* Process-wide set-up; call once after loading, before anything else. */
RTC_API void rtc_init(void);
/* Verbosity of the library's own log (the program passes 2). */
RTC_API void rtc_set_debug_level(int32_t level);
/* Audio-device module for a factory; 0 on failure. */
RTC_API rtc_handle rtc_create_audio_module(void);
/* Recording device of an audio module by index (-1 = the default device); ignored when unknown. */
RTC_API void rtc_set_audio_source(rtc_handle audio_module, int32_t device_index);
/* The desktop session the capture belongs to (session id = X display number + 1). */
RTC_API void SetSessionNumber(uint32_t session_number);
/* Peer-connection factory over an audio module (0 allowed); 0 on failure. */
RTC_API rtc_handle rtc_create_factory(rtc_handle audio_module);
/* Destroys a factory; 0 when destroyed, nonzero when not (unknown handle, objects still alive). */
RTC_API int32_t rtc_destroy_factory(rtc_handle factory);
/* Empty ICE (STUN/TURN) server list; 0 on failure. */
RTC_API rtc_handle rtc_create_iceservers(void);
/* Appends a server to a list; user name and password may be empty; ignored when the list is unknown. */
RTC_API void rtc_add_iceserver(rtc_handle iceservers, const char* url, const char* username,
                               const char* password);
/* Destroys an ICE server list. */
RTC_API void rtc_destroy_iceservers(rtc_handle iceservers);
/* Empty constraint set (a mandatory and an optional part); 0 on failure. */
RTC_API rtc_handle rtc_create_constraints(void);
/* The mandatory (1) or optional (0) option set of a constraint set; 0 on failure. */
RTC_API rtc_handle rtc_get_options(rtc_handle constraints, int32_t mandatory);
/* Sets key to value ("true" or "false") in an option set; ignored when the set is unknown. */
RTC_API void rtc_add_option(rtc_handle options, const char* key, const char* value);
/* Destroys a constraint set and its option sets. */
RTC_API void rtc_destroy_constraints(rtc_handle constraints);
/* Number of capture devices (monitors and cameras); 0 when none or on failure. */
RTC_API int32_t rtc_capturer_count(void);
/* Screen video source: the first monitor of the session's display (SetSessionNumber, else
 * DISPLAY) at the monitor's own size and fps frames per second, capturing at once; every camera
 * id names the screen, width and height are not used, reserved is passed as 0; force_gdi copies
 * the screen through the X socket (XGetImage) instead of shared memory; 0 on failure. */
RTC_API rtc_handle rtc_create_source(int32_t width, int32_t height, int32_t fps, int32_t camera_id,
                                     const void* reserved, uint8_t force_gdi);
/* As rtc_create_source; the X11 top-level window exclude_window is left out of the capture
 * (frames are composed from the other windows' contents; needs Composite). */
RTC_API rtc_handle rtc_create_source_exclude_form(int32_t width, int32_t height, int32_t fps,
                                                  int32_t camera_id, const void* reserved,
                                                  uint64_t exclude_window, uint8_t force_gdi);
/* Video source whose frames come from the caller's VirtualCaptureCallback; 0 on failure. */
RTC_API rtc_handle rtc_create_virtual_source(int32_t width, int32_t height, int32_t fps,
                                             VirtualCaptureCallback* callback);
/* Destroys a video source before a new one is made. */
RTC_API void rtc_destroy_source(rtc_handle source);
/* Stops the capture of a video source and destroys it. */
RTC_API void rtc_destroy_video_source(rtc_handle source);
/* Capture rate of a video source; 0 on success, nonzero on failure. */
RTC_API int32_t rtc_set_fps(rtc_handle source, int32_t fps);
/* Monitor captured by a video source (numbered as the desktop control enumerates them); 0 on
 * success, nonzero on failure (unknown source, no such monitor). */
RTC_API int32_t rtc_set_monitor(rtc_handle source, int32_t monitor);
/* Blanks every monitor of the source's display with a black window above all others, titled
 * title and showing message centred (both UTF-16); a second call changes the texts. The stream
 * keeps showing the desktop without these windows. Returns at once; ignored when the source is
 * unknown or captures no screen. Destroying the source takes the windows down. */
RTC_API void rtc_set_activate_BlackScreen(rtc_handle source, const uint16_t* message,
                                          const uint16_t* title);
/* Removes the black screen of a video source; ignored when there is none. */
RTC_API void rtc_set_deactivate_BlackScreen(rtc_handle source);
/* Boolean: the black screen of a video source is on (cheap, may be asked per frame); 0 when the
 * source is unknown, and once a lost X server ended it. */
RTC_API uint8_t rtc_get_blackScreen_status(rtc_handle source);
/* Empty local media stream labelled label ("ARDAMS"); 0 on failure. */
RTC_API rtc_handle rtc_create_stream(rtc_handle factory, const char* label);
/* Destroys a media stream; 0 when destroyed, nonzero when not. */
RTC_API int32_t rtc_destroy_stream(rtc_handle stream);
/* Video track over a video source, labelled label ("ARDAMSv0"); 0 on failure. */
RTC_API rtc_handle rtc_create_videotrack(rtc_handle factory, rtc_handle source, const char* label);
/* Adds a video track to a stream; ignored when either is unknown. */
RTC_API void rtc_add_videotrack(rtc_handle stream, rtc_handle track);
/* Audio track from the factory's audio module, labelled label ("ARDAMSa0"); 0 on failure. */
RTC_API rtc_handle rtc_create_audiotrack(rtc_handle factory, const char* label);
/* Adds an audio track to a stream; ignored when either is unknown. */
RTC_API void rtc_add_audiotrack(rtc_handle stream, rtc_handle track);
/* First track of a stream of kind 0 = video or 1 = audio; 0 when there is none. */
RTC_API rtc_handle rtc_get_videotrack(rtc_handle stream, int32_t kind);
/* Delivers the frames of a video track to a renderer record; ignored when the track is unknown. */
RTC_API void rtc_add_renderer(rtc_handle track, VideoRendererCallback* callback);
/* Peer connection with the factory, an ICE server list (0 = none) and its event record; 0 on
 * failure. */
RTC_API rtc_handle rtc_create_peerconnection(rtc_handle factory, rtc_handle iceservers,
                                             PeerConnectionCallback* callback);
/* Sends a local stream on a peer connection (stream 0 = nothing to send); ignored when unknown. */
RTC_API void rtc_add_stream(rtc_handle peerconnection, rtc_handle stream);
/* RTP sender of a local video track on a peer connection; 0 when there is none. */
RTC_API rtc_handle rtc_get_sender_for_track(rtc_handle peerconnection, rtc_handle track);
/* Bit-rate limits (bits per second) and maximum frame rate of an RTP sender; ignored when unknown. */
RTC_API void rtc_set_video_bitrate(rtc_handle sender, int32_t min_bitrate, int32_t max_bitrate,
                                   int32_t max_framerate);
/* Start, minimum and maximum bit rate (bits per second) of a peer connection; ignored when unknown. */
RTC_API void rtc_setBitrate(rtc_handle peerconnection, int32_t start_bitrate, int32_t min_bitrate,
                            int32_t max_bitrate);
/* Creates an offer; the result (or the failure) arrives through callback->create_sdp. */
RTC_API void rtc_create_offer(rtc_handle peerconnection, SDPCallback* callback,
                              int32_t start_bitrate, int32_t min_bitrate, int32_t max_bitrate);
/* Creates an answer to the remote description; the result arrives through callback->create_sdp. */
RTC_API void rtc_create_answer(rtc_handle peerconnection, SDPCallback* callback,
                               int32_t start_bitrate, int32_t min_bitrate, int32_t max_bitrate);
/* Description of type ("offer" or "answer") with the given text; 0 when either is invalid. */
RTC_API rtc_handle rtc_create_sdp(const char* type, const char* sdp);
/* Sets a description as remote (local = 0) or local (local = 1); the outcome arrives through
 * callback->set_sdp. */
RTC_API void rtc_set_sdp(rtc_handle peerconnection, rtc_handle description, int32_t local,
                         SDPCallback* callback);
/* Length in bytes of a description's type, without the terminator; 0 on failure. */
RTC_API int32_t rtc_get_sdpTypeSize(rtc_handle description);
/* Length in bytes of a description's text, without the terminator; 0 on failure. */
RTC_API int32_t rtc_get_sdpSize(rtc_handle description);
/* Boolean: copies a description's type and text into the caller's buffers; 0 on failure. */
RTC_API uint8_t rtc_get_sdp_var(rtc_handle description, char* type, int32_t type_size, char* sdp,
                                int32_t sdp_size);
/* Length in bytes of a candidate's media id, without the terminator; 0 on failure. */
RTC_API int32_t rtc_get_CandidateMidSize(rtc_handle candidate);
/* Length in bytes of a candidate's text, without the terminator; 0 on failure. */
RTC_API int32_t rtc_get_CandidateSize(rtc_handle candidate);
/* Boolean: copies a candidate's m-line index, media id and text into the caller's storage; 0 on
 * failure. */
RTC_API uint8_t rtc_get_candidate_var(rtc_handle candidate, int32_t* mline_index, char* mid,
                                      int32_t mid_size, char* text, int32_t text_size);
/* Remote ICE candidate from its media id, m-line index and text; 0 when invalid. */
RTC_API rtc_handle rtc_create_candidate(const char* mid, int32_t mline_index, const char* candidate);
/* Adds a remote candidate to a peer connection; ignored when either is unknown. */
RTC_API void rtc_add_candidate(rtc_handle peerconnection, rtc_handle candidate);
/* Requests the statistics of a peer connection; items arrive through callback->get_stats, then
 * callback->complete. */
RTC_API void rtc_get_stats(rtc_handle peerconnection, StatsCallback* callback);
/* Closes a peer connection and its data channels, on the wire too: the other side sees the
 * channels and the connection close. last_connection (Boolean) = no other peer connection
 * remains. */
RTC_API void rtc_close(rtc_handle peerconnection, uint8_t last_connection);
/* Data channel labelled label whose messages arrive through callback; ordered (1) or not (0);
 * priority 0 (lowest) to 3 (highest); 0 on failure. */
RTC_API rtc_handle rtc_create_datachannel(rtc_handle peerconnection, const char* label,
                                          DCCallback* callback, int32_t ordered, int32_t priority);
/* Delivers the messages of a channel opened by the remote side through callback. */
RTC_API void rtc_datachannel_observe(rtc_handle datachannel, DCCallback* callback);
/* Closes a data channel; later sends on it fail. */
RTC_API void rtc_close_datachannel(rtc_handle datachannel);
/* Boolean: a message of size bytes was accepted for sending; 0 on a closed or unknown channel, a
 * full send queue or a negative size. */
RTC_API uint8_t rtc_send_data(rtc_handle datachannel, const void* data, int32_t size);
/* As rtc_send_data (the receiving side treats both alike). */
RTC_API uint8_t rtc_send_dataByte(rtc_handle datachannel, const void* data, int32_t size);
/* Bytes accepted for sending on a channel and not yet sent; 0 when unknown. */
RTC_API uint64_t rtc_get_buffered_amount(rtc_handle datachannel);
/* Boolean: fills the maximum send-queue size, messages sent and received, bytes sent and received
 * of a channel; 0 when unknown. */
RTC_API uint8_t rtc_get_dc_statistics(rtc_handle datachannel, uint64_t* max_send_queue,
                                      uint32_t* messages_sent, uint32_t* messages_received,
                                      uint64_t* bytes_sent, uint64_t* bytes_received);

/* Bound by the program but not called by it: each must still be exported. */

/* Stops the capture of a video source without destroying it. */
RTC_API void rtc_stop_streaming(rtc_handle source);
/* Writes the capture devices' names, one per line, into names; returns their number, 0 on failure. */
RTC_API int32_t rtc_enum_video_source(char* names, int32_t names_size);
/* Adds a track to a peer connection directly; its RTP sender, 0 on failure. */
RTC_API rtc_handle rtc_add_track_to_peerconnection(rtc_handle peerconnection, rtc_handle track);
/* Removes a video track from a stream; ignored when either is unknown. */
RTC_API void rtc_remove_videotrack(rtc_handle stream, rtc_handle track);
/* Removes an audio track from a stream; ignored when either is unknown. */
RTC_API void rtc_remove_audiotrack(rtc_handle stream, rtc_handle track);
/* Enables (Boolean nonzero) or disables a track; ignored when unknown. */
RTC_API void rtc_track_setstate(rtc_handle track, uint8_t enabled);
/* Boolean: copies a candidate's text into text; 0 on failure. */
RTC_API uint8_t rtc_get_candidate(rtc_handle candidate, char* text, int32_t text_size);
/* Boolean: copies a description's text into sdp; 0 on failure. */
RTC_API uint8_t rtc_get_sdp(rtc_handle description, char* sdp, int32_t sdp_size);
/* Boolean: copies the remote (local = 0) or local (local = 1) description text of a peer
 * connection into sdp; 0 on failure or when it has none. */
RTC_API uint8_t rtc_get_pc_sdp(rtc_handle peerconnection, int32_t local, char* sdp, int32_t sdp_size);
/* Destroys an audio-device module no factory uses any more. */
RTC_API void rtc_destroy_audio_module(rtc_handle audio_module);
/* Number of recording devices of an audio module; 0 when none or on failure. */
RTC_API int32_t rtc_audio_source_count(rtc_handle audio_module);
/* Audio-device module that plays a sound file (UTF-8 path) as its recording; 0 on failure. */
RTC_API rtc_handle rtc_create_file_audio_module(const char* file_path);
/* Boolean: copies the name of recording device index into name; 0 on failure. */
RTC_API uint8_t rtc_audio_source_name(rtc_handle audio_module, int32_t index, char* name,
                                      int32_t name_size);
/* Boolean: copies the name of capture device index into name; 0 on failure. */
RTC_API uint8_t rtc_capturer_name(int32_t index, char* name, int32_t name_size);
/* Number of capture profiles (size and rate) of capture device index; 0 on failure. */
RTC_API int32_t rtc_capturer_profile_count(int32_t index);
/* Boolean: fills width, height and frame rate of profile profile_index of capture device index;
 * 0 on failure. */
RTC_API uint8_t rtc_capturer_profile(int32_t index, int32_t profile_index, int32_t* width,
                                     int32_t* height, int32_t* fps);

/* Every entry point above, in binding-table order: X(name) once per name. */
#define RTC_ENTRY_POINTS(X)                                                                        \
    X(rtc_init) X(rtc_set_debug_level) X(rtc_create_audio_module) X(rtc_set_audio_source)          \
    X(SetSessionNumber) X(rtc_create_factory) X(rtc_destroy_factory) X(rtc_create_iceservers)      \
    X(rtc_add_iceserver) X(rtc_destroy_iceservers) X(rtc_create_constraints) X(rtc_get_options)    \
    X(rtc_add_option) X(rtc_destroy_constraints) X(rtc_capturer_count) X(rtc_create_source)        \
    X(rtc_create_source_exclude_form) X(rtc_create_virtual_source) X(rtc_destroy_source)           \
    X(rtc_destroy_video_source) X(rtc_set_fps) X(rtc_set_monitor)                                  \
    X(rtc_set_activate_BlackScreen) X(rtc_set_deactivate_BlackScreen)                              \
    X(rtc_get_blackScreen_status) X(rtc_create_stream) X(rtc_destroy_stream)                       \
    X(rtc_create_videotrack) X(rtc_add_videotrack) X(rtc_create_audiotrack)                        \
    X(rtc_add_audiotrack) X(rtc_get_videotrack) X(rtc_add_renderer) X(rtc_create_peerconnection)   \
    X(rtc_add_stream) X(rtc_get_sender_for_track) X(rtc_set_video_bitrate) X(rtc_setBitrate)       \
    X(rtc_create_offer) X(rtc_create_answer) X(rtc_create_sdp) X(rtc_set_sdp)                      \
    X(rtc_get_sdpTypeSize) X(rtc_get_sdpSize) X(rtc_get_sdp_var) X(rtc_get_CandidateMidSize)       \
    X(rtc_get_CandidateSize) X(rtc_get_candidate_var) X(rtc_create_candidate)                      \
    X(rtc_add_candidate) X(rtc_get_stats) X(rtc_close) X(rtc_create_datachannel)                   \
    X(rtc_datachannel_observe) X(rtc_close_datachannel) X(rtc_send_data) X(rtc_send_dataByte)      \
    X(rtc_get_buffered_amount) X(rtc_get_dc_statistics) X(rtc_stop_streaming)                      \
    X(rtc_enum_video_source) X(rtc_add_track_to_peerconnection) X(rtc_remove_videotrack)           \
    X(rtc_remove_audiotrack) X(rtc_track_setstate) X(rtc_get_candidate) X(rtc_get_sdp)             \
    X(rtc_get_pc_sdp) X(rtc_destroy_audio_module) X(rtc_audio_source_count)                        \
    X(rtc_create_file_audio_module) X(rtc_audio_source_name) X(rtc_capturer_name)                  \
    X(rtc_capturer_profile_count) X(rtc_capturer_profile)

/* How many entry points the program binds. */
#define RTC_ENTRY_POINT_COUNT 75

/* ------------------------------------------------------------------------------------------------
 * Our own additions, outside the binding table: the program looks each up by name and does
 * without it when the library lacks it.
 * ---------------------------------------------------------------------------------------------- */

/* Blocks the calling thread until fewer than below bytes are buffered on a channel, the channel is
 * no longer open, or timeout_ms have passed; returns the buffered amount then (0 when unknown or
 * no longer open: nothing more drains, and the next send fails).
 * The wait ends when the channel's queue drains, not by looking again after a sleep, so a sender
 * keeps a small queue full. Never called from a callback of the library. */
RTC_API uint64_t rtc_wait_buffered_amount(rtc_handle datachannel, uint64_t below, int32_t timeout_ms);

#ifdef __cplusplus
}
#endif

#endif /* ZANDREX_NATIVE_QUOL_RTC_H */
