#pragma once
// What the companion messages need of parts that sit above or beside this one: the main window's
// switch "Enable Windows notifications" and its X11 window id (the user interface), the
// desktop-viewer links of outgoing sessions (the viewer-link part) and the session component's
// chat (the main window's desktop control). Each owner fills its fields once it exists; an empty
// field answers neutrally: switch off, window id 0, no viewer link, no desktop control.
// Installing and reading are safe from any thread; a reader takes one snapshot.

#include <QString>
#include <cstdint>
#include <functional>

struct CompanionMessagePorts {
    // The switch's current state, saved or not.
    std::function<bool()> WindowsNotificationsOn{};
    // The main window's X11 window id.
    std::function<uint64_t()> MainWindowId{};
    // Writes one line on the desktop-viewer link of that host, at once (not through the pipe
    // server's queue); false when there is no link for it.
    std::function<bool(const QString& HostId, const QString& Line)> SendLineToViewer{};
    // TZRTCDesktopControl.SendChatMessage of the main window's component: the text to that
    // controller as a chat packet.
    std::function<void(const QString& ControlId, const QString& Message)> SendChatMessage{};
};

namespace CompanionMessagePortsSlot {
void install(CompanionMessagePorts ports);
// Changes some fields in place, leaving the other owners' fields as they are.
void change(const std::function<void(CompanionMessagePorts&)>& edit);
// Back to every field empty.
void clear();
CompanionMessagePorts current();
}  // namespace CompanionMessagePortsSlot
