/* libQUOLVideoRec.so: the session recorder's C interface.
 *
 * The program loads the library at run time and binds these seven entries by name, in the order
 * of VIDEOREC_ENTRY_POINTS. Every result is 0 on success; an unknown recorder index or a call out
 * of order (a frame before a start, a second start, anything before Initialize) answers a
 * non-zero code and changes nothing.
 *
 * Order of use: Initialize once; per recording CreateVideoRec, VideoRecStartRecordingVideo, any
 * number of VideoRecAppendFrame, VideoRecStopRecordingVideo, DestroyVideoRec; Finalize at the end.
 * A frame is width x height pixels of 4 bytes (B, G, R, unused), rows of width x 4 bytes, top down.
 * File names are UTF-8. */
#ifndef ZANDREX_NATIVE_VIDEOREC_VIDEOREC_H
#define ZANDREX_NATIVE_VIDEOREC_VIDEOREC_H

#include <stdint.h>

#if defined(__GNUC__)
#define VIDEOREC_API __attribute__((visibility("default")))
#else
#define VIDEOREC_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

VIDEOREC_API int32_t Initialize(void);
VIDEOREC_API int32_t Finalize(void);
VIDEOREC_API int32_t CreateVideoRec(int32_t* index);
VIDEOREC_API int32_t DestroyVideoRec(int32_t index);
VIDEOREC_API int32_t VideoRecStartRecordingVideo(int32_t index, const char* fileName, int32_t width, int32_t height,
                                                 int32_t fps, int32_t bitrate);
VIDEOREC_API int32_t VideoRecAppendFrame(int32_t index, const uint8_t* pixels);
VIDEOREC_API int32_t VideoRecStopRecordingVideo(int32_t index);

/* Result codes besides 0. */
#define VIDEOREC_NOT_INITIALISED 1
#define VIDEOREC_UNKNOWN_INDEX 2
#define VIDEOREC_OUT_OF_ORDER 3
#define VIDEOREC_BAD_ARGUMENT 4
#define VIDEOREC_PIPELINE_FAILED 5

/* Every entry point above, in binding order: X(name) once per name. */
#define VIDEOREC_ENTRY_POINTS(X)                                                                   \
    X(Initialize) X(Finalize) X(CreateVideoRec) X(DestroyVideoRec) X(VideoRecStartRecordingVideo)  \
    X(VideoRecAppendFrame) X(VideoRecStopRecordingVideo)

#define VIDEOREC_ENTRY_POINT_COUNT 7

#ifdef __cplusplus
}
#endif

#endif /* ZANDREX_NATIVE_VIDEOREC_VIDEOREC_H */
