#pragma once
// A VP8 frame that shows the receiver's last frame again and changes nothing the receiver keeps:
// every macroblock is skipped and predicted from the last frame without motion, and the frame
// refreshes no reference and no probability. Such a frame fits any VP8 stream of its size at any
// point after its first key frame, so a still screen's repeats can be sent as this frame instead
// of encoding the unchanged picture again (a whole 1080p encode each time).
//
// The frame is made by a private libvpx encoder of its own: a grey key frame, then the same
// picture again with its references and probabilities left as they are and only the last frame
// to predict from. Its segmentation is checked off in the made bytes (a frame that turned it on
// would leave its map behind in the receiver).

#include <cstdint>
#include <vector>

namespace quol {

// The frame for pictures of `width` x `height`; empty when none could be made (logged). Any
// thread; a few tens of milliseconds for 1080p.
std::vector<std::uint8_t> MakeVp8SkipFrame(int width, int height);

}  // namespace quol
