#include "native/quol/yuv_to_bgra.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace quol {
namespace {

constexpr int FractionBits = 16;
constexpr double One = 1 << FractionBits;

// Per-level contributions, so that a pixel costs three lookups per channel and a shift.
struct Tables {
    std::array<std::int32_t, 256> luma{};
    std::array<std::int32_t, 256> redFromV{}, greenFromU{}, greenFromV{}, blueFromU{};
};

Tables makeTables(const GstVideoColorimetry& colorimetry) {
    gdouble kr = 0.299, kb = 0.114;  // BT.601 when the caps leave the matrix open
    if (!gst_video_color_matrix_get_Kr_Kb(colorimetry.matrix, &kr, &kb)) {
        kr = 0.299;
        kb = 0.114;
    }
    const bool full = colorimetry.range == GST_VIDEO_COLOR_RANGE_0_255;
    const double lumaOffset = full ? 0 : 16, lumaScale = full ? 255.0 / 255 : 255.0 / 219;
    const double chromaScale = full ? 255.0 / 255 : 255.0 / 224;
    const double kg = 1 - kr - kb;
    Tables tables;
    for (int level = 0; level < 256; ++level) {
        const double y = (level - lumaOffset) * lumaScale;
        const double c = (level - 128) * chromaScale;
        // Rounding is folded into the luma term: every pixel adds exactly one of it.
        tables.luma[level] = static_cast<std::int32_t>(std::lround(y * One + One / 2));
        tables.redFromV[level] = static_cast<std::int32_t>(std::lround(2 * (1 - kr) * c * One));
        tables.blueFromU[level] = static_cast<std::int32_t>(std::lround(2 * (1 - kb) * c * One));
        tables.greenFromU[level] = static_cast<std::int32_t>(std::lround(-2 * (1 - kb) * kb / kg * c * One));
        tables.greenFromV[level] = static_cast<std::int32_t>(std::lround(-2 * (1 - kr) * kr / kg * c * One));
    }
    return tables;
}

inline std::uint8_t level(std::int32_t value) {
    return static_cast<std::uint8_t>(std::clamp(value >> FractionBits, 0, 255));
}

}  // namespace

bool YuvToBgra::handles(const GstVideoInfo& info) { return GST_VIDEO_INFO_FORMAT(&info) == GST_VIDEO_FORMAT_I420; }

void YuvToBgra::convert(const GstVideoFrame& frame, std::vector<std::uint8_t>& out) {
    const GstVideoInfo& info = frame.info;
    const int width = GST_VIDEO_INFO_WIDTH(&info);
    const int height = GST_VIDEO_INFO_HEIGHT(&info);
    const Tables tables = makeTables(info.colorimetry);
    out.resize(static_cast<std::size_t>(width) * height * 4);
    const auto* lumaPlane = static_cast<const std::uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0));
    const auto* uPlane = static_cast<const std::uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 1));
    const auto* vPlane = static_cast<const std::uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 2));
    const int lumaStride = GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0);
    const int uStride = GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 1);
    const int vStride = GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 2);
    for (int row = 0; row < height; ++row) {
        const std::uint8_t* lumaRow = lumaPlane + static_cast<std::ptrdiff_t>(row) * lumaStride;
        const std::uint8_t* uRow = uPlane + static_cast<std::ptrdiff_t>(row / 2) * uStride;
        const std::uint8_t* vRow = vPlane + static_cast<std::ptrdiff_t>(row / 2) * vStride;
        std::uint8_t* pixel = out.data() + static_cast<std::size_t>(row) * width * 4;
        for (int column = 0; column < width; ++column, pixel += 4) {
            const std::int32_t y = tables.luma[lumaRow[column]];
            const std::uint8_t u = uRow[column / 2];
            const std::uint8_t v = vRow[column / 2];
            pixel[0] = level(y + tables.blueFromU[u]);
            pixel[1] = level(y + tables.greenFromU[u] + tables.greenFromV[v]);
            pixel[2] = level(y + tables.redFromV[v]);
            pixel[3] = 255;
        }
    }
}

}  // namespace quol
