#pragma once
// Copies one area of an X display's root window through a shared-memory image (MIT-SHM): one
// round trip per frame, no pixel through the socket. Used by one thread at a time.
//
// X errors on our own connections never end the process: a capture that fails (an area that
// no longer fits the screen after a mode change) reports false and the source tries again; a
// connection lost with its X server is logged and stays dead, every capture on it failing.

#include "platform/x_monitor_list.h"

#include <cstdint>
#include <memory>
#include <string>

namespace quol {

class XShmGrabber {
public:
    explicit XShmGrabber(std::string display);
    ~XShmGrabber();
    XShmGrabber(const XShmGrabber&) = delete;
    XShmGrabber& operator=(const XShmGrabber&) = delete;

    // Opens the connection; false without a display, MIT-SHM or a 32-bit true-colour root (logged).
    bool open();
    // The monitors of the display, as numbered everywhere in the program.
    std::vector<MonitorArea> monitors();
    // Makes the shared image for `area`; false when the area does not lie on the screen.
    bool setArea(const MonitorArea& area);
    // Copies the area into the image; false on failure.
    bool grab();

    // The image after grab(): 4 bytes per pixel in memory order B, G, R, x.
    const std::uint8_t* pixels() const;
    int stride() const;
    const MonitorArea& area() const { return FArea; }

private:
    void releaseImage();
    void releaseImageLocked();  // with XRandRLock held

    struct Native;
    const std::string FDisplayName;
    std::unique_ptr<Native> FNative;
    MonitorArea FArea;
};

}  // namespace quol
