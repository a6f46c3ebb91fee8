#pragma once
// A grabber over one X connection of its own: the connection, the monitors and the area checks;
// how the pixels leave the server (shared memory or the socket) is the derived class's.
//
// X errors never end the process (x_connection.h): a copy that fails reports false and the
// source tries again; a connection lost with its server stays dead, every copy on it failing.

#include "native/quol/screen_grabber.h"

#include <string>

struct _XDisplay;

namespace quol {

class XScreenGrabber : public ScreenGrabber {
public:
    explicit XScreenGrabber(std::string display);
    ~XScreenGrabber() override;
    XScreenGrabber(const XScreenGrabber&) = delete;
    XScreenGrabber& operator=(const XScreenGrabber&) = delete;

    // False without a display, without what the derived class needs, or without a 32-bit
    // true-colour root (logged).
    bool open() override;
    std::vector<MonitorArea> monitors() override;
    bool setArea(const MonitorArea& area) override;
    // The root window's area.
    bool grab() override;
    // The area's size, read at x, y of `drawable` (a window or a pixmap of the root's depth).
    virtual bool grabFrom(unsigned long drawable, int x, int y) = 0;
    const MonitorArea& area() const override { return FArea; }
    _XDisplay* display() const { return FDisplay; }

protected:
    // On an open connection: false when the server lacks what the grabber needs (logged).
    virtual bool checkServer() { return true; }
    virtual bool makeImage(int width, int height) = 0;
    // Derived classes release their image in their own destructor, while the connection is open.
    virtual void releaseImage() = 0;
    const std::string& displayName() const { return FDisplayName; }

private:
    const std::string FDisplayName;
    _XDisplay* FDisplay = nullptr;
    MonitorArea FArea;
};

}  // namespace quol
