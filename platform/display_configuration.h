#pragma once
// The monitors of the session's display with the display modes each accepts, the change of a
// monitor's mode and the power of the monitors: what the session component offers a controller
// and applies for it. XRandR stands in for the display-device calls: a monitor's modes are those
// its outputs list, a mode is shown on the output's CRTC for this session only (nothing is
// stored), and RandR has no test of a mode, so every mode an output lists counts as accepted.
// Every XRandR call holds XRandRLock(); every connection is a guarded one, so a lost X server
// makes the call fail and is logged, never the end of the process.

#include "platform/x_monitor_list.h"

#include <QString>
#include <memory>
#include <vector>

struct DisplayMode {
    int width = 0;
    int height = 0;
    // dot clock / (htotal x vtotal), rounded; 0 when the server gives no timing (Xvfb's own mode).
    int refreshHz = 0;
    int depth = 0;             // colour depth: the root window's
    unsigned long output = 0;  // the RandR output whose list holds it
    unsigned long mode = 0;    // its RandR mode id
};

struct MonitorModes {
    MonitorArea area;
    // In the order the monitor's outputs list them, output after output; none for a virtual
    // monitor (it has no output).
    std::vector<DisplayMode> modes;
};

class IDisplayConfiguration {
public:
    virtual ~IDisplayConfiguration() = default;
    // The monitors in the order of ListXMonitors (the numbering of the whole program), each with
    // its modes; empty when the display does not answer. Any thread.
    virtual std::vector<MonitorModes> monitors() = 0;
    // The same monitors without their modes (a cheaper query). Any thread.
    virtual std::vector<MonitorArea> areas() = 0;
    // Shows `mode` on the CRTC of its output, which must still belong to monitor number `monitor`
    // and still list the mode; the screen grows or shrinks to hold every CRTC. False when the
    // monitor, the output or the mode is gone, when the screen cannot hold the size, or when the
    // server refuses or goes away. Any thread.
    virtual bool applyMode(int monitor, const DisplayMode& mode) = 0;
    // Off: DPMS off where the server has DPMS, else the screen saver forced on. On: DPMS on, else
    // the screen saver reset. False when the display does not answer. Any thread.
    virtual bool setMonitorPower(bool off) = 0;
    // The configuration of displayName, or of DISPLAY as it reads at each call when empty.
    static std::shared_ptr<IDisplayConfiguration> create(const QString& displayName = {});
};
