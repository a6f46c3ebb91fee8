#pragma once
// Packed BGRx to planar 4:2:0 by BT.601, limited range (what the encoders are told the frames
// hold), in one pass: each pair of rows gives its two rows of luma and one row of each chroma
// plane, the chroma from the average of its four pixels. Only the rectangles that changed are
// converted into the picture kept from the frame before; a large area is split into bands over a
// few threads.

#include "native/quol/row_bands.h"
#include "native/quol/x_damage_watch.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quol {

// One 4:2:0 picture in one block, laid out as GStreamer lays out I420 of its size: the luma
// plane, then U, then V, rows padded to four bytes (and the luma plane to an even number of rows).
struct I420Image {
    int width = 0, height = 0;
    std::vector<std::uint8_t> bytes;

    int chromaWidth() const { return (width + 1) / 2; }
    int chromaHeight() const { return (height + 1) / 2; }
    int lumaStride() const { return (width + 3) & ~3; }
    int chromaStride() const { return (chromaWidth() + 3) & ~3; }
    std::size_t chromaSize() const { return static_cast<std::size_t>(chromaStride()) * chromaHeight(); }
    std::size_t size() const { return static_cast<std::size_t>(lumaStride()) * ((height + 1) & ~1) + 2 * chromaSize(); }
    std::uint8_t* luma() { return bytes.data(); }
    std::uint8_t* u() { return bytes.data() + size() - 2 * chromaSize(); }
    std::uint8_t* v() { return bytes.data() + size() - chromaSize(); }
};

class BgrxToI420 {
public:
    // `threads` for a large area (the caller's included).
    explicit BgrxToI420(int threads);

    // Converts the rectangles `changed` (image coordinates) of the BGRx image `pixels`, `stride`
    // bytes a row, into `picture`; the whole image when the picture has another size (it is
    // resized then).
    void convert(const std::uint8_t* pixels, int stride, int width, int height, const std::vector<ChangedRect>& changed,
                 I420Image& picture);

private:
    RowBands FBands;
};

}  // namespace quol
