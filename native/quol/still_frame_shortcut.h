#pragma once
// A still screen's later repeats sent as a VP8 skip frame (vp8_skip_frame.h) instead of encoding
// the unchanged picture again: the repeats keep their pace, so a receiver never goes long
// without a frame, at a few hundred bytes and almost no CPU each.
//
// The first repeats of a picture still go through the encoder, and every one after them while
// the encoder's repeats still take a good part of their share of the bit rate: they refine a
// picture it had to squeeze into the budget of the change. Once a repeat came out small, the
// picture is as good as the encoder makes it, and a repeat only has to show it again. A key frame
// asked for (its event reaches the encoder ahead of the frame it is to be made from) always goes
// through the encoder.
//
// A repeat is the same picture as the frame before it: the source hands the same memory on again
// (video_source.h), and the memory of the last frame is held here, so no other picture can come
// in it while it is compared.

#include <gst/gst.h>

namespace quol {

class StillFrameShortcut {
public:
    // Watches the frames entering `encoderBin`, whose element "encoder" makes VP8; lives as long
    // as the bin's sink pad. Library worker thread, before the first frame.
    static void attach(GstElement* encoderBin);
};

}  // namespace quol
