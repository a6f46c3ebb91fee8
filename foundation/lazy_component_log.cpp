#include "foundation/lazy_component_log.h"

#include "foundation/zrtc_txt_file_log.h"

LazyComponentLog::LazyComponentLog(QString Name) : FName(std::move(Name)) {}

LazyComponentLog::~LazyComponentLog() = default;

bool LazyComponentLog::SetActive(bool Value) {
    bool made = false;
    if (Value) {
        std::lock_guard lock(FMakeLock);
        if (!FFile) {
            FFile = std::make_unique<ZRTC::TTxtFileLog>(FFolder.get() + FName, QStringLiteral(".log"), true);
            FLog = FFile.get();
            made = true;
        }
    }
    FActive = Value;
    return made;
}

bool LazyComponentLog::Wanted(bool Error, bool WriteHowever) const {
    return FActive.load() && FLog.load() && (Error || WriteHowever || FDebugOn.load());
}

void LazyComponentLog::Write(const QString& Text, bool Error, bool WriteHowever) const {
    if (!Wanted(Error, WriteHowever))
        return;
    if (ZRTC::TTxtFileLog* log = FLog.load())
        log->Log(Text);
}
