// The skip frame in a real VP8 stream, decoded by libvpx as a receiver's engine decodes it: it
// shows the last picture again, and the stream's next frame decodes exactly as it would have
// without it (no reference, probability or segment map of the receiver was changed).

#include "native/quol/vp8_skip_frame.h"

#include <gtest/gtest.h>

#include <vpx/vp8cx.h>
#include <vpx/vp8dx.h>
#include <vpx/vpx_decoder.h>
#include <vpx/vpx_encoder.h>

#include <cstdint>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// A picture with texture everywhere (a frame predicted with any motion, or from another
// reference, would show), shifted by `step`.
void paint(vpx_image_t& picture, int step) {
    for (int plane = 0; plane < 3; ++plane) {
        const int width = plane == 0 ? static_cast<int>(picture.d_w) : (static_cast<int>(picture.d_w) + 1) / 2;
        const int height = plane == 0 ? static_cast<int>(picture.d_h) : (static_cast<int>(picture.d_h) + 1) / 2;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                picture.planes[plane][y * picture.stride[plane] + x] =
                    static_cast<std::uint8_t>((x * 7 + y * 13 + (x / 16) * (y / 16) * 29 + step * 41 + plane * 50) & 0xFF);
    }
}

// The stream's own encoder, set up as the program's (real time, error resilient, CBR, four token
// partitions, blocks that barely changed skipped).
class StreamEncoder {
public:
    StreamEncoder(int width, int height) {
        vpx_codec_enc_cfg_t config;
        vpx_codec_enc_config_default(vpx_codec_vp8_cx(), &config, 0);
        config.g_w = static_cast<unsigned>(width);
        config.g_h = static_cast<unsigned>(height);
        config.g_lag_in_frames = 0;
        config.g_error_resilient = VPX_ERROR_RESILIENT_DEFAULT;
        config.rc_end_usage = VPX_CBR;
        config.rc_target_bitrate = 3000;
        config.kf_mode = VPX_KF_DISABLED;
        FStarted = vpx_codec_enc_init(&FEncoder, vpx_codec_vp8_cx(), &config, 0) == VPX_CODEC_OK;
        if (FStarted) {
            vpx_codec_control(&FEncoder, VP8E_SET_CPUUSED, -16);
            vpx_codec_control(&FEncoder, VP8E_SET_STATIC_THRESHOLD, 1);
            vpx_codec_control(&FEncoder, VP8E_SET_TOKEN_PARTITIONS, VP8_FOUR_TOKENPARTITION);
        }
    }
    ~StreamEncoder() {
        if (FStarted)
            vpx_codec_destroy(&FEncoder);
    }
    bool started() const { return FStarted; }

    Bytes encode(const vpx_image_t& picture) {
        Bytes frame;
        if (vpx_codec_encode(&FEncoder, &picture, FNext++, 1, 0, VPX_DL_REALTIME) != VPX_CODEC_OK)
            return frame;
        vpx_codec_iter_t iterator = nullptr;
        while (const vpx_codec_cx_pkt_t* packet = vpx_codec_get_cx_data(&FEncoder, &iterator))
            if (packet->kind == VPX_CODEC_CX_FRAME_PKT) {
                const auto* bytes = static_cast<const std::uint8_t*>(packet->data.frame.buf);
                frame.assign(bytes, bytes + packet->data.frame.sz);
            }
        return frame;
    }

private:
    vpx_codec_ctx_t FEncoder{};
    bool FStarted = false;
    vpx_codec_pts_t FNext = 0;
};

// Each frame of `stream` decoded, as the planes' visible pixels; an empty entry for a frame the
// decoder refused.
std::vector<Bytes> decode(const std::vector<Bytes>& stream) {
    std::vector<Bytes> pictures;
    vpx_codec_ctx_t decoder;
    if (vpx_codec_dec_init(&decoder, vpx_codec_vp8_dx(), nullptr, 0) != VPX_CODEC_OK)
        return pictures;
    for (const Bytes& frame : stream) {
        Bytes pixels;
        vpx_codec_iter_t iterator = nullptr;
        const vpx_image_t* image = nullptr;
        if (vpx_codec_decode(&decoder, frame.data(), static_cast<unsigned>(frame.size()), nullptr, 0) == VPX_CODEC_OK)
            image = vpx_codec_get_frame(&decoder, &iterator);
        for (int plane = 0; image && plane < 3; ++plane) {
            const unsigned width = plane == 0 ? image->d_w : (image->d_w + 1) / 2;
            const unsigned height = plane == 0 ? image->d_h : (image->d_h + 1) / 2;
            for (unsigned y = 0; y < height; ++y) {
                const std::uint8_t* row = image->planes[plane] + static_cast<std::ptrdiff_t>(y) * image->stride[plane];
                pixels.insert(pixels.end(), row, row + width);
            }
        }
        pictures.push_back(std::move(pixels));
    }
    vpx_codec_destroy(&decoder);
    return pictures;
}

struct Size {
    int width;
    int height;
};

class Vp8SkipFrame : public ::testing::TestWithParam<Size> {};

TEST_P(Vp8SkipFrame, ShowsTheLastPictureAgainAndLeavesTheStreamAsItWas) {
    const Size size = GetParam();
    const Bytes skip = quol::MakeVp8SkipFrame(size.width, size.height);
    ASSERT_FALSE(skip.empty());
    StreamEncoder encoder(size.width, size.height);
    ASSERT_TRUE(encoder.started());
    vpx_image_t* picture = vpx_img_alloc(nullptr, VPX_IMG_FMT_I420, static_cast<unsigned>(size.width),
                                         static_cast<unsigned>(size.height), 16);
    ASSERT_NE(picture, nullptr);
    // A key frame, two changes, then the last picture again (the encoder refines it).
    std::vector<Bytes> frames;
    for (int step : {0, 1, 2, 2}) {
        paint(*picture, step);
        frames.push_back(encoder.encode(*picture));
    }
    vpx_img_free(picture);
    for (const Bytes& frame : frames)
        ASSERT_FALSE(frame.empty());

    const std::vector<Bytes> plain = decode(frames);
    const std::vector<Bytes> skipped = decode({frames[0], frames[1], frames[2], skip, skip, frames[3]});
    ASSERT_EQ(plain.size(), 4u);
    ASSERT_EQ(skipped.size(), 6u);
    ASSERT_FALSE(plain[2].empty());
    EXPECT_EQ(skipped[3], plain[2]) << "the first skip frame shows the last picture";
    EXPECT_EQ(skipped[4], plain[2]) << "and so does the second";
    EXPECT_FALSE(plain[3].empty());
    EXPECT_EQ(skipped[5], plain[3]) << "the frame after them decodes as without them";
}

// 1080p; a size of whole macroblocks; one whose edges end inside a macroblock.
INSTANTIATE_TEST_SUITE_P(Sizes, Vp8SkipFrame, ::testing::Values(Size{1920, 1080}, Size{640, 480}, Size{1366, 770}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

TEST(Vp8SkipFrameSize, NoFrameForAnEmptyPicture) {
    EXPECT_TRUE(quol::MakeVp8SkipFrame(0, 1080).empty());
    EXPECT_TRUE(quol::MakeVp8SkipFrame(1920, -1).empty());
}

}  // namespace
