#pragma once
// What a window manager leaves on a display's root window, and nothing else: a check window that
// names itself in _NET_SUPPORTING_WM_CHECK. The mark goes with the stand-in's connection.

#include <QString>

struct _XDisplay;

class XWindowManagerStandIn {
public:
    explicit XWindowManagerStandIn(const QString& display);
    ~XWindowManagerStandIn();
    XWindowManagerStandIn(const XWindowManagerStandIn&) = delete;
    XWindowManagerStandIn& operator=(const XWindowManagerStandIn&) = delete;

    bool running() const { return FDisplay != nullptr; }

private:
    _XDisplay* FDisplay = nullptr;
};
