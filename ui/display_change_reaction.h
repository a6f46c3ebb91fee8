#pragma once
// What the main window does when the session's display changed (the display-change message of
// the window procedure): the stored screen size and monitor count follow the display and the
// signalling server is told; connected controllers get the new monitor list with the primary
// monitor, or the new size. Main thread.

#include "desktopcontrol/desktop_control_types.h"

#include <cstdint>
#include <functional>
#include <vector>

struct DisplayChangeParts {
    // The desktop control's monitor list (GetMonitorInfo), read afresh.
    std::function<std::vector<ZRTCMonitor>()> monitors{};
    // Controllers connected to the desktop control.
    std::function<int32_t()> controllersConnected{};
    // SendMonitorsUpdate with the primary monitor's index.
    std::function<void(int32_t activeMonitor)> sendMonitorsUpdate{};
    // SendChangeResolution with the new size.
    std::function<void(int32_t width, int32_t height)> sendChangeResolution{};
    // "updatedisplaysettings" to the signalling server (UpdateDisplaySettings).
    std::function<void()> updateDisplaySettings{};
};

// `width` and `height` are the screen's size as the display reported it; the primary monitor's
// size takes their place when the list marks one, since the stored screen size is the primary
// monitor's (as the window's creation read it). A list that comes back empty (the display did
// not answer) changes nothing: a display that cannot be asked has not lost its monitors.
void ReactToDisplayChange(int32_t width, int32_t height, const DisplayChangeParts& Parts);
