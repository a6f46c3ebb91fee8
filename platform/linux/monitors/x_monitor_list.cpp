#include "platform/x_monitor_list.h"

#include "platform/x_guarded_display.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

std::mutex& XRandRLock() {
    static std::mutex lock;
    return lock;
}

std::vector<MonitorArea> ListXMonitors(Display* display) {
    std::vector<MonitorArea> monitors;
    if (!display)
        return monitors;
    std::lock_guard guard(XRandRLock());
    int count = 0;
    XRRMonitorInfo* list = XRRGetMonitors(display, DefaultRootWindow(display), True, &count);
    for (int i = 0; i < count; ++i) {
        MonitorArea area;
        area.x = list[i].x;
        area.y = list[i].y;
        area.width = list[i].width;
        area.height = list[i].height;
        if (char* name = list[i].name != None ? XGetAtomName(display, list[i].name) : nullptr) {
            area.name = name;
            XFree(name);
        }
        area.primary = list[i].primary != 0;
        for (int output = 0; output < list[i].noutput; ++output)
            if (list[i].outputs[output] != None)
                area.outputs.push_back(list[i].outputs[output]);
        monitors.push_back(std::move(area));
    }
    if (list)
        XRRFreeMonitors(list);
    return monitors;
}

std::vector<MonitorArea> ListXMonitors(const std::string& displayName) {
    std::atomic<bool> lost{false};
    Display* display = OpenGuardedXDisplay(displayName, &lost);
    if (!display)
        return {};
    auto monitors = ListXMonitors(display);
    CloseGuardedXDisplay(display);
    if (lost)
        monitors.clear();
    return monitors;
}
