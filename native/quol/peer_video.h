#pragma once
// The video of one peer connection: the senders of the local tracks it carries, the remote
// tracks it receives (decoded to packed BGRA for the renderers), and the handles of both.

#include "native/quol/media_stream.h"
#include "native/quol/video_sender.h"

#include <gst/gst.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace quol {

class PeerVideo {
public:
    using Poster = std::function<void(std::function<void()>)>;
    // `streamAdded` runs on the peer's dispatch thread (through `poster`) with the handle of a
    // remote stream the program now owns.
    PeerVideo(GstElement* pipeline, GstElement* webrtc, Poster poster, std::function<void(Handle stream)> streamAdded);
    ~PeerVideo();

    // Sends the video tracks of a local stream; before the offer or answer is made.
    bool addStream(const MediaStream& stream);
    // The RTP sender of a local track on this connection; 0 when the track is not sent here.
    Handle senderFor(Handle track);
    void setConnectionLimits(const BitrateLimits& limits);
    // An answer is in force: the senders choose their codecs. Library worker thread.
    void negotiated(const std::string& answer);
    // The other side answered on the association that runs over DTLS: it has its keys, and
    // the senders' last frames go again (VideoSender::receiverReady). Any thread.
    void receiverReady();
    // A source pad of webrtcbin appeared (its streaming thread): decode it for the renderers.
    void padAdded(GstPad* pad);
    // No frame and no handle remains once it returns. Returns true when video was ever used.
    bool close();

private:
    // The senders, taken out of the lock: each takes its own. None once closed.
    std::vector<std::shared_ptr<VideoSender>> openSenders();
    bool receive(GstPad* pad, const VideoCodec& codec);
    void announce(const std::shared_ptr<FrameRenderers>& renderers);

    GstElement* const FPipeline;
    GstElement* const FWebrtc;
    const Poster FPoster;
    const std::function<void(Handle)> FStreamAdded;
    std::mutex FLock;  // guards everything below
    std::map<Handle, std::shared_ptr<VideoSender>> FSenders;  // by local track handle
    std::vector<Handle> FOwnHandles;  // sender, remote stream and remote track handles
    BitrateLimits FLimits;
    bool FUsed = false;
    bool FClosed = false;
};

}  // namespace quol
