#pragma once
// The sending end of one local video track on one peer connection. Before negotiation it only
// announces every codec we can encode on a sink pad of webrtcbin; once an answer is applied it
// builds the encoder of the first codec the answer lists (the negotiated order) and frames flow.
// Bit rates and the maximum frame rate may change at any time and apply to the running encoder.
//
// A source hands on frames only when its picture changed. A key frame the receiver asks for
// (a lost packet, a decoder starting over) is therefore made from the last frame again, at once,
// instead of waiting for the screen to change.
//
// A change of the bit rate starts with a key frame at the new rate: frames predicted from a
// picture squeezed into a small budget carry its faults on for many frames, so a higher quality
// would show only slowly (and a lower one would keep referring to a picture the new budget cannot
// refresh). The key frame is made from the next frame given to the encoder (a still screen's next
// repeat), so the program's two calls that set the sender's and the connection's limits one
// after the other cost one key frame.

#include "native/quol/video_codecs.h"
#include "native/quol/video_source.h"

#include <gst/gst.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>

namespace quol {

struct BitrateLimits {
    int start = 0;  // bits per second; 0 = not given
    int min = 0;
    int max = 0;
};

class VideoSender final : public IFrameSink, public std::enable_shared_from_this<VideoSender> {
public:
    // Adds the sender to `pipeline` on a new sink pad of `webrtc`; nullptr on failure (logged).
    static std::shared_ptr<VideoSender> attach(GstElement* pipeline, GstElement* webrtc);
    ~VideoSender() override;

    // The session is negotiated (`answer` is the answer text in force): builds the encoder once.
    // Library worker thread.
    void negotiated(const std::string& answer);
    // Limits of the RTP sender; 0 leaves a value unset.
    void setSenderLimits(int minBitrate, int maxBitrate, int maxFramerate);
    // Limits of the whole peer connection (start, minimum, maximum).
    void setConnectionLimits(const BitrateLimits& limits);
    // The bit rate the encoder is given now (bits per second).
    int targetBitrate() const;
    // The codec in use, "" before negotiation.
    std::string codecName() const;
    // No frame passes once it returns. Any thread.
    void detach();
    // Asks the encoder for a key frame, as a receiver's request reaching the RTP session does.
    // Any thread.
    void requestKeyFrame();
    // What the encoder has made so far: frames, the number of the last key frame among them
    // (0 for none yet) and the bit rate the encoder had been given for it. Any thread.
    struct EncodedFrames {
        int frames = 0;
        int lastKeyFrame = 0;
        int lastKeyFrameBitrate = 0;
    };
    EncodedFrames encodedFrames() const;
    // The other side has its own keys now (its SCTP association answered): what went out before
    // may have been dropped there, the first key frame among it. The last frame goes again, a
    // few bytes on a still screen; a receiver that still has no key frame asks for one at once.
    // Any thread.
    void receiverReady();

    void pushFrame(GstSample* sample) override;

private:
    VideoSender(GstElement* pipeline, GstElement* filter, GObject* transceiver);
    int computeTarget() const;
    void applyLimits();
    // The sender's maximum frame rate drops frames that follow the last one too soon.
    bool tooSoon();
    void watchKeyFrameRequests(GstElement* encoder);
    // Counts the encoded frames leaving `pad` (the encoder's source pad).
    void countEncodedFrames(GstPad* pad);
    void stampEncoderInput(GstElement* element);
    // Once DTLS is up, the last frame goes again as a key frame.
    void watchTransport();
    enum class FrameKind { Delta, Key };
    // The last frame goes to the encoder again, as a key frame when `kind` says so, from the
    // library's worker: the threads that call this (the RTP session's, the DTLS connection's)
    // may hold locks that the streaming thread needs while a key frame's mark waits for it.
    // False when there is nothing to repeat (not negotiated, nothing captured, detached).
    bool repeatSoon(FrameKind kind);
    // A repeat asked for before the encoder's first frame left would land in the source's queue
    // beside that frame, which keeps the newest only, and the two would be one frame: the
    // connection's first frame, which the receiver may drop while it installs its keys. It is
    // owed instead and made once that frame left (the stronger kind when several are owed).
    // True when owed.
    bool oweUntilFirstFrame(FrameKind kind);
    // The encoder's streaming thread, as the first frame leaves: an owed repeat is asked for.
    void firstFrameLeft();
    void repeatLastFrame(FrameKind kind);
    // Gives the encoder's source (`source`) the last frame, and its caps when they changed.
    void pushLastFrame(GstElement* source);

    GstElement* const FPipeline;
    GstElement* const FRtpFilter;
    GObject* const FTransceiver;
    std::mutex FPushLock;      // one pushLastFrame() at a time; taken before FLock
    mutable std::mutex FLock;  // guards everything below
    GstElement* FSource = nullptr;   // appsrc, once the codec is chosen
    GstElement* FEncoder = nullptr;  // encoder and payloader
    GstPad* FEncoded = nullptr;      // the encoder's source pad, where key-frame requests arrive
    const VideoCodec* FCodec = nullptr;
    GstCaps* FLastCaps = nullptr;  // the caps the encoder's source was given last
    // The last frame given, to start a new encoder with and to encode again as a key frame.
    GstSample* FKeptFrame = nullptr;
    BitrateLimits FConnection;
    int FSenderMin = 0;
    int FSenderMax = 0;
    int FMaxFramerate = 0;
    std::atomic<int> FEncoderBitrate{0};  // what the encoder was given last; written under FLock
    // Read by the streaming thread without FLock: the encoder may hold its own lock there, which
    // a bit-rate change under FLock waits for.
    std::atomic<int> FFramesEncoded{0};
    std::atomic<int> FLastKeyFrame{0};
    std::atomic<int> FLastKeyFrameBitrate{0};
    // When the encoder took its last frame (steady clock, in its own units), for the debug log.
    std::atomic<std::chrono::steady_clock::rep> FEncoderTookAt{0};
    bool FKeyFrameDue = false;   // the next frame given to the encoder is to be a key frame
    static constexpr int kNothingOwed = 0;
    static constexpr int kOwedDelta = 1;
    static constexpr int kOwedKey = 2;
    std::atomic<int> FRepeatOwed{kNothingOwed};  // a repeat asked for before the first frame left
    bool FDetached = false;
    std::chrono::steady_clock::time_point FLastFrame;
};

}  // namespace quol
