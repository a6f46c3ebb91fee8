#pragma once
// The native real-time library as the program sees it: one process-wide binding table holding a
// pointer to each of its entry points, bound all or nothing. Every other part of the transport
// calls the library only through RtcApi().

#include "native/quol/rtc.h"

#include <QString>

// The file name of the native real-time library, looked for in RtcLibraryFolder or beside the program.
inline constexpr char RtcLibraryFileName[] = "libZandrexQUOL.so";

// One pointer per entry point, named and typed as the entry point; all null while not loaded.
struct RtcEntryPoints {
#define ZR_RTC_ENTRY_POINT_MEMBER(name) decltype(&::name) name = nullptr;
    RTC_ENTRY_POINTS(ZR_RTC_ENTRY_POINT_MEMBER)
#undef ZR_RTC_ENTRY_POINT_MEMBER
    // Our own addition, bound when the library has it (null otherwise).
    decltype(&::rtc_wait_buffered_amount) rtc_wait_buffered_amount = nullptr;
};

// The table shared by every user of the library. Written only by LoadRtcLibrary and
// UnloadRtcLibrary, on the main thread while nothing else uses the library; read from any thread.
const RtcEntryPoints& RtcApi();

// True while the library is loaded (a failed binding unloads it again).
bool RtcLibraryLoaded();

// Loads the library (when not yet loaded) and binds all 75 entry points by their exact names,
// and our own additions where the library has them.
// True only when every name resolved; ErrorText is then empty. Otherwise ErrorText is the load
// diagnosis of LoadLibraryWithSafeSearch, or the names that did not resolve joined by ", " (the
// library is then unloaded again). Never throws. Main thread.
bool LoadRtcLibrary(QString& ErrorText);

// Frees the library and clears every entry of the table; does nothing when not loaded. Main thread.
void UnloadRtcLibrary();
