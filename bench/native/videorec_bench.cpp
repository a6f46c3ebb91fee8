// The session recorder's cost: CPU time per 1920x1080 frame appended at 15 frames per second in
// real time, and the frames it dropped, beside the same encoder pipeline fed as fast as it goes
// by GStreamer's test source in the same run (the limit the recorder's own work adds to).

#include "native/videorec/wmv_recorder.h"

#include <benchmark/benchmark.h>
#include <gst/gst.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int Width = 1920, Height = 1080, Fps = 15, Frames = 45, Bitrate = 4000000;

double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

std::string ScratchFile(const char* name) {
    return "/tmp/zr-videorec-bench-" + std::to_string(::getpid()) + "-" + name + ".wmv";
}

void BM_RecorderFramesInRealTime(benchmark::State& state) {
    gst_init(nullptr, nullptr);
    std::vector<std::vector<uint8_t>> pictures;
    for (int shade : {40, 200})
        pictures.emplace_back(size_t(Width) * Height * 4, uint8_t(shade));
    for (auto _ : state) {
        const std::string file = ScratchFile("recorder");
        videorec::WmvRecorder recorder;
        const double cpuBefore = ProcessCpuSeconds();
        if (recorder.start(file, Width, Height, Fps, Bitrate) != 0) {
            state.SkipWithError("the recorder did not start");
            return;
        }
        const auto started = std::chrono::steady_clock::now();
        for (int frame = 0; frame < Frames; ++frame) {
            std::this_thread::sleep_until(started + std::chrono::microseconds(1000000 / Fps) * frame);
            recorder.append(pictures[frame % 2].data());
        }
        recorder.stop();
        const double cpu = ProcessCpuSeconds() - cpuBefore;
        state.counters["cpu_ms_per_frame"] = cpu * 1000 / Frames;
        state.counters["dropped_frames"] = double(recorder.droppedFrames());
        std::remove(file.c_str());
    }
}

void BM_SameEncoderFedByTestSource(benchmark::State& state) {
    gst_init(nullptr, nullptr);
    for (auto _ : state) {
        const std::string file = ScratchFile("testsource");
        const std::string description =
            "videotestsrc num-buffers=" + std::to_string(Frames) + " pattern=smpte ! video/x-raw,format=BGRx,width=" +
            std::to_string(Width) + ",height=" + std::to_string(Height) + ",framerate=" + std::to_string(Fps) +
            "/1 ! videorate ! videoconvert ! avenc_wmv2 bitrate=" + std::to_string(Bitrate) +
            " ! asfmux ! filesink location=" + file;
        GError* error = nullptr;
        GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
        if (!pipeline || error) {
            state.SkipWithError("the test pipeline did not build");
            g_clear_error(&error);
            return;
        }
        const double cpuBefore = ProcessCpuSeconds();
        gst_element_set_state(pipeline, GST_STATE_PLAYING);
        GstBus* bus = gst_element_get_bus(pipeline);
        GstMessage* end = gst_bus_timed_pop_filtered(bus, GST_CLOCK_TIME_NONE,
                                                     GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
        if (end)
            gst_message_unref(end);
        gst_object_unref(bus);
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
        state.counters["cpu_ms_per_frame"] = (ProcessCpuSeconds() - cpuBefore) * 1000 / Frames;
        std::remove(file.c_str());
    }
}

}  // namespace

BENCHMARK(BM_SameEncoderFedByTestSource)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RecorderFramesInRealTime)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
