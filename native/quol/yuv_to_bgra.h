#pragma once
// Planar 4:2:0 video to packed BGRA by the frame's own colour matrix and range, with 16-bit
// fractional coefficients: the framework's 8-bit conversion misses painted colours by up to four
// levels, which a remote-support viewer shows as a wrong shade of a known window colour.

#include <gst/video/video.h>

#include <cstdint>
#include <vector>

namespace quol {

class YuvToBgra {
public:
    // True for the formats convert() takes.
    static bool handles(const GstVideoInfo& info);
    // Converts a mapped frame into `out` (width * height * 4 bytes, top-down rows, alpha 255).
    static void convert(const GstVideoFrame& frame, std::vector<std::uint8_t>& out);
};

}  // namespace quol
