// The exported C entries: each answers a code and never lets an exception reach the caller.
#include "native/videorec/recorder_log.h"
#include "native/videorec/recorder_table.h"
#include "native/videorec/videorec.h"

#include <exception>
#include <string>

namespace {

template <typename Body>
int32_t shielded(const char* where, Body body) noexcept {
    try {
        return body();
    } catch (const std::exception& error) {
        videorec::logLine(std::string("[") + where + "] EX " + error.what());
    } catch (...) {
        videorec::logLine(std::string("[") + where + "] EX unknown exception");
    }
    return VIDEOREC_PIPELINE_FAILED;
}

template <typename Call>
int32_t onRecorder(const char* where, int32_t index, Call call) noexcept {
    return shielded(where, [&] {
        auto recorder = videorec::RecorderTable::instance().find(index);
        return recorder ? call(*recorder) : int32_t(VIDEOREC_UNKNOWN_INDEX);
    });
}

}  // namespace

extern "C" {

int32_t Initialize(void) {
    return shielded("Initialize", [] { return videorec::RecorderTable::instance().initialize(); });
}

int32_t Finalize(void) {
    return shielded("Finalize", [] { return videorec::RecorderTable::instance().finalize(); });
}

int32_t CreateVideoRec(int32_t* index) {
    return shielded("CreateVideoRec", [&] { return videorec::RecorderTable::instance().create(index); });
}

int32_t DestroyVideoRec(int32_t index) {
    return shielded("DestroyVideoRec", [&] { return videorec::RecorderTable::instance().destroy(index); });
}

int32_t VideoRecStartRecordingVideo(int32_t index, const char* fileName, int32_t width, int32_t height, int32_t fps,
                                    int32_t bitrate) {
    return onRecorder("VideoRecStartRecordingVideo", index, [&](videorec::WmvRecorder& recorder) {
        return fileName ? recorder.start(fileName, width, height, fps, bitrate) : int32_t(VIDEOREC_BAD_ARGUMENT);
    });
}

int32_t VideoRecAppendFrame(int32_t index, const uint8_t* pixels) {
    return onRecorder("VideoRecAppendFrame", index, [&](videorec::WmvRecorder& recorder) { return recorder.append(pixels); });
}

int32_t VideoRecStopRecordingVideo(int32_t index) {
    return onRecorder("VideoRecStopRecordingVideo", index, [](videorec::WmvRecorder& recorder) { return recorder.stop(); });
}

}  // extern "C"
