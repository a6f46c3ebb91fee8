#pragma once
// The monitors of an X display, numbered the way every part of the program numbers them: the
// order in which XRandR lists the active monitors (virtual monitors made with
// "xrandr --setmonitor" included). Free of Qt, so the native real-time library captures the
// monitor the desktop control means by the same number.

#include <mutex>
#include <string>
#include <vector>

struct _XDisplay;

struct MonitorArea {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const MonitorArea&) const = default;
};

// libXrandr keeps its per-connection state in one unguarded list, and so do the other extension
// libraries built on libXext's per-display records (MIT-SHM among them): two threads that query
// monitors, set up or take down an extension's resources, or open or close a connection at the
// same time corrupt the heap. Every such call of ours holds this lock (ListXMonitors takes it
// itself); per-frame requests on a connection already set up do not need it.
// This file is a shared library of its own, loaded once by the program and the native real-time
// library alike, so the lock is one for the whole process.
std::mutex& XRandRLock();

// The monitors of an open display; empty on failure. Any thread that owns the connection.
std::vector<MonitorArea> ListXMonitors(_XDisplay* display);
// Opens displayName (DISPLAY when empty) on a guarded connection for the query and closes it
// again; empty when it cannot be opened or its server goes away meanwhile.
std::vector<MonitorArea> ListXMonitors(const std::string& displayName);
