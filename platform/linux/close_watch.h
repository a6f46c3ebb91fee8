#pragma once
// A wait that ends when an open of one file or folder is closed. A lock that belongs to an open
// (flock, an open-file-description lock) goes with that open's last close, and the kernel reports
// the close to an inotify watch on the file: the waiter then looks at the lock again, instead of
// looking on a cadence.

#include <chrono>
#include <cstdint>

class CloseWatch {
public:
    // Watches what `descriptor` is open on (also when its path has changed meanwhile) for closes,
    // and for the IN_* events in `extra` as well. Check valid(): the user's inotify instances may
    // be used up.
    explicit CloseWatch(int descriptor, uint32_t extra = 0);
    ~CloseWatch();
    CloseWatch(const CloseWatch&) = delete;
    CloseWatch& operator=(const CloseWatch&) = delete;

    bool valid() const { return FFd >= 0; }
    // Waits up to `wait` for events and returns the IN_* bits of those that came (0 for none). A
    // close made before the watch existed is not reported: make it before the first look.
    uint32_t waitFor(std::chrono::milliseconds wait) const;

private:
    int FFd;
};
