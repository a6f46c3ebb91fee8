#pragma once
// Copies one area of an X display into memory, frame after frame. The screen source owns its
// grabbers on its capture thread and alone switches between them.

#include "platform/x_monitor_list.h"

#include <cstdint>
#include <vector>

namespace quol {

class ScreenGrabber {
public:
    virtual ~ScreenGrabber() = default;
    // Opens the connection and whatever the grabber needs of the server; false when something
    // is missing (logged).
    virtual bool open() = 0;
    // The monitors of the display, as numbered everywhere in the program.
    virtual std::vector<MonitorArea> monitors() = 0;
    // Prepares the copies of `area`; false when the area does not lie on the screen.
    virtual bool setArea(const MonitorArea& area) = 0;
    // Copies the area into the image; false on failure.
    virtual bool grab() = 0;
    // The image after grab(): 4 bytes per pixel in memory order B, G, R, x.
    virtual const std::uint8_t* pixels() const = 0;
    virtual int stride() const = 0;
    virtual const MonitorArea& area() const = 0;
};

}  // namespace quol
