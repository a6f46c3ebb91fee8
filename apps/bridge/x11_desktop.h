#pragma once
// What the pipe bridge does on the user's X display: raise a window through the window manager,
// hide and show the desktop's background, and find the folder a file manager shows under the
// pointer. Its own connection to the display, so it works whatever toolkit draws the rest.
// Main thread only (one connection, used from one thread).

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

class X11Desktop {
public:
    // The display of $DISPLAY (or `displayName`); nothing when it cannot be opened.
    static std::unique_ptr<X11Desktop> open(const QString& displayName = {});
    ~X11Desktop();
    X11Desktop(const X11Desktop&) = delete;
    X11Desktop& operator=(const X11Desktop&) = delete;

    // Asks the window manager to activate that top-level window (_NET_ACTIVE_WINDOW, as a pager
    // does for the user, so that focus-stealing prevention lets it through); without a window
    // manager, maps, raises and focuses it itself. False for an id that names no window.
    bool raiseWindow(uint64_t window);

    // Plays the role of the desktop's "no wallpaper" switch on a bare X server: the root window's
    // background becomes plain black. Showing sets the background the desktop publishes
    // (_XROOTPMAP_ID, the convention wallpaper setters follow) or, when none is published, the
    // server's own default again, so the screen is what it was before the hiding, pixel for pixel.
    // Each does nothing when the background already is in that state.
    void hideWallpaper();
    void showWallpaper();
    bool wallpaperHidden() const { return FWallpaperHidden; }

    // The folder of the file manager's window under the pointer, when that window names it: its
    // title (or a " - "-separated part of it) being an absolute or "~/" path of an existing folder
    // the user may write to. Nothing otherwise.
    std::optional<QString> folderUnderPointer();

private:
    struct Connection;
    explicit X11Desktop(std::unique_ptr<Connection> connection);

    std::unique_ptr<Connection> FConnection;
    bool FWallpaperHidden = false;
};
