#pragma once
// The window and input queries of a desktop session, each on an open connection of the caller
// (an XDisplayConnection, which keeps a lost server from ending the process).

#include "platform/desktop_session.h"

#include <cstdint>

struct _XDisplay;

// MIT-SCREEN-SAVER's idle time; -1 without the extension.
int64_t XIdleMilliseconds(_XDisplay* display);
// Map, raise, focus, then _NET_ACTIVE_WINDOW when a window manager runs; false for a window that
// does not exist.
bool XBringToForeground(_XDisplay* display, uint64_t window);
// The active window, else the focused one, and what a lock-screen test reads of it.
ForegroundWindowFacts XForegroundWindow(_XDisplay* display);
// A window manager that follows the extended window-manager hints runs on the display.
bool XWindowManagerRunning(_XDisplay* display);
