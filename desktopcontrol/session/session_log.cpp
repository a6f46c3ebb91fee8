#include "desktopcontrol/session/session_log.h"

#include "foundation/exception_text.h"
#include "foundation/zrtc_txt_file_log.h"
#include "transport/peer_interface.h"

void SessionLog::Write(const QString& Line, bool Error, bool WriteHowever) {
    if (!FActive.load() || !(FDebugOn.load() || Error || WriteHowever))
        return;
    const std::shared_ptr<ZRTC::TTxtFileLog> file = File();
    if (!file)
        return;
    try {
        file->Log(Line);
    } catch (...) {
        // Every later line would fail the same way: once per kind is enough.
        LogCaughtExceptionOnce(QStringLiteral("TZRTCDesktopControl.WriteLog"));
    }
}

void SessionLog::Received(const char* Handler, const std::shared_ptr<IPeer>& Sender, qsizetype Size) {
    if (DebugOn())
        Write(QStringLiteral("[%1] %2 %3 bytes").arg(QLatin1String(Handler), Sender->GetIdPeer()).arg(Size), false);
}

void SessionLog::SetActive(bool Value) {
    FActive.store(Value);
    const QString folder = FFolder;
    if (folder.isEmpty())
        return;
    std::lock_guard lock(FFileLock);
    if (!FFile)
        FFile = std::make_shared<ZRTC::TTxtFileLog>(folder + QStringLiteral("ZRTC_DControl"), QStringLiteral(".log"),
                                                    true);
}

bool SessionLog::Drain(std::chrono::milliseconds limit) {
    const std::shared_ptr<ZRTC::TTxtFileLog> file = File();
    return !file || file->Drain(limit);
}

void SessionLog::Close(std::chrono::milliseconds limit) {
    std::shared_ptr<ZRTC::TTxtFileLog> file;
    {
        std::lock_guard lock(FFileLock);
        file = std::move(FFile);
    }
    if (file)
        file->Drain(limit);
}

std::shared_ptr<ZRTC::TTxtFileLog> SessionLog::File() const {
    std::lock_guard lock(FFileLock);
    return FFile;
}
