#pragma once
// What the main window does when a controller's connection ended (UpdateConnectedControlsState):
// the file viewer is told, the controller leaves the connected-controls list, and the user gets a
// balloon; after the last controller the wallpaper comes back and, with BlockScreenOnEndSession,
// the workstation locks. Main thread.

#include <QString>
#include <cstdint>
#include <functional>

class IWorkstationLock;

struct ControllerLeftParts {
    // Controllers still connected to the desktop control.
    std::function<int32_t()> controllersConnected{};
    // Removes the controller's entry from the connected-controls list; empty: nothing to remove.
    std::function<void(const QString& identifier)> removeFromList{};
    // The workstation lock; null: none.
    IWorkstationLock* lock = nullptr;
    // The balloon through the bridge; empty: GF_ShowTrayIconBalloon with the icon "bi_none".
    std::function<void(const QString& title, const QString& text, int32_t iconIndex)> balloon{};
};

void UpdateConnectedControlsState(const QString& identifier, const ControllerLeftParts& Parts);
