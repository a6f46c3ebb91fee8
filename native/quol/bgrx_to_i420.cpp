#include "native/quol/bgrx_to_i420.h"

#include <algorithm>

namespace quol {
namespace {

// BT.601 limited range in 16-bit fractions: luma 16-235 and chroma 16-240 from 0-255.
constexpr int Shift = 16;
constexpr int Scale = 1 << Shift;
constexpr int fraction(double weight) { return static_cast<int>(weight * Scale / 255 + (weight < 0 ? -0.5 : 0.5)); }
constexpr int YR = fraction(65.481), YG = fraction(128.553), YB = fraction(24.966);
constexpr int UR = fraction(-37.797), UG = fraction(-74.203), UB = fraction(112.0);
constexpr int VR = fraction(112.0), VG = fraction(-93.786), VB = fraction(-18.214);
constexpr int LumaOffset = (16 << Shift) + Scale / 2;
// Chroma comes from the sum of four pixels: two more bits to shift away.
constexpr int ChromaOffset = (128 << (Shift + 2)) + (Scale << 1);

// A worth splitting over threads: below it, waking them costs more than they save.
constexpr long ThreadedArea = 256L * 1024;

inline std::uint8_t luma(const std::uint8_t* pixel) {
    return static_cast<std::uint8_t>((YR * pixel[2] + YG * pixel[1] + YB * pixel[0] + LumaOffset) >> Shift);
}

// The chroma of a 2x2 block from the sums of its four pixels' components.
inline void chroma(int blue, int green, int red, std::uint8_t& u, std::uint8_t& v) {
    u = static_cast<std::uint8_t>((UR * red + UG * green + UB * blue + ChromaOffset) >> (Shift + 2));
    v = static_cast<std::uint8_t>((VR * red + VG * green + VB * blue + ChromaOffset) >> (Shift + 2));
}

// The two loops below carry the conversion's whole cost: vectorised for the machine they run on
// (AVX2 where there is one), whatever the level of optimisation of the rest.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__) && \
    !defined(__SANITIZE_ADDRESS__)
#define VECTOR_LOOP __attribute__((target_clones("avx2", "default"), optimize("tree-vectorize")))
#else
#define VECTOR_LOOP
#endif

struct Area {
    int left, right;  // columns, left even
};

// Luma of `count` pixels of one row.
VECTOR_LOOP void lumaRow(const std::uint8_t* __restrict pixels, std::uint8_t* __restrict out, int count) {
    for (int index = 0; index < count; ++index)
        out[index] = luma(pixels + index * 4);
}

// Chroma of `count` 2x2 blocks of the row pair `top`/`bottom`, each block four pixels: the loops
// are plain, with no edge case inside, so that the compiler turns them into vector code.
VECTOR_LOOP void chromaRow(const std::uint8_t* __restrict top, const std::uint8_t* __restrict bottom,
                           std::uint8_t* __restrict u, std::uint8_t* __restrict v, int count) {
    for (int index = 0; index < count; ++index) {
        const std::uint8_t* a = top + index * 8;
        const std::uint8_t* c = bottom + index * 8;
        const int blue = a[0] + a[4] + c[0] + c[4];
        const int green = a[1] + a[5] + c[1] + c[5];
        const int red = a[2] + a[6] + c[2] + c[6];
        chroma(blue, green, red, u[index], v[index]);
    }
}

// Rows [first, end) of the pair-aligned rectangle with columns `area`; `first` is even.
void convertRows(const std::uint8_t* pixels, int stride, int width, int height, Area area, int first, int end,
                 I420Image& picture) {
    const int lumaStride = picture.lumaStride();
    const int chromaStride = picture.chromaStride();
    // Whole pairs of columns (a rectangle ending on an odd column takes its pair's other one);
    // an odd last column of the image pairs with itself.
    const int pairs = (std::min((area.right + 1) & ~1, width & ~1) - area.left) / 2;
    const bool oddLast = area.right == width && (width & 1);
    for (int row = first; row < end; row += 2) {
        const std::uint8_t* top = pixels + static_cast<std::ptrdiff_t>(row) * stride;
        // An odd last row pairs with itself.
        const bool bottomRow = row + 1 < height;
        const std::uint8_t* bottom = bottomRow ? top + stride : top;
        std::uint8_t* lumaTop = picture.luma() + static_cast<std::size_t>(row) * lumaStride;
        std::uint8_t* u = picture.u() + static_cast<std::size_t>(row / 2) * chromaStride;
        std::uint8_t* v = picture.v() + static_cast<std::size_t>(row / 2) * chromaStride;
        const int columns = 2 * pairs + (oddLast ? 1 : 0);
        lumaRow(top + area.left * 4, lumaTop + area.left, columns);
        if (bottomRow)
            lumaRow(bottom + area.left * 4, lumaTop + lumaStride + area.left, columns);
        chromaRow(top + area.left * 4, bottom + area.left * 4, u + area.left / 2, v + area.left / 2, pairs);
        if (oddLast) {
            const int column = width - 1;
            const std::uint8_t* a = top + column * 4;
            const std::uint8_t* c = bottom + column * 4;
            chroma(2 * (a[0] + c[0]), 2 * (a[1] + c[1]), 2 * (a[2] + c[2]), u[column / 2], v[column / 2]);
        }
    }
}

}  // namespace

BgrxToI420::BgrxToI420(int threads) : FBands(threads) {}

void BgrxToI420::convert(const std::uint8_t* pixels, int stride, int width, int height,
                         const std::vector<ChangedRect>& changed, I420Image& picture) {
    if (width <= 0 || height <= 0)
        return;
    std::vector<ChangedRect> rects = changed;
    if (picture.width != width || picture.height != height) {
        picture.width = width;
        picture.height = height;
        picture.bytes.assign(picture.size(), 0);
        rects = {{0, 0, width, height}};
    }
    for (const auto& rect : rects) {
        // Whole 2x2 blocks: a chroma sample covers four pixels.
        const int left = std::clamp(rect.x, 0, width) & ~1;
        const int top = std::clamp(rect.y, 0, height) & ~1;
        const int right = std::clamp(rect.x + rect.width, 0, width);
        const int bottom = std::clamp(rect.y + rect.height, 0, height);
        if (left >= right || top >= bottom)
            continue;
        const Area area{left, right};
        const auto band = [&](int first, int end) {
            convertRows(pixels, stride, width, height, area, top + first, top + end, picture);
        };
        if (static_cast<long>(right - left) * (bottom - top) >= ThreadedArea)
            FBands.run(bottom - top, 2, band);
        else
            band(0, bottom - top);
    }
}

}  // namespace quol
