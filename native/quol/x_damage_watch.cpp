#include "native/quol/x_damage_watch.h"

#include "native/quol/quol_log.h"
#include "platform/x_monitor_list.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <algorithm>
#include <mutex>

namespace quol {
namespace {

// More rectangles than this between two frames: the frame is taken whole anyway, and the list
// would only grow (a window scrolled line by line, a busy terminal).
constexpr std::size_t MaxRects = 256;

bool changesStructure(int type) {
    switch (type) {
    case MapNotify:
    case UnmapNotify:
    case ConfigureNotify:
    case DestroyNotify:
    case ReparentNotify:
    case CirculateNotify:
    case GravityNotify:
        return true;
    default:
        return false;
    }
}

}  // namespace

XDamageWatch::XDamageWatch(_XDisplay* display) : FDisplay(display) {}

XDamageWatch::~XDamageWatch() {
    if (!FOpen)
        return;
    // A window destroyed took its damage object with it: the error that freeing it again brings
    // is swallowed by the guarded connection.
    for (const auto& [drawable, damage] : FDamages)
        XDamageDestroy(FDisplay, damage);
    if (FFollowStructure)
        XSelectInput(FDisplay, DefaultRootWindow(FDisplay), NoEventMask);
    XSync(FDisplay, False);
}

bool XDamageWatch::open(bool followStructure) {
    int errorBase = 0, major = 0, minor = 0;
    {
        // Extension records of libXext, walked by other threads' opens and closes (x_monitor_list.h).
        std::lock_guard guard(XRandRLock());
        if (!XDamageQueryExtension(FDisplay, &FEventBase, &errorBase) || !XDamageQueryVersion(FDisplay, &major, &minor)) {
            logWarning("[XDamageWatch.open] the display has no DAMAGE: every frame is copied whole");
            return false;
        }
    }
    FOpen = true;
    FFollowStructure = followStructure;
    if (followStructure)
        XSelectInput(FDisplay, DefaultRootWindow(FDisplay), SubstructureNotifyMask);
    watch(DefaultRootWindow(FDisplay));
    return true;
}

void XDamageWatch::watch(unsigned long drawable) {
    if (!FOpen || FDamages.count(drawable))
        return;
    // Raw rectangles: each drawing is its own event and the server keeps no region to subtract.
    FDamages[drawable] = XDamageCreate(FDisplay, drawable, XDamageReportRawRectangles);
}

void XDamageWatch::keepOnly(const std::vector<unsigned long>& keep) {
    const unsigned long root = DefaultRootWindow(FDisplay);
    for (auto item = FDamages.begin(); item != FDamages.end();) {
        if (item->first == root || std::find(keep.begin(), keep.end(), item->first) != keep.end()) {
            ++item;
            continue;
        }
        XDamageDestroy(FDisplay, item->second);
        item = FDamages.erase(item);
    }
}

DrawableChanges XDamageWatch::collect() {
    DrawableChanges changes;
    std::size_t count = 0;
    // XPending flushes and reads what the socket holds; a lost connection reports nothing.
    while (XPending(FDisplay) > 0) {
        XEvent event;
        XNextEvent(FDisplay, &event);
        if (event.type == FEventBase + XDamageNotify) {
            const auto& notify = reinterpret_cast<const XDamageNotifyEvent&>(event);
            if (++count > MaxRects) {
                changes.overflow = true;
                continue;
            }
            changes.drawn[notify.drawable].push_back({notify.area.x, notify.area.y, notify.area.width, notify.area.height});
        } else if (changesStructure(event.type)) {
            changes.structure = true;
        }
    }
    return changes;
}

}  // namespace quol
