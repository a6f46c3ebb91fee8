#include "native/quol/vp8_skip_frame.h"

#include "native/quol/quol_log.h"

#include <vpx/vp8cx.h>
#include <vpx/vpx_encoder.h>

#include <cstring>
#include <memory>
#include <string>

namespace quol {
namespace {

// Predicted from the last frame alone, which stays as it is, as do the golden and alternate
// frames and the probabilities.
constexpr vpx_enc_frame_flags_t ChangesNothing = VP8_EFLAG_NO_REF_GF | VP8_EFLAG_NO_REF_ARF | VP8_EFLAG_NO_UPD_LAST |
                                                 VP8_EFLAG_NO_UPD_GF | VP8_EFLAG_NO_UPD_ARF | VP8_EFLAG_NO_UPD_ENTROPY;

struct ImageRelease {
    void operator()(vpx_image_t* image) const { vpx_img_free(image); }
};

// The frame `encoder` made of the picture it was given last; empty when it made none.
std::vector<std::uint8_t> madeFrame(vpx_codec_ctx_t& encoder) {
    vpx_codec_iter_t iterator = nullptr;
    while (const vpx_codec_cx_pkt_t* packet = vpx_codec_get_cx_data(&encoder, &iterator))
        if (packet->kind == VPX_CODEC_CX_FRAME_PKT) {
            const auto* bytes = static_cast<const std::uint8_t*>(packet->data.frame.buf);
            return {bytes, bytes + packet->data.frame.sz};
        }
    return {};
}

bool encode(vpx_codec_ctx_t& encoder, const vpx_image_t& picture, vpx_codec_pts_t at, vpx_enc_frame_flags_t flags) {
    return vpx_codec_encode(&encoder, &picture, at, 1, flags, VPX_DL_GOOD_QUALITY) == VPX_CODEC_OK;
}

// A picture nothing but the same picture predicts: were any block of the skip frame predicted
// from within the frame or with motion, the test would see it.
void paintNoise(vpx_image_t& picture) {
    std::uint32_t state = 1;
    for (int plane = 0; plane < 3; ++plane) {
        const unsigned rows = plane == 0 ? picture.d_h : (picture.d_h + 1) / 2;
        const unsigned columns = plane == 0 ? picture.d_w : (picture.d_w + 1) / 2;
        for (unsigned row = 0; row < rows; ++row)
            for (unsigned column = 0; column < columns; ++column) {
                state = state * 1664525 + 1013904223;
                picture.planes[plane][static_cast<std::ptrdiff_t>(row) * picture.stride[plane] + column] =
                    static_cast<std::uint8_t>(state >> 24);
            }
    }
}

void paintGrey(vpx_image_t& picture) {
    for (int plane = 0; plane < 3; ++plane) {
        const unsigned rows = plane == 0 ? picture.d_h : (picture.d_h + 1) / 2;
        const unsigned columns = plane == 0 ? picture.d_w : (picture.d_w + 1) / 2;
        for (unsigned row = 0; row < rows; ++row)
            std::memset(picture.planes[plane] + static_cast<std::ptrdiff_t>(row) * picture.stride[plane], 128, columns);
    }
}

// An interframe (bit 0 of the tag) that is shown (bit 4), whose first partition (after the
// three bytes of the tag) starts with segmentation off: the first value of a partition, one bit
// at even odds, is the top bit of its first byte.
bool shownPlainInterframe(const std::vector<std::uint8_t>& frame) {
    return frame.size() > 3 && (frame[0] & 0x01) != 0 && (frame[0] & 0x10) != 0 && frame[3] < 0x80;
}

}  // namespace

std::vector<std::uint8_t> MakeVp8SkipFrame(int width, int height) {
    const auto failed = [&](const std::string& why) {
        logWarning("[MakeVp8SkipFrame] no skip frame for " + std::to_string(width) + "x" + std::to_string(height) + ": " +
                   why);
        return std::vector<std::uint8_t>{};
    };
    vpx_codec_enc_cfg_t config;
    if (width <= 0 || height <= 0 || vpx_codec_enc_config_default(vpx_codec_vp8_cx(), &config, 0) != VPX_CODEC_OK)
        return failed("no encoder settings");
    config.g_w = static_cast<unsigned>(width);
    config.g_h = static_cast<unsigned>(height);
    config.g_threads = 1;
    config.g_lag_in_frames = 0;
    config.g_error_resilient = 0;
    config.kf_mode = VPX_KF_DISABLED;
    config.rc_min_quantizer = 0;
    config.rc_max_quantizer = 0;
    vpx_codec_ctx_t encoder;
    if (vpx_codec_enc_init(&encoder, vpx_codec_vp8_cx(), &config, 0) != VPX_CODEC_OK)
        return failed("the encoder does not start");
    const std::unique_ptr<vpx_codec_ctx_t, decltype(&vpx_codec_destroy)> ending(&encoder, vpx_codec_destroy);
    vpx_codec_control(&encoder, VP8E_SET_CPUUSED, 16);
    const std::unique_ptr<vpx_image_t, ImageRelease> picture(
        vpx_img_alloc(nullptr, VPX_IMG_FMT_I420, static_cast<unsigned>(width), static_cast<unsigned>(height), 16));
    if (!picture)
        return failed("no memory for the picture");
    paintGrey(*picture);
    if (!encode(encoder, *picture, 0, VPX_EFLAG_FORCE_KF) || madeFrame(encoder).empty())
        return failed("the encoder refused a picture");
    // Every macroblock inactive: skipped, predicted from the last frame without motion.
    std::vector<unsigned char> inactive(static_cast<std::size_t>(((width + 15) / 16) * ((height + 15) / 16)), 0);
    vpx_active_map_t map{inactive.data(), static_cast<unsigned>((height + 15) / 16), static_cast<unsigned>((width + 15) / 16)};
    if (vpx_codec_control(&encoder, VP8E_SET_ACTIVEMAP, &map) != VPX_CODEC_OK || !encode(encoder, *picture, 1, ChangesNothing))
        return failed("the encoder refused a picture");
    std::vector<std::uint8_t> frame = madeFrame(encoder);
    if (!shownPlainInterframe(frame))
        return failed("the encoder made another kind of frame");
    return frame;
}

}  // namespace quol
