/* A recorder library that records nothing, for the loader's tests: every entry answers 0, and with
 * VIDEOREC_STUB_LACKS_ONE the frame entry is missing. */
#include "native/videorec/videorec.h"

int32_t Initialize(void) { return 0; }
int32_t Finalize(void) { return 0; }
int32_t CreateVideoRec(int32_t* index) {
    *index = 1;
    return 0;
}
int32_t DestroyVideoRec(int32_t index) { return index == 1 ? 0 : 1; }
int32_t VideoRecStartRecordingVideo(int32_t index, const char* fileName, int32_t width, int32_t height, int32_t fps,
                                    int32_t bitrate) {
    (void)fileName, (void)width, (void)height, (void)fps, (void)bitrate;
    return index == 1 ? 0 : 1;
}
#ifndef VIDEOREC_STUB_LACKS_ONE
int32_t VideoRecAppendFrame(int32_t index, const uint8_t* pixels) { return index == 1 && pixels ? 0 : 1; }
#endif
int32_t VideoRecStopRecordingVideo(int32_t index) { return index == 1 ? 0 : 1; }
