#pragma once
// The video half of the library's engine behind the C interface: sources, streams, tracks,
// renderers and senders, named by handles and checked like every other object; nothing throws.
//
// Threads: any thread. Local frames reach their renderers on a thread of the source's own;
// remote frames on the receiving peer connection's dispatch thread.

#include "native/quol/handle_table.h"
#include "native/quol/screen_source.h"
#include "native/quol/video_sender.h"
#include "native/quol/virtual_source.h"

#include <cstdint>
#include <string>

namespace quol {

class VideoEngine {
public:
    // The desktop session whose display is captured (X display number + 1; 0 = DISPLAY).
    static void setSessionNumber(std::uint32_t session);
    static std::string displayName();
    // Monitors of the session's display.
    static int capturerCount();

    // The first monitor of the session's display at `fps`, capturing at once; 0 on failure.
    static Handle createScreenSource(int fps, const ScreenCaptureOptions& options = {});
    static Handle createVirtualSource(int width, int height, int fps, CaptureCallbacks callbacks);
    // Takes the source's privacy screen down and stops the capture; no frame reaches a renderer
    // once it returns.
    static void destroySource(Handle source);
    // The privacy screen of a screen source (texts in UTF-8); ignored, or false, for any other.
    static bool activatePrivacy(Handle source, std::string message, std::string title);
    static bool deactivatePrivacy(Handle source);
    static bool privacyOn(Handle source);
    static bool setFps(Handle source, int fps);
    static bool setMonitor(Handle source, int monitor);

    static Handle createStream(Handle factory, const std::string& label);
    // Forgets the stream and its tracks; false for an unknown stream.
    static bool destroyStream(Handle stream);
    static Handle createVideoTrack(Handle factory, Handle source, const std::string& label);
    static bool addTrack(Handle stream, Handle track);
    static bool removeTrack(Handle stream, Handle track);
    // The first video track of a stream (kind 0); 0 for audio (kind 1), which is not carried.
    static Handle streamTrack(Handle stream, int kind);
    static bool addRenderer(Handle track, VideoRenderer renderer);

    // Sends the stream's video on a peer connection (stream 0: nothing to send).
    static bool addStream(Handle peer, Handle stream);
    static Handle senderForTrack(Handle peer, Handle track);
    static bool setSenderLimits(Handle sender, int minBitrate, int maxBitrate, int maxFramerate);
    static bool setConnectionLimits(Handle peer, const BitrateLimits& limits);
    // What a sender does now: its codec ("" before negotiation) and its encoder's bit rate.
    static std::string senderCodec(Handle sender);
    static int senderBitrate(Handle sender);
};

}  // namespace quol
