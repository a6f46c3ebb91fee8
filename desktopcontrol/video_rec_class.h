#pragma once
// The recorder library binding and one recorder instance of it (libQUOLVideoRec.so).
//
// The library is loaded once per process by the session component and bound entry by entry in
// the order of VIDEOREC_ENTRY_POINTS; every recorder instance then creates its own recorder in it.

#include "foundation/zrtc_txt_file_log.h"

#include <QString>
#include <cstdint>
#include <memory>

class TVideoRecClass {
public:
    static inline const QString LibraryName = QStringLiteral("libQUOLVideoRec.so");

    // Loads the library from one absolute path (ChooseLibraryPath with DllPath as the folder: never
    // the working folder nor the loader's search path), binds all seven entries and calls
    // Initialize. False with MsgErr set when the load or a binding failed; False with MsgErr
    // unchanged when Initialize answered non-zero. Any thread; serialised.
    static bool InitializeWrapper(const QString& DllPath, QString& MsgErr);
    // Finalize; on success the library is forgotten (it stays mapped: its threads and GStreamer
    // types must outlive any caller). Exceptions are swallowed.
    static void FinalizeWrapper();
    static bool Loaded();

    // Opens LogPath + "ZRTC_VideoRec" (dated, ".log") when LogActive; creates the library's recorder.
    TVideoRecClass(const QString& LogPath, bool LogActive);
    ~TVideoRecClass();
    TVideoRecClass(const TVideoRecClass&) = delete;
    TVideoRecClass& operator=(const TVideoRecClass&) = delete;

    // FileName is UTF-8. The results are the library's codes (0 = success); without the library
    // they are non-zero.
    int32_t StartRecordingVideo(const char* FileName, int32_t Width, int32_t Height, int32_t Fps, int32_t Bitrate);
    int32_t AppendFrame(const uint8_t* Src);
    int32_t StopRecordingVideo();

    int32_t FPS() const { return _fps; }

private:
    void Log(const QString& Text);

    int32_t _FIndex = -1;
    bool _logActive = false;
    QString _LogPath;
    std::unique_ptr<ZRTC::TTxtFileLog> _logControl;
    int32_t _fps = 0;
};
