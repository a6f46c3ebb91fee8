#pragma once
// The table of the session's event handlers (desktop_control_events.h), published read-only: a
// raising thread takes the table current at that moment, an edit replaces it as a whole. Shared
// by the facade and every service that raises an event. Any thread.

#include "desktopcontrol/desktop_control_events.h"

#include <functional>
#include <mutex>

class SessionEventTable {
public:
    TZRTCDesktopControlEventsPtr Current() const;
    void Set(const TZRTCDesktopControlEvents& Events);
    // Edits run one at a time, each on a copy of the table current when it starts.
    void Edit(const std::function<void(TZRTCDesktopControlEvents&)>& Change);

private:
    mutable std::mutex FLock;  // guards FTable (the pointer; a table never changes once published)
    TZRTCDesktopControlEventsPtr FTable = std::make_shared<const TZRTCDesktopControlEvents>();
    std::mutex FEditLock;      // serialises Edit
};
