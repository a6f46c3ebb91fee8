#pragma once
// A grabber over one X connection of its own: the connection, the monitors and the area checks;
// how the pixels leave the server (shared memory or the socket) is the derived class's.
//
// X errors never end the process (x_connection.h): a copy that fails reports false and the
// source tries again; a connection lost with its server stays dead, every copy on it failing.

#include "native/quol/screen_grabber.h"

#include <atomic>
#include <memory>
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
    // Follows the root's damage on this connection; without DAMAGE, every call copies it all.
    bool grabChanges(std::vector<ChangedRect>& changed) override;
    // The connection's socket, while its damage is followed.
    int changeDescriptor() override;
    void idle() override;
    // Copies the rectangles `drawn` (area coordinates) of the area read at x, y of `drawable`, or
    // the whole area when `whole` is set or when they cover much of it; `changed` gets what was
    // copied. False on failure.
    bool copyDrawn(unsigned long drawable, int x, int y, const std::vector<ChangedRect>& drawn, bool whole,
                   std::vector<ChangedRect>& changed);
    // The area's size, read at x, y of `drawable` (a window or a pixmap of the root's depth).
    virtual bool grabFrom(unsigned long drawable, int x, int y) = 0;
    // One rectangle of the area (area coordinates), read at x + rect.x, y + rect.y of `drawable`
    // through the socket: for a few small rectangles cheaper than the whole area in shared memory.
    bool grabRect(unsigned long drawable, int x, int y, const ChangedRect& rect);
    const MonitorArea& area() const override { return FArea; }
    _XDisplay* display() const { return FDisplay; }
    // The server went away: every copy fails from now on.
    bool lost() const { return FLost; }

protected:
    // On an open connection: false when the server lacks what the grabber needs (logged).
    virtual bool checkServer() { return true; }
    virtual bool makeImage(int width, int height) = 0;
    // Derived classes release their image in their own destructor, while the connection is open.
    virtual void releaseImage() = 0;
    const std::string& displayName() const { return FDisplayName; }

private:
    // The image the copies write into: the one pixels() shows.
    std::uint8_t* imageBits() { return const_cast<std::uint8_t*>(pixels()); }

    const std::string FDisplayName;
    _XDisplay* FDisplay = nullptr;
    std::atomic<bool> FLost{false};
    MonitorArea FArea;
    // Made at the first grabChanges(): a grabber read by a composing one leaves the events of its
    // connection to that one.
    std::unique_ptr<XDamageWatch> FWatch;
    bool FWatchTried = false;
    bool FWhole = true;  // the next grabChanges() copies the whole area
};

}  // namespace quol
