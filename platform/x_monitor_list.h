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
    // The monitor's RandR name: the output's for a real one ("screen" on Xvfb), the name given to
    // "xrandr --setmonitor" for a virtual one.
    std::string name;
    bool primary = false;
    // The RandR outputs (XIDs) that show the monitor; none for a virtual monitor.
    std::vector<unsigned long> outputs;
    // Two areas are equal when they cover the same rectangle of the screen: what a capture
    // compares, whatever the monitor is called.
    bool operator==(const MonitorArea& other) const {
        return x == other.x && y == other.y && width == other.width && height == other.height;
    }
};

// libXrandr keeps its per-connection state in one unguarded list, and so do the other extension
// libraries built on libXext's per-display records (MIT-SHM among them): two threads that query
// monitors, set up or take down an extension's resources, or open or close a connection at the
// same time corrupt the heap. Every such call of ours holds this lock (ListXMonitors takes it
// itself); per-frame requests on a connection already set up do not need it.
// This file is a shared library of its own, loaded once by the program and the native real-time
// library alike, so the lock is one for the whole process.
std::mutex& XRandRLock();

// The monitors of an open display, with their names, primary flag and outputs; empty on failure.
// Any thread that owns the connection.
std::vector<MonitorArea> ListXMonitors(_XDisplay* display);
// Opens displayName (DISPLAY when empty) on a guarded connection for the query and closes it
// again; empty when it cannot be opened or its server goes away meanwhile.
std::vector<MonitorArea> ListXMonitors(const std::string& displayName);
