#include "platform/display_configuration.h"

#include "platform/linux/x_display_connection.h"
#include "platform/platform_log.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

// Xlib last: its macros clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/dpms.h>

namespace {

const XRRModeInfo* findMode(const XRRScreenResources& resources, RRMode id) {
    for (int i = 0; i < resources.nmode; ++i)
        if (resources.modes[i].id == id)
            return &resources.modes[i];
    return nullptr;
}

// A server may hand out a mode without timings (Xvfb's start mode has none): no rate then, never a
// division by zero.
int refreshOf(const XRRModeInfo& mode) {
    const double frame = double(mode.hTotal) * double(mode.vTotal);
    return frame > 0 ? int(std::lround(double(mode.dotClock) / frame)) : 0;
}

// The modes of one output, in its list's order. With XRandRLock held.
void appendOutputModes(Display* display, XRRScreenResources* resources, RROutput output, int depth,
                       std::vector<DisplayMode>& modes) {
    XRROutputInfo* info = XRRGetOutputInfo(display, resources, output);
    if (!info)
        return;
    for (int i = 0; i < info->nmode; ++i) {
        const XRRModeInfo* mode = findMode(*resources, info->modes[i]);
        if (mode && mode->width > 0 && mode->height > 0)
            modes.push_back(DisplayMode{int(mode->width), int(mode->height), refreshOf(*mode), depth, output, mode->id});
    }
    XRRFreeOutputInfo(info);
}

std::vector<MonitorModes> readMonitorModes(Display* display) {
    std::vector<MonitorModes> monitors;
    for (MonitorArea& area : ListXMonitors(display))
        monitors.push_back(MonitorModes{std::move(area), {}});
    std::lock_guard guard(XRandRLock());
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
    if (!resources)
        return monitors;
    const int depth = DefaultDepth(display, DefaultScreen(display));
    for (MonitorModes& monitor : monitors)
        for (const unsigned long output : monitor.area.outputs)
            appendOutputModes(display, resources, output, depth, monitor.modes);
    XRRFreeScreenResources(resources);
    return monitors;
}

struct ScreenSize {
    int width = 0;
    int height = 0;
};

// What the screen must hold once `changed` shows width x height: every lit CRTC's rectangle.
ScreenSize screenFor(Display* display, XRRScreenResources* resources, RRCrtc changed, int width, int height) {
    ScreenSize size;
    for (int i = 0; i < resources->ncrtc; ++i) {
        XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, resources->crtcs[i]);
        if (!crtc)
            continue;
        const bool lit = crtc->mode != None;
        const bool isChanged = resources->crtcs[i] == changed;
        const int right = crtc->x + int(isChanged ? width : crtc->width);
        const int bottom = crtc->y + int(isChanged ? height : crtc->height);
        if (lit || isChanged) {
            size.width = std::max(size.width, right);
            size.height = std::max(size.height, bottom);
        }
        XRRFreeCrtcInfo(crtc);
    }
    return size;
}

// Keeps the screen's physical size in proportion (its dots per inch stay), 96 dpi without one.
void setScreenSize(Display* display, ScreenSize size) {
    const int screen = DefaultScreen(display);
    const int width = DisplayWidth(display, screen);
    const int height = DisplayHeight(display, screen);
    const int widthMM = DisplayWidthMM(display, screen);
    const int heightMM = DisplayHeightMM(display, screen);
    const int mmWidth = width > 0 && widthMM > 0 ? int(std::lround(double(size.width) * widthMM / width))
                                                 : int(std::lround(size.width * 25.4 / 96));
    const int mmHeight = height > 0 && heightMM > 0 ? int(std::lround(double(size.height) * heightMM / height))
                                                    : int(std::lround(size.height * 25.4 / 96));
    XRRSetScreenSize(display, DefaultRootWindow(display), size.width, size.height, std::max(mmWidth, 1),
                     std::max(mmHeight, 1));
}

bool outputListsMode(const XRROutputInfo& output, RRMode mode) {
    return std::find(output.modes, output.modes + output.nmode, mode) != output.modes + output.nmode;
}

// The CRTC that shows the output: its own, else the first it may use that shows nothing.
RRCrtc crtcFor(Display* display, XRRScreenResources* resources, const XRROutputInfo& output) {
    if (output.crtc != None)
        return output.crtc;
    for (int i = 0; i < output.ncrtc; ++i) {
        XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, output.crtcs[i]);
        const bool free = crtc && crtc->noutput == 0;
        if (crtc)
            XRRFreeCrtcInfo(crtc);
        if (free)
            return output.crtcs[i];
    }
    return None;
}

// With XRandRLock held. The screen grows first where it must, the CRTC changes, then the screen
// takes the size its CRTCs need.
bool showMode(Display* display, XRRScreenResources* resources, const DisplayMode& mode) {
    XRROutputInfo* output = XRRGetOutputInfo(display, resources, mode.output);
    if (!output)
        return false;
    const RRCrtc crtcId = outputListsMode(*output, mode.mode) ? crtcFor(display, resources, *output) : None;
    XRRCrtcInfo* crtc = crtcId != None ? XRRGetCrtcInfo(display, resources, crtcId) : nullptr;
    bool shown = false;
    if (crtc) {
        const bool turned = (crtc->rotation & (RR_Rotate_90 | RR_Rotate_270)) != 0;
        const int width = turned ? mode.height : mode.width;
        const int height = turned ? mode.width : mode.height;
        const ScreenSize needed = screenFor(display, resources, crtcId, width, height);
        int minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
        XRRGetScreenSizeRange(display, DefaultRootWindow(display), &minWidth, &minHeight, &maxWidth, &maxHeight);
        const int screen = DefaultScreen(display);
        const ScreenSize current{DisplayWidth(display, screen), DisplayHeight(display, screen)};
        if (needed.width <= maxWidth && needed.height <= maxHeight) {
            const ScreenSize grown{std::max(current.width, needed.width), std::max(current.height, needed.height)};
            if (grown.width != current.width || grown.height != current.height)
                setScreenSize(display, grown);
            RROutput outputId = mode.output;
            RROutput* outputs = crtc->noutput > 0 ? crtc->outputs : &outputId;
            const int count = crtc->noutput > 0 ? crtc->noutput : 1;
            shown = XRRSetCrtcConfig(display, resources, crtcId, CurrentTime, crtc->x, crtc->y, mode.mode,
                                     crtc->rotation == 0 ? RR_Rotate_0 : crtc->rotation, outputs, count) == RRSetConfigSuccess;
            const ScreenSize final = shown ? needed : current;
            if (final.width != grown.width || final.height != grown.height)
                setScreenSize(display, final);
        }
        XRRFreeCrtcInfo(crtc);
    }
    XRRFreeOutputInfo(output);
    return shown;
}

// The mode the output's CRTC shows now, read back from the server: a refused screen size raises
// only a protocol error, which a guarded connection swallows.
bool crtcShows(Display* display, const DisplayMode& mode) {
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
    if (!resources)
        return false;
    bool shows = false;
    if (XRROutputInfo* output = XRRGetOutputInfo(display, resources, mode.output)) {
        if (output->crtc != None)
            if (XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, output->crtc)) {
                shows = crtc->mode == mode.mode;
                XRRFreeCrtcInfo(crtc);
            }
        XRRFreeOutputInfo(output);
    }
    XRRFreeScreenResources(resources);
    return shows;
}

bool belongsTo(const std::vector<MonitorArea>& monitors, int monitor, unsigned long output) {
    if (monitor < 0 || std::size_t(monitor) >= monitors.size())
        return false;
    const std::vector<unsigned long>& outputs = monitors[std::size_t(monitor)].outputs;
    return std::find(outputs.begin(), outputs.end(), output) != outputs.end();
}

class LinuxDisplayConfiguration final : public IDisplayConfiguration {
public:
    explicit LinuxDisplayConfiguration(const QString& displayName) : FDisplayName(displayName) {}

    std::vector<MonitorModes> monitors() override {
        const XDisplayConnection connection(FDisplayName);
        if (!connection.get())
            return {};
        std::vector<MonitorModes> monitors = readMonitorModes(connection.get());
        if (connection.lost())
            monitors.clear();
        return monitors;
    }

    // Asked for every pointer position a controller sends: one connection stays open for it, and
    // a new one is made once the server went away or DISPLAY names another.
    std::vector<MonitorArea> areas() override {
        const QString name = FDisplayName.isEmpty() ? qEnvironmentVariable("DISPLAY") : FDisplayName;
        std::lock_guard lock(FAreasLock);
        if (FAreasConnection && (FAreasConnection->lost() || name != FAreasDisplayName))
            FAreasConnection.reset();
        if (!FAreasConnection) {
            auto connection = std::make_unique<XDisplayConnection>(name);
            if (!connection->get())
                return {};
            FAreasConnection = std::move(connection);
            FAreasDisplayName = name;
        }
        std::vector<MonitorArea> areas = ListXMonitors(FAreasConnection->get());
        if (FAreasConnection->lost()) {
            areas.clear();
            FAreasConnection.reset();
        }
        return areas;
    }

    bool applyMode(int monitor, const DisplayMode& mode) override {
        XDisplayConnection connection(FDisplayName);
        Display* display = connection.get();
        if (!display || !belongsTo(ListXMonitors(display), monitor, mode.output))
            return false;
        std::lock_guard guard(XRandRLock());
        XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
        if (!resources)
            return false;
        const bool shown = showMode(display, resources, mode);
        XRRFreeScreenResources(resources);
        XSync(display, False);
        return shown && crtcShows(display, mode) && !connection.lost();
    }

    bool setMonitorPower(bool off) override {
        XDisplayConnection connection(FDisplayName);
        Display* display = connection.get();
        if (!display)
            return false;
        // Asked with the core request first: libXext does not live through a server lost while
        // it sets up an extension's record of the connection, and a server without DPMS (Xvfb)
        // never needs that record.
        int opcode = 0, firstEvent = 0, firstError = 0;
        const bool dpms = XQueryExtension(display, "DPMS", &opcode, &firstEvent, &firstError);
        if (connection.lost())
            return false;
        {
            // The extension's first use sets up libXext's record of the connection.
            std::lock_guard guard(XRandRLock());
            int eventBase = 0, errorBase = 0;
            if (dpms && DPMSQueryExtension(display, &eventBase, &errorBase) && DPMSCapable(display)) {
                if (off)
                    DPMSEnable(display);
                DPMSForceLevel(display, off ? DPMSModeOff : DPMSModeOn);
            } else {
                XForceScreenSaver(display, off ? ScreenSaverActive : ScreenSaverReset);
            }
        }
        return connection.answers();
    }

private:
    const QString FDisplayName;
    std::mutex FAreasLock;  // guards the two below
    std::unique_ptr<XDisplayConnection> FAreasConnection;
    QString FAreasDisplayName;
};

}  // namespace

std::shared_ptr<IDisplayConfiguration> IDisplayConfiguration::create(const QString& displayName) {
    return std::make_shared<LinuxDisplayConfiguration>(displayName);
}
