#include "desktopcontrol/video_rec_class.h"

#include "foundation/exception_text.h"
#include "foundation/trusted_library_file.h"
#include "native/videorec/videorec.h"
#include "platform/process_info.h"
#include "transport/safe_library_load.h"

#include <QFile>
#include <QFileInfo>
#include <dlfcn.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <mutex>

namespace {

struct Entries {
#define ZR_MEMBER(name) decltype(&::name) name = nullptr;
    VIDEOREC_ENTRY_POINTS(ZR_MEMBER)
#undef ZR_MEMBER
};

// The one binding of the process. The library is never closed: a recorder thread may still be
// inside it when the binding is forgotten, so the pointers stay callable after FinalizeWrapper.
struct Binding {
    std::mutex Lock;
    QString Folder;
    void* Handle = nullptr;
    Entries Api;
};

Binding& TheBinding() {
    static Binding binding;
    return binding;
}

// A copy of the bound entries (all empty while not loaded).
Entries CurrentEntries() {
    Binding& binding = TheBinding();
    std::lock_guard guard(binding.Lock);
    return binding.Handle ? binding.Api : Entries{};
}

QString ProgramFolder() {
    return QFileInfo(IProcessInfo::create()->executablePath()).absolutePath();
}

// "Can not load : <path> MSG:  Codice: <code> <message>", as the program's logs have always said.
QString LoadFailure(const QString& Path, int Code, const QString& Message) {
    return QStringLiteral("Can not load : ") + Path + QStringLiteral(" MSG: ") + QStringLiteral(" Codice: ") +
           QString::number(Code) + QLatin1Char(' ') + Message;
}

// Loads and binds; the error text, or empty on success. Binding's lock held.
QString LoadAndBind(Binding& binding) {
    const QString path = ChooseLibraryPath(TVideoRecClass::LibraryName, binding.Folder, ProgramFolder());
    if (!QFileInfo(path).isAbsolute() || !QFileInfo::exists(path))
        return LoadFailure(path, ENOENT, QString::fromLocal8Bit(std::strerror(ENOENT)));
    errno = 0;
    QString message;
    void* handle = LoadTrustedLibrary(path, RTLD_NOW | RTLD_LOCAL, message);
    if (!handle)
        return LoadFailure(path, errno, message);
    Entries api;
    QString missing;
#define ZR_BIND(name)                                                                            \
    if (missing.isEmpty()) {                                                                     \
        api.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name));                    \
        if (!api.name)                                                                           \
            missing = QStringLiteral(#name);                                                     \
    }
    VIDEOREC_ENTRY_POINTS(ZR_BIND)
#undef ZR_BIND
    if (!missing.isEmpty()) {
        dlclose(handle);
        return missing + QStringLiteral(" : ") + QStringLiteral("Load %1 failed!").arg(missing);
    }
    binding.Handle = handle;
    binding.Api = api;
    return QString();
}

}  // namespace

bool TVideoRecClass::InitializeWrapper(const QString& DllPath, QString& MsgErr) {
    try {
        Binding& binding = TheBinding();
        decltype(&::Initialize) initialize = nullptr;
        {
            std::lock_guard guard(binding.Lock);
            if (!DllPath.isEmpty())
                binding.Folder = DllPath;
            if (!binding.Handle) {
                const QString error = LoadAndBind(binding);
                if (!error.isEmpty()) {
                    MsgErr = error;
                    return false;
                }
            }
            initialize = binding.Api.Initialize;
        }
        return initialize() == 0;
    } catch (const std::exception& error) {
        MsgErr = QString::fromLocal8Bit(error.what());
        return false;
    }
}

void TVideoRecClass::FinalizeWrapper() {
    try {
        Binding& binding = TheBinding();
        std::lock_guard guard(binding.Lock);
        if (binding.Handle && binding.Api.Finalize() == 0) {
            binding.Handle = nullptr;
            binding.Api = Entries{};
        }
    } catch (...) {
        LogCaughtException(QStringLiteral("TVideoRecClass.FinalizeWrapper"));
    }
}

bool TVideoRecClass::Loaded() {
    Binding& binding = TheBinding();
    std::lock_guard guard(binding.Lock);
    return binding.Handle != nullptr;
}

TVideoRecClass::TVideoRecClass(const QString& LogPath, bool LogActive) : _logActive(LogActive), _LogPath(LogPath) {
    if (_logActive)
        _logControl = std::make_unique<ZRTC::TTxtFileLog>(_LogPath + QStringLiteral("ZRTC_VideoRec"),
                                                          QStringLiteral(".log"), true);
    const Entries api = CurrentEntries();
    if (!api.CreateVideoRec || api.CreateVideoRec(&_FIndex) != 0) {
        _FIndex = -1;
        Log(QStringLiteral("[Create] : CreateVideoRec failed"));
    }
}

TVideoRecClass::~TVideoRecClass() {
    const Entries api = CurrentEntries();
    if (!api.DestroyVideoRec || api.DestroyVideoRec(_FIndex) != 0)
        Log(QStringLiteral("[Destroy] : DestroyVideoRec failed"));
}

int32_t TVideoRecClass::StartRecordingVideo(const char* FileName, int32_t Width, int32_t Height, int32_t Fps,
                                            int32_t Bitrate) {
    _fps = Fps;
    const Entries api = CurrentEntries();
    return api.VideoRecStartRecordingVideo
               ? api.VideoRecStartRecordingVideo(_FIndex, FileName, Width, Height, Fps, Bitrate)
               : VIDEOREC_NOT_INITIALISED;
}

int32_t TVideoRecClass::AppendFrame(const uint8_t* Src) {
    const Entries api = CurrentEntries();
    return api.VideoRecAppendFrame ? api.VideoRecAppendFrame(_FIndex, Src) : VIDEOREC_NOT_INITIALISED;
}

int32_t TVideoRecClass::StopRecordingVideo() {
    const Entries api = CurrentEntries();
    return api.VideoRecStopRecordingVideo ? api.VideoRecStopRecordingVideo(_FIndex) : VIDEOREC_NOT_INITIALISED;
}

void TVideoRecClass::Log(const QString& Text) {
    if (_logActive && _logControl)
        _logControl->Log(Text);
}
