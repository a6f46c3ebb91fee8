#pragma once
// Desktop-event services whose session functions (log, point on the desktop, peers, dropped files)
// go to a recording component, as the tests' recorders expect: each call reaches the component
// while it lives, nothing once it is gone.

#include "desktopcontrol/desktop_control_interface.h"
#include "desktopcontrol/desktop_event_interpreter.h"

#include <memory>

inline TDesktopEventServices OverControl(TDesktopEventServices Services, const std::shared_ptr<IDesktopControl>& Control) {
    const std::weak_ptr<IDesktopControl> weak = Control;
    Services.Owner = weak;
    Services.Log = [weak](const QString& Line, bool Error) {
        if (const auto control = weak.lock())
            control->WriteLog(Line, Error, false);
    };
    Services.ToDesktop = [weak](int32_t X, int32_t Y) -> std::optional<QPoint> {
        if (const auto control = weak.lock())
            return control->TranslateCoordinatesOnActiveMonitor(X, Y);
        return std::nullopt;
    };
    Services.Peer = [weak](const QString& idPeer) -> std::shared_ptr<IPeer> {
        const auto control = weak.lock();
        return control ? control->GetPeer(idPeer) : nullptr;
    };
    Services.FilesDropped = [weak](const QString& idPeer) {
        if (const auto control = weak.lock())
            control->DoOnPeerEvent(idPeer, TPerrEvent::TPE_DropPath);
    };
    return Services;
}
