#pragma once
// The video codecs the library sends and receives, and how each is offered, encoded and decoded.
// Settings are for remote control, not for film: every encoder runs in real-time mode with no
// look-ahead, so a frame leaves as soon as it is captured.

#include <gst/gst.h>

#include <string>
#include <vector>

namespace quol {

struct VideoCodec {
    const char* name;  // encoding name in descriptions: VP8, VP9, H264
    int payload;       // the payload type we offer it under
};

class VideoCodecs {
public:
    // Offer order of webrtcbin's descriptions (the program reorders them afterwards).
    static const std::vector<VideoCodec>& all();
    static const VideoCodec* byName(const std::string& encodingName);
    // RTP caps announcing every codec we can encode (one structure per codec).
    static GstCaps* offerCaps();
    // RTP caps of one codec under the negotiated payload type.
    static GstCaps* rtpCaps(const VideoCodec& codec, int payload);
    // Encoder and payloader in one bin (sink: raw video of any format, src: RTP); nullptr when
    // an element is not installed (logged). I420 caps naming the matrix of rawCaps() pass
    // through unconverted.
    static GstElement* makeEncoder(const VideoCodec& codec, int payload, int bitrate);
    // Changes the target bit rate (bits per second) of an encoder bin made above.
    static void setBitrate(GstElement* encoder, int bitrate);
    // Depayloader and decoder in one bin (sink: RTP of the codec, src: I420 whose caps name the
    // colour matrix to convert it by); nullptr when an element is not installed (logged).
    static GstElement* makeDecoder(const VideoCodec& codec);
    // Threads for a frame's conversion and for the VP9 encoder: half the cores, at most four.
    static int codingThreads();
    // The colorimetry of the planar frames the encoders take ("bt601").
    static const char* colorimetry();
    // The first codec of m-line `mline` of `sdp` that we support, with its payload type there.
    static bool firstSupported(const std::string& sdp, int mline, const VideoCodec*& codec, int& payload);
};

}  // namespace quol
