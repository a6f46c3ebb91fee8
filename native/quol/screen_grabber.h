#pragma once
// Copies one area of an X display into memory, frame after frame. The screen source owns its
// grabbers on its capture thread and alone switches between them.

#include "native/quol/x_damage_watch.h"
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
    // Copies into the image what changed on the screen since the last call: the whole area after
    // setArea() and whenever the grabber cannot tell. `changed` gets the rectangles copied (area
    // coordinates), none when nothing changed. False on failure.
    virtual bool grabChanges(std::vector<ChangedRect>& changed) {
        changed.clear();
        if (!grab())
            return false;
        changed.push_back({0, 0, area().width, area().height});
        return true;
    }
    // A descriptor that turns readable when the screen changes after the last grabChanges();
    // -1 when the grabber cannot tell, or when a change is known already (capture now).
    virtual int changeDescriptor() { return -1; }
    // The image after grab(): 4 bytes per pixel in memory order B, G, R, x.
    // The grabber goes unused for a while (another one captures): it stops following changes,
    // which would pile up unread, and copies everything at its next grabChanges().
    virtual void idle() {}
    virtual const std::uint8_t* pixels() const = 0;
    virtual int stride() const = 0;
    virtual const MonitorArea& area() const = 0;
};

}  // namespace quol
