#include "desktopcontrol/session/session_event_table.h"

TZRTCDesktopControlEventsPtr SessionEventTable::Current() const {
    std::lock_guard lock(FLock);
    return FTable;
}

void SessionEventTable::Set(const TZRTCDesktopControlEvents& Events) {
    auto table = std::make_shared<const TZRTCDesktopControlEvents>(Events);
    std::lock_guard lock(FLock);
    FTable = std::move(table);
}

void SessionEventTable::Edit(const std::function<void(TZRTCDesktopControlEvents&)>& Change) {
    std::lock_guard edit(FEditLock);
    TZRTCDesktopControlEvents table = *Current();
    Change(table);
    Set(table);
}
