#pragma once
// Changes drawn on a private X display and the frames that showed them, for the video benchmarks
// that measure from the change on the host's screen to the picture at the other end.

#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace screen_changes {

using Clock = std::chrono::steady_clock;

// A patch of the screen (an override-redirect window) that takes the next of eight colours at
// each change; each change is stamped when it is issued. Eight colours let a watcher tell which
// change a frame shows even when frames lag a few changes behind.
class ScreenFlipper {
public:
    struct Colour {
        int red, green, blue;
    };
    static constexpr int ColourCount = 8;
    static constexpr Colour Colours[ColourCount] = {{220, 40, 30}, {30, 50, 210}, {40, 200, 60}, {230, 220, 40},
                                                     {200, 40, 200}, {40, 210, 220}, {120, 120, 120}, {250, 140, 30}};

    ScreenFlipper(const std::string& display, int x, int y, int width, int height)
        : centreX(x + width / 2), centreY(y + height / 2), FDisplay(XOpenDisplay(display.c_str())) {
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        attributes.background_pixel = pixel(0);
        FWindow = XCreateWindow(FDisplay, DefaultRootWindow(FDisplay), x, y, static_cast<unsigned>(width),
                                static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                                CWOverrideRedirect | CWBackPixel, &attributes);
        XMapRaised(FDisplay, FWindow);
        XSync(FDisplay, False);
    }
    ~ScreenFlipper() {
        XDestroyWindow(FDisplay, FWindow);
        XCloseDisplay(FDisplay);
    }
    ScreenFlipper(const ScreenFlipper&) = delete;
    ScreenFlipper& operator=(const ScreenFlipper&) = delete;

    void flip() {
        issuedAt.push_back(Clock::now());
        const int change = static_cast<int>(issuedAt.size());
        XSetWindowBackground(FDisplay, FWindow, pixel(change % ColourCount));
        XClearWindow(FDisplay, FWindow);
        XSync(FDisplay, False);
    }
    int changes() const { return static_cast<int>(issuedAt.size()); }
    static bool shows(int change, int red, int green, int blue) {
        const Colour& colour = Colours[change % ColourCount];
        return std::abs(red - colour.red) < 40 && std::abs(green - colour.green) < 40 && std::abs(blue - colour.blue) < 40;
    }

    const int centreX, centreY;
    std::vector<Clock::time_point> issuedAt;  // change n (from 1) at [n - 1]

private:
    static unsigned long pixel(int index) {
        return (static_cast<unsigned long>(Colours[index].red) << 16) | (Colours[index].green << 8) | Colours[index].blue;
    }
    Display* FDisplay;
    Window FWindow = 0;
};

// A frame as a receiver reported it: when, its size, and the colour at the patch's centre.
struct FrameSeen {
    Clock::time_point at;
    int width = 0, height = 0, red = 0, green = 0, blue = 0;
};

// When each change was first shown in `frames` (those of `width` x `height`): a frame shows the
// newest change issued before it arrived whose colour it has, among the last eight, if that one
// is newer than the last shown.
inline std::map<int, Clock::time_point> firstShown(const std::vector<FrameSeen>& frames, const ScreenFlipper& flipper,
                                                   int width, int height) {
    std::map<int, Clock::time_point> shown;
    int seen = 0;
    for (const auto& frame : frames) {
        if (frame.width != width || frame.height != height)
            continue;
        const int latest = static_cast<int>(std::upper_bound(flipper.issuedAt.begin(), flipper.issuedAt.end(), frame.at) -
                                            flipper.issuedAt.begin());
        for (int change = latest; change > latest - ScreenFlipper::ColourCount && change > seen; --change)
            if (ScreenFlipper::shows(change, frame.red, frame.green, frame.blue)) {
                seen = change;
                shown[change] = frame.at;
                break;
            }
    }
    return shown;
}

// Milliseconds from each change to its first showing.
inline std::vector<double> changeToShown(const std::map<int, Clock::time_point>& shown, const ScreenFlipper& flipper) {
    std::vector<double> delays;
    for (const auto& [change, at] : shown)
        if (change >= 1 && change <= flipper.changes())
            delays.push_back(
                std::chrono::duration<double, std::milli>(at - flipper.issuedAt[static_cast<std::size_t>(change - 1)]).count());
    return delays;
}

inline double percentile(std::vector<double> values, double fraction) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1))];
}

}  // namespace screen_changes
