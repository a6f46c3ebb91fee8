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

struct Area {
    int left, right;  // columns, left even
};

// Rows [first, end) of the pair-aligned rectangle with columns `area`; `first` is even.
void convertRows(const std::uint8_t* pixels, int stride, int width, int height, Area area, int first, int end,
                 I420Image& picture) {
    const int lumaStride = picture.lumaStride();
    const int chromaStride = picture.chromaStride();
    for (int row = first; row < end; row += 2) {
        const std::uint8_t* top = pixels + static_cast<std::ptrdiff_t>(row) * stride;
        // An odd last row pairs with itself.
        const std::uint8_t* bottom = row + 1 < height ? top + stride : top;
        std::uint8_t* lumaTop = picture.luma() + static_cast<std::size_t>(row) * lumaStride;
        std::uint8_t* lumaBottom = row + 1 < height ? lumaTop + lumaStride : nullptr;
        std::uint8_t* u = picture.u() + static_cast<std::size_t>(row / 2) * chromaStride;
        std::uint8_t* v = picture.v() + static_cast<std::size_t>(row / 2) * chromaStride;
        for (int column = area.left; column < area.right; column += 2) {
            // An odd last column pairs with itself.
            const int next = column + 1 < width ? column + 1 : column;
            const std::uint8_t* a = top + column * 4;
            const std::uint8_t* b = top + next * 4;
            const std::uint8_t* c = bottom + column * 4;
            const std::uint8_t* d = bottom + next * 4;
            lumaTop[column] = luma(a);
            if (next != column)
                lumaTop[next] = luma(b);
            if (lumaBottom) {
                lumaBottom[column] = luma(c);
                if (next != column)
                    lumaBottom[next] = luma(d);
            }
            const int blue = a[0] + b[0] + c[0] + d[0];
            const int green = a[1] + b[1] + c[1] + d[1];
            const int red = a[2] + b[2] + c[2] + d[2];
            u[column / 2] = static_cast<std::uint8_t>((UR * red + UG * green + UB * blue + ChromaOffset) >> (Shift + 2));
            v[column / 2] = static_cast<std::uint8_t>((VR * red + VG * green + VB * blue + ChromaOffset) >> (Shift + 2));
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
