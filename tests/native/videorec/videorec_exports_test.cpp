// The recorder library bound by name as the program binds it: calls out of order fail cleanly,
// and frames appended in real time become a WMV2-in-ASF file that GStreamer's discoverer and a
// decoder read back with the recording's size, duration and frame rate.

#include "native/videorec/videorec.h"

#include <dlfcn.h>
#include <gst/gst.h>
#include <gst/pbutils/pbutils.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

struct EntryPoints {
#define ZR_MEMBER(name) decltype(&::name) name = nullptr;
    VIDEOREC_ENTRY_POINTS(ZR_MEMBER)
#undef ZR_MEMBER
};

// What a decoder nobody here wrote makes of a file.
struct FileFacts {
    std::string container;
    std::string video;
    int width = 0;
    int height = 0;
    double seconds = 0;
    int decodedFrames = 0;
};

FileFacts discover(const std::string& path) {
    FileFacts facts;
    GError* error = nullptr;
    GstDiscoverer* discoverer = gst_discoverer_new(30 * GST_SECOND, &error);
    EXPECT_NE(discoverer, nullptr);
    const std::string uri = "file://" + path;
    GstDiscovererInfo* info = gst_discoverer_discover_uri(discoverer, uri.c_str(), &error);
    EXPECT_EQ(error, nullptr) << (error ? error->message : "");
    g_clear_error(&error);
    if (info && gst_discoverer_info_get_result(info) == GST_DISCOVERER_OK) {
        facts.seconds = double(gst_discoverer_info_get_duration(info)) / GST_SECOND;
        GstDiscovererStreamInfo* top = gst_discoverer_info_get_stream_info(info);
        GstCaps* caps = gst_discoverer_stream_info_get_caps(top);
        facts.container = gst_structure_get_name(gst_caps_get_structure(caps, 0));
        gst_caps_unref(caps);
        gst_discoverer_stream_info_unref(top);
        GList* videos = gst_discoverer_info_get_video_streams(info);
        if (videos) {
            auto* video = GST_DISCOVERER_VIDEO_INFO(videos->data);
            facts.width = int(gst_discoverer_video_info_get_width(video));
            facts.height = int(gst_discoverer_video_info_get_height(video));
            GstCaps* videoCaps = gst_discoverer_stream_info_get_caps(GST_DISCOVERER_STREAM_INFO(video));
            gchar* text = gst_caps_to_string(videoCaps);
            facts.video = text;
            g_free(text);
            gst_caps_unref(videoCaps);
        }
        gst_discoverer_stream_info_list_free(videos);
    }
    if (info)
        gst_discoverer_info_unref(info);
    g_object_unref(discoverer);
    return facts;
}

int decodedFrames(const std::string& path) {
    const std::string description = "filesrc location=\"" + path + "\" ! decodebin ! fakesink name=sink signal-handoffs=true";
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
    EXPECT_EQ(error, nullptr) << (error ? error->message : "");
    g_clear_error(&error);
    if (!pipeline)
        return -1;
    int frames = 0;
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
    g_signal_connect(sink, "handoff", G_CALLBACK(+[](GstElement*, GstBuffer*, GstPad*, gpointer count) {
                         ++*static_cast<int*>(count);
                     }),
                     &frames);
    gst_object_unref(sink);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* end = gst_bus_timed_pop_filtered(bus, 60 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    EXPECT_TRUE(end && GST_MESSAGE_TYPE(end) == GST_MESSAGE_EOS);
    if (end)
        gst_message_unref(end);
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return frames;
}

class VideoRecExports : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        gst_init(nullptr, nullptr);
        Library = dlopen(ZR_VIDEOREC_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(Library, nullptr) << dlerror();
#define ZR_BIND(name) Api.name = reinterpret_cast<decltype(&::name)>(dlsym(Library, #name));
        VIDEOREC_ENTRY_POINTS(ZR_BIND)
#undef ZR_BIND
    }

    void SetUp() override {
        ASSERT_EQ(Api.Initialize(), 0);
        Folder = std::filesystem::temp_directory_path() / ("zr-videorec-" + std::to_string(::getpid()));
        std::filesystem::create_directories(Folder);
    }
    void TearDown() override {
        Api.Finalize();
        std::filesystem::remove_all(Folder);
    }

    static inline void* Library = nullptr;
    static inline EntryPoints Api;
    std::filesystem::path Folder;
};

std::vector<uint8_t> paintedFrame(int width, int height, int shade) {
    std::vector<uint8_t> pixels(size_t(width) * height * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = uint8_t(shade);
        pixels[i + 1] = uint8_t(255 - shade);
        pixels[i + 2] = uint8_t((i / 4) % 256);
    }
    return pixels;
}

}  // namespace

TEST_F(VideoRecExports, OnlyTheSevenEntriesAreExported) {
    int resolved = 0;
#define ZR_CHECK(name) \
    EXPECT_NE(dlsym(Library, #name), nullptr) << #name; \
    ++resolved;
    VIDEOREC_ENTRY_POINTS(ZR_CHECK)
#undef ZR_CHECK
    EXPECT_EQ(resolved, VIDEOREC_ENTRY_POINT_COUNT);
    EXPECT_EQ(dlsym(Library, "_ZN8videorec11WmvRecorder5startERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEEiiii"), nullptr);
    EXPECT_EQ(dlsym(Library, "gst_init"), dlsym(RTLD_DEFAULT, "gst_init")) << "GStreamer is linked, not carried";
}

TEST_F(VideoRecExports, CallsOutOfOrderOrWithUnknownIndexesFailWithoutHarm) {
    const std::vector<uint8_t> frame = paintedFrame(64, 48, 10);
    const std::string file = (Folder / "never.wmv").string();
    EXPECT_NE(Api.VideoRecAppendFrame(12345, frame.data()), 0);
    EXPECT_NE(Api.VideoRecStopRecordingVideo(12345), 0);
    EXPECT_NE(Api.VideoRecStartRecordingVideo(12345, file.c_str(), 64, 48, 10, 500000), 0);
    EXPECT_NE(Api.DestroyVideoRec(12345), 0);
    EXPECT_NE(Api.CreateVideoRec(nullptr), 0);

    int32_t index = 0;
    ASSERT_EQ(Api.CreateVideoRec(&index), 0);
    EXPECT_NE(Api.VideoRecAppendFrame(index, frame.data()), 0) << "a frame before the start";
    EXPECT_NE(Api.VideoRecStopRecordingVideo(index), 0) << "a stop before the start";
    struct Case { const char* what; const char* name; int32_t width, height, fps, bitrate; };
    for (const Case& bad : {Case{"no name", nullptr, 64, 48, 10, 500000}, Case{"zero width", file.c_str(), 0, 48, 10, 500000},
                            Case{"negative height", file.c_str(), 64, -1, 10, 500000},
                            Case{"zero rate", file.c_str(), 64, 48, 0, 500000}, Case{"zero bit rate", file.c_str(), 64, 48, 10, 0},
                            Case{"huge frame", file.c_str(), 1 << 20, 1 << 20, 10, 500000},
                            Case{"unwritable folder", "/proc/zr-no-such/x.wmv", 64, 48, 10, 500000}})
        EXPECT_NE(Api.VideoRecStartRecordingVideo(index, bad.name, bad.width, bad.height, bad.fps, bad.bitrate), 0) << bad.what;
    ASSERT_EQ(Api.VideoRecStartRecordingVideo(index, file.c_str(), 64, 48, 10, 500000), 0);
    EXPECT_NE(Api.VideoRecStartRecordingVideo(index, file.c_str(), 64, 48, 10, 500000), 0) << "a second start";
    EXPECT_NE(Api.VideoRecAppendFrame(index, nullptr), 0);
    EXPECT_EQ(Api.VideoRecAppendFrame(index, frame.data()), 0);
    EXPECT_EQ(Api.VideoRecStopRecordingVideo(index), 0);
    EXPECT_NE(Api.VideoRecStopRecordingVideo(index), 0) << "a second stop";
    EXPECT_EQ(Api.DestroyVideoRec(index), 0);
    EXPECT_NE(Api.DestroyVideoRec(index), 0) << "a destroyed index";

    int32_t next = 0;
    ASSERT_EQ(Api.CreateVideoRec(&next), 0);
    EXPECT_NE(next, index) << "indexes are not reused";
    ASSERT_EQ(Api.Finalize(), 0);
    EXPECT_NE(Api.CreateVideoRec(&next), 0) << "after Finalize";
    EXPECT_NE(Api.DestroyVideoRec(next), 0) << "after Finalize";
    EXPECT_NE(Api.Finalize(), 0) << "a second Finalize";
}

TEST_F(VideoRecExports, FramesAppendedInRealTimeBecomeAPlayableWmvFile) {
    constexpr int Width = 320, Height = 240, Fps = 10, Frames = 50;
    const std::string file = (Folder / u8"Aufnahme-é.wmv").string();
    int32_t index = 0;
    ASSERT_EQ(Api.CreateVideoRec(&index), 0);
    ASSERT_EQ(Api.VideoRecStartRecordingVideo(index, file.c_str(), Width, Height, Fps, 1000000), 0);
    const auto started = std::chrono::steady_clock::now();
    for (int frame = 0; frame < Frames; ++frame) {
        const std::vector<uint8_t> pixels = paintedFrame(Width, Height, frame * 5);
        std::this_thread::sleep_until(started + std::chrono::milliseconds(100 * frame));
        ASSERT_EQ(Api.VideoRecAppendFrame(index, pixels.data()), 0);
    }
    std::this_thread::sleep_until(started + std::chrono::milliseconds(100 * Frames));
    ASSERT_EQ(Api.VideoRecStopRecordingVideo(index), 0);
    ASSERT_EQ(Api.DestroyVideoRec(index), 0);

    ASSERT_TRUE(std::filesystem::exists(file));
    const FileFacts facts = discover(file);
    EXPECT_EQ(facts.container, "video/x-ms-asf");
    EXPECT_NE(facts.video.find("video/x-wmv"), std::string::npos) << facts.video;
    EXPECT_NE(facts.video.find("wmvversion=(int)2"), std::string::npos) << facts.video;
    EXPECT_EQ(facts.width, Width);
    EXPECT_EQ(facts.height, Height);
    EXPECT_NEAR(facts.seconds, 5.0, 0.6);
    // videorate evens out the machine's timing: about one picture per tenth of a second.
    EXPECT_NEAR(decodedFrames(file), Frames, 6);
}

TEST_F(VideoRecExports, DestroyingOrFinalizingDuringARecordingStillFinishesTheFile) {
    const std::vector<uint8_t> pixels = paintedFrame(96, 64, 100);
    std::vector<std::string> files;
    for (int i = 0; i < 2; ++i) {
        files.push_back((Folder / ("open-" + std::to_string(i) + ".wmv")).string());
        int32_t index = 0;
        ASSERT_EQ(Api.CreateVideoRec(&index), 0);
        ASSERT_EQ(Api.VideoRecStartRecordingVideo(index, files.back().c_str(), 96, 64, 15, 400000), 0);
        for (int frame = 0; frame < 5; ++frame)
            ASSERT_EQ(Api.VideoRecAppendFrame(index, pixels.data()), 0);
        if (i == 0) {
            ASSERT_EQ(Api.DestroyVideoRec(index), 0);
        }
    }
    ASSERT_EQ(Api.Finalize(), 0);
    for (const std::string& file : files) {
        const FileFacts facts = discover(file);
        EXPECT_EQ(facts.container, "video/x-ms-asf") << file;
        EXPECT_EQ(facts.width, 96) << file;
    }
}
