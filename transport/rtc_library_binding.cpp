#include "transport/rtc_library_binding.h"

#include "foundation/program_log.h"
#include "transport/safe_library_load.h"

#include <QStringList>
#include <dlfcn.h>
#include <exception>

namespace {

void* LibraryHandle = nullptr;
RtcEntryPoints EntryPoints;

// Binds every entry point; returns the names that did not resolve.
QStringList BindEntryPoints(void* Handle) {
    QStringList missing;
#define ZR_RTC_BIND(name)                                                                \
    EntryPoints.name = reinterpret_cast<decltype(EntryPoints.name)>(dlsym(Handle, #name)); \
    if (EntryPoints.name == nullptr)                                                     \
        missing << QStringLiteral(#name);
    RTC_ENTRY_POINTS(ZR_RTC_BIND)
#undef ZR_RTC_BIND
    EntryPoints.rtc_wait_buffered_amount =
        reinterpret_cast<decltype(EntryPoints.rtc_wait_buffered_amount)>(dlsym(Handle, "rtc_wait_buffered_amount"));
    return missing;
}

}  // namespace

const RtcEntryPoints& RtcApi() { return EntryPoints; }

bool RtcLibraryLoaded() { return LibraryHandle != nullptr; }

bool LoadRtcLibrary(QString& ErrorText) {
    ErrorText.clear();
    try {
        if (LibraryHandle == nullptr) {
            LibraryHandle = LoadLibraryWithSafeSearch(QString::fromLatin1(RtcLibraryFileName), ErrorText);
            if (LibraryHandle == nullptr)
                return false;
        }
        const QStringList missing = BindEntryPoints(LibraryHandle);
        if (missing.isEmpty())
            return true;
        ErrorText = missing.join(QStringLiteral(", "));
    } catch (const std::exception& e) {
        ErrorText = QString::fromLocal8Bit(e.what());
        GF_WriteLog(QStringLiteral("[LoadRtcLibrary] EX ") + ErrorText, true);
    }
    UnloadRtcLibrary();
    return false;
}

void UnloadRtcLibrary() {
    if (LibraryHandle == nullptr)
        return;
    EntryPoints = RtcEntryPoints{};
    dlclose(LibraryHandle);
    LibraryHandle = nullptr;
}
