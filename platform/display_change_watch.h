#pragma once
// Tells when the layout of the session's display changed: RandR's screen-change notifications
// (a mode switch, a monitor added or removed, a resized screen), so that the main window can tell
// the controllers about new monitors or a new size. A switch raises several notifications in a
// row (the screen size, then the CRTC); they are told once, after the display has been quiet for
// a moment. A lost X server ends the watch with one log line; the process goes on.

#include "platform/task_group.h"

#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

class XDisplayConnection;

class DisplayChangeWatch {
public:
    // The screen's size after the change. Called on the watch's own thread.
    using Handler = std::function<void(int width, int height)>;

    // Starts watching displayName (DISPLAY when empty); settle is how long the display must stay
    // quiet before a change is told. The display is opened here: one that cannot be watched starts
    // no thread at all, so none is left ended and unjoined while its owner lives on.
    DisplayChangeWatch(const QString& displayName, Handler onChange,
                       std::chrono::milliseconds settle = std::chrono::milliseconds(250));
    // Stops the thread and waits for it; the handler is not called any more once this returns.
    ~DisplayChangeWatch();
    DisplayChangeWatch(const DisplayChangeWatch&) = delete;
    DisplayChangeWatch& operator=(const DisplayChangeWatch&) = delete;

    // The display was opened and its RandR notifications selected. Any thread.
    bool watching() const { return FWatching.load(); }
    // The watch has ended: the display could not be watched or its server went away. Any thread.
    bool ended() const { return FEnded.load(); }

private:
    bool open();
    void run();

    const QString FDisplayName;
    const Handler FOnChange;
    const std::chrono::milliseconds FSettle;
    std::atomic<bool> FWatching{false};
    std::atomic<bool> FEnded{false};
    int FWakeRead = -1;
    int FWakeWrite = -1;
    std::unique_ptr<XDisplayConnection> FConnection;  // used by the thread once it runs
    int FEventBase = -1;
    TaskGroup FThread;  // the one watching thread: it blocks in poll() on the display and the wake-up pipe
};
