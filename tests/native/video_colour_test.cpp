// Colours through the library's video codecs, checked against the codecs' own definition rather
// than against the library itself: what we encode is decoded and converted here by the matrix the
// codec defines (BT.601 for VP8 and VP9; for H.264 the one its stream names, BT.601 when it names
// none), and what a plain encoder makes from a colour converted by that matrix must reach our
// renderer as that colour. Two of our own libraries would hide an error made the same way on both
// ends, and the frame-size guess of the media framework only bites above 576 lines.

#include "native/quol/frame_renderers.h"
#include "native/quol/video_codecs.h"

#include <gtest/gtest.h>

#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/video/video.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace {

constexpr int Tolerance = 3;
constexpr int FramesPushed = 6;

struct Rgb {
    int red, green, blue;
};

std::ostream& operator<<(std::ostream& out, const Rgb& colour) {
    return out << colour.red << "," << colour.green << "," << colour.blue;
}

// A luma matrix by its red and blue weights, limited range (16-235 luma, 16-240 chroma).
struct Matrix {
    const char* colorimetry;
    double kr, kb;
};
constexpr Matrix Bt601{"bt601", 0.299, 0.114};
constexpr Matrix Bt709{"bt709", 0.2126, 0.0722};

struct Yuv {
    int y, u, v;
};

int clampLevel(double value) { return std::clamp(static_cast<int>(std::lround(value)), 0, 255); }

Yuv toYuv(const Rgb& rgb, const Matrix& matrix) {
    const double r = rgb.red / 255.0, g = rgb.green / 255.0, b = rgb.blue / 255.0;
    const double y = matrix.kr * r + (1 - matrix.kr - matrix.kb) * g + matrix.kb * b;
    const double pb = (b - y) / (2 * (1 - matrix.kb));
    const double pr = (r - y) / (2 * (1 - matrix.kr));
    return {clampLevel(16 + 219 * y), clampLevel(128 + 224 * pb), clampLevel(128 + 224 * pr)};
}

Rgb toRgb(const Yuv& yuv, const Matrix& matrix) {
    const double y = (yuv.y - 16) / 219.0, pb = (yuv.u - 128) / 224.0, pr = (yuv.v - 128) / 224.0;
    const double r = y + 2 * (1 - matrix.kr) * pr;
    const double b = y + 2 * (1 - matrix.kb) * pb;
    const double g = (y - matrix.kr * r - matrix.kb * b) / (1 - matrix.kr - matrix.kb);
    return {clampLevel(255 * r), clampLevel(255 * g), clampLevel(255 * b)};
}

bool near(const Rgb& seen, const Rgb& painted) {
    return std::abs(seen.red - painted.red) <= Tolerance && std::abs(seen.green - painted.green) <= Tolerance &&
           std::abs(seen.blue - painted.blue) <= Tolerance;
}

// What a plain decoder of each codec is, and a plain encoder set to lose almost nothing, so that
// what the renderer shows differs from the painted colour by its conversion alone.
std::string plainDecoder(const std::string& codec) {
    if (codec == "VP8")
        return "rtpvp8depay ! vp8dec";
    if (codec == "VP9")
        return "rtpvp9depay ! vp9dec";
    return "rtph264depay ! h264parse ! avdec_h264";
}

std::string plainEncoder(const std::string& codec) {
    if (codec == "VP8")
        return "vp8enc deadline=1 min-quantizer=0 max-quantizer=4 ! rtpvp8pay";
    if (codec == "VP9")
        return "vp9enc deadline=1 cpu-used=8 min-quantizer=0 max-quantizer=4 ! rtpvp9pay";
    return "x264enc tune=zerolatency speed-preset=ultrafast pass=quant quantizer=4 ! rtph264pay";
}

// appsrc ! <middle> ! appsink, fed a few frames of one picture; returns the last frame's sample.
class OneWay {
public:
    OneWay(GstElement* middle, GstCaps* sourceCaps, GstCaps* sinkCaps) {
        FPipeline = gst_pipeline_new(nullptr);
        FSource = gst_element_factory_make("appsrc", nullptr);
        FSink = gst_element_factory_make("appsink", nullptr);
        gst_caps_set_simple(sourceCaps, "framerate", GST_TYPE_FRACTION, 30, 1, nullptr);
        g_object_set(FSource, "caps", sourceCaps, "format", GST_FORMAT_TIME, nullptr);
        g_object_set(FSink, "sync", FALSE, "caps", sinkCaps, nullptr);
        gst_caps_unref(sourceCaps);
        gst_caps_unref(sinkCaps);
        gst_bin_add_many(GST_BIN(FPipeline), FSource, middle, FSink, nullptr);
        FLinked = gst_element_link_many(FSource, middle, FSink, nullptr);
    }
    ~OneWay() {
        gst_element_set_state(FPipeline, GST_STATE_NULL);
        gst_object_unref(FPipeline);
    }

    // Null when nothing came out.
    GstSample* run(const std::vector<std::uint8_t>& picture) {
        if (!FLinked || gst_element_set_state(FPipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
            return nullptr;
        for (int frame = 0; frame < FramesPushed; ++frame) {
            GstBuffer* buffer = gst_buffer_new_memdup(picture.data(), picture.size());
            GST_BUFFER_PTS(buffer) = frame * GST_SECOND / 30;
            GST_BUFFER_DURATION(buffer) = GST_SECOND / 30;
            gst_app_src_push_buffer(GST_APP_SRC(FSource), buffer);
        }
        gst_app_src_end_of_stream(GST_APP_SRC(FSource));
        GstSample* last = nullptr;
        while (GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(FSink), 10 * GST_SECOND)) {
            if (last)
                gst_sample_unref(last);
            last = sample;
        }
        return last;
    }

private:
    GstElement* FPipeline;
    GstElement* FSource;
    GstElement* FSink;
    bool FLinked = false;
};

// Frames of a source carry a rate; what comes out of RTP has none.
GstCaps* rawCaps(const char* format, int width, int height, const char* colorimetry = nullptr) {
    GstCaps* caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, format, "width", G_TYPE_INT, width,
                                        "height", G_TYPE_INT, height, nullptr);
    if (colorimetry)
        gst_caps_set_simple(caps, "colorimetry", G_TYPE_STRING, colorimetry, nullptr);
    return caps;
}

// A frame of one colour as the screen source hands it to the encoder: BGRx.
std::vector<std::uint8_t> screenPicture(int width, int height, const Rgb& colour) {
    std::vector<std::uint8_t> picture(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t at = 0; at < picture.size(); at += 4) {
        picture[at] = static_cast<std::uint8_t>(colour.blue);
        picture[at + 1] = static_cast<std::uint8_t>(colour.green);
        picture[at + 2] = static_cast<std::uint8_t>(colour.red);
        picture[at + 3] = 255;
    }
    return picture;
}

// A planar 4:2:0 frame of one colour converted by `matrix`, as a plain sender makes it.
std::vector<std::uint8_t> plainPicture(int width, int height, const Rgb& colour, const Matrix& matrix) {
    GstVideoInfo info;
    gst_video_info_set_format(&info, GST_VIDEO_FORMAT_I420, width, height);
    std::vector<std::uint8_t> picture(GST_VIDEO_INFO_SIZE(&info));
    const Yuv yuv = toYuv(colour, matrix);
    const int levels[] = {yuv.y, yuv.u, yuv.v};
    for (guint plane = 0; plane < 3; ++plane) {
        const int rows = plane == 0 ? height : (height + 1) / 2;
        std::memset(picture.data() + GST_VIDEO_INFO_PLANE_OFFSET(&info, plane), levels[plane],
                    static_cast<std::size_t>(GST_VIDEO_INFO_PLANE_STRIDE(&info, plane)) * rows);
    }
    return picture;
}

// The centre of a decoded planar frame, converted by the matrix its caps name (BT.601 when they
// name none, as for VP8 and VP9 by definition).
Rgb plainCentre(GstSample* sample) {
    const GstStructure* structure = gst_caps_get_structure(gst_sample_get_caps(sample), 0);
    const gchar* named = gst_structure_get_string(structure, "colorimetry");
    const Matrix& matrix = named && std::string(named) == Bt709.colorimetry ? Bt709 : Bt601;
    GstVideoInfo info;
    gst_video_info_from_caps(&info, gst_sample_get_caps(sample));
    GstVideoFrame frame;
    if (!gst_video_frame_map(&frame, &info, gst_sample_get_buffer(sample), GST_MAP_READ))
        return {-1, -1, -1};
    const int x = info.width / 2, y = info.height / 2;
    auto level = [&](guint plane, int column, int row) {
        return static_cast<const std::uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, plane))
            [row * GST_VIDEO_FRAME_PLANE_STRIDE(&frame, plane) + column];
    };
    const Yuv yuv{level(0, x, y), level(1, x / 2, y / 2), level(2, x / 2, y / 2)};
    gst_video_frame_unmap(&frame);
    return toRgb(yuv, matrix);
}

// The centre of a frame as our renderers get it from what our decoder made.
Rgb renderedCentre(GstSample* sample) {
    Rgb centre{-1, -1, -1};
    auto renderers = std::make_shared<quol::FrameRenderers>([](std::function<void()> job) { job(); });
    quol::VideoRenderer renderer;
    renderer.frame = [&centre](const std::uint8_t* frame, int width, int height) {
        const std::uint8_t* pixel = frame + (static_cast<std::size_t>(height / 2) * width + width / 2) * 4;
        centre = Rgb{pixel[2], pixel[1], pixel[0]};
    };
    renderers->add(renderer);
    renderers->offer(sample);
    return centre;
}

struct ColourCase {
    const char* codec;
    int width, height;
    Rgb painted;
    const Matrix* sentWith;  // the matrix a plain sender converts by and names in its caps
};

std::string caseName(const ::testing::TestParamInfo<ColourCase>& info) {
    return std::string(info.param.codec) + "_" + std::to_string(info.param.height) + "_" + info.param.sentWith->colorimetry +
           "_" + std::to_string(info.index);
}

class VideoColourTest : public ::testing::TestWithParam<ColourCase> {
protected:
    static void SetUpTestSuite() { gst_init(nullptr, nullptr); }

    const quol::VideoCodec& codec() const { return *quol::VideoCodecs::byName(GetParam().codec); }
};

// One bin holding the encoder linked to the decoder, with the encoder's sink and the decoder's
// source as its own pads; nothing when the two do not link.
GstElement* EncoderThenDecoder(GstElement* encoder, GstElement* decoder) {
    GstElement* chain = gst_bin_new(nullptr);
    gst_bin_add_many(GST_BIN(chain), encoder, decoder, nullptr);
    if (!gst_element_link(encoder, decoder)) {
        gst_object_unref(chain);
        return nullptr;
    }
    GstPad* in = gst_element_get_static_pad(encoder, "sink");
    GstPad* out = gst_element_get_static_pad(decoder, "src");
    gst_element_add_pad(chain, gst_ghost_pad_new("sink", in));
    gst_element_add_pad(chain, gst_ghost_pad_new("src", out));
    gst_object_unref(in);
    gst_object_unref(out);
    return chain;
}

TEST_P(VideoColourTest, OurEncodingDecodesToThePaintedColourByTheCodecsMatrix) {
    const ColourCase& c = GetParam();
    if (c.sentWith != &Bt601)
        GTEST_SKIP() << "we send by one matrix only";
    GstElement* encoder = quol::VideoCodecs::makeEncoder(codec(), codec().payload, 8'000'000);
    ASSERT_NE(encoder, nullptr);
    GstElement* decoder = gst_parse_bin_from_description(plainDecoder(c.codec).c_str(), TRUE, nullptr);
    ASSERT_NE(decoder, nullptr);
    GstElement* chain = EncoderThenDecoder(encoder, decoder);
    ASSERT_NE(chain, nullptr);

    OneWay way(chain, rawCaps("BGRx", c.width, c.height), rawCaps("I420", c.width, c.height));
    GstSample* sample = way.run(screenPicture(c.width, c.height, c.painted));
    ASSERT_NE(sample, nullptr);
    const Rgb seen = plainCentre(sample);
    gst_sample_unref(sample);
    EXPECT_TRUE(near(seen, c.painted)) << "painted " << c.painted << ", a plain decoder shows " << seen;
}

TEST_P(VideoColourTest, APlainEncodingRendersAsThePaintedColour) {
    const ColourCase& c = GetParam();
    GstElement* encoder = gst_parse_bin_from_description(plainEncoder(c.codec).c_str(), TRUE, nullptr);
    ASSERT_NE(encoder, nullptr);
    GstElement* decoder = quol::VideoCodecs::makeDecoder(codec());
    ASSERT_NE(decoder, nullptr);
    GstElement* chain = EncoderThenDecoder(encoder, decoder);
    ASSERT_NE(chain, nullptr);

    OneWay way(chain, rawCaps("I420", c.width, c.height, c.sentWith->colorimetry), rawCaps("I420", c.width, c.height));
    GstSample* sample = way.run(plainPicture(c.width, c.height, c.painted, *c.sentWith));
    ASSERT_NE(sample, nullptr);
    const Rgb seen = renderedCentre(sample);
    gst_sample_unref(sample);
    EXPECT_TRUE(near(seen, c.painted)) << "painted " << c.painted << ", our renderer shows " << seen;
}

constexpr Rgb Red{200, 40, 40};
constexpr Rgb Sky{40, 160, 220};

// SD, where the framework's guess happens to be right, and the two HD sizes, where it is not.
// Only an H.264 stream names its matrix: a plain sender naming BT.709 must be followed.
INSTANTIATE_TEST_SUITE_P(
    Codecs, VideoColourTest,
    ::testing::Values(ColourCase{"VP8", 640, 480, Red, &Bt601}, ColourCase{"VP8", 1280, 720, Red, &Bt601},
                      ColourCase{"VP8", 1920, 1080, Sky, &Bt601}, ColourCase{"VP9", 640, 480, Sky, &Bt601},
                      ColourCase{"VP9", 1280, 720, Red, &Bt601}, ColourCase{"VP9", 1920, 1080, Red, &Bt601},
                      ColourCase{"H264", 640, 480, Red, &Bt601}, ColourCase{"H264", 1280, 720, Sky, &Bt601},
                      ColourCase{"H264", 1920, 1080, Red, &Bt601}, ColourCase{"H264", 1280, 720, Red, &Bt709}),
    caseName);

}  // namespace
