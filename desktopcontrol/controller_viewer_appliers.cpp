// The session component's operations that apply a host's report to the viewer of that host (the
// controller's side): pointer and desktop state, display modes and a changed host resolution.
// Without a viewer for the id they do nothing.
#include "desktopcontrol/controller_text_handlers.h"
#include "desktopcontrol/win_viewer_interface.h"
#include "desktopcontrol/zrtc_desktop_control.h"
#include "foundation/cursor_table.h"

void ApplyPointerShape(IWinViewer& Viewer, const QString& Name, QPoint Position) {
    if (Name.isEmpty())
        return;
    TScreenInfoIcon current = Viewer.ScreeCursroInfo();
    if (Name == QLatin1String("CUSTOM")) {
        // Its image came with the host's pointer image packet: only the place is new.
        current.Position = Position;
        Viewer.SetScreeCursroInfo(current);
        return;
    }
    TScreenInfoIcon standard = FindScreenInfoIcon(Name);
    standard.IconChanged = standard.Name != current.Name ? true : current.IconChanged;
    standard.Position = Position;
    Viewer.SetScreeCursroInfo(standard);
}

void TZRTCDesktopControl::SetCursorView(const QString& idPeer, const TCursorView& View) {
    const std::shared_ptr<IWinViewer> viewer = getViewer(idPeer);
    if (!viewer)
        return;
    if (viewer->isRDPGUI() != View.IsGUIActive)
        viewer->SetisRDPGUI(View.IsGUIActive);
    viewer->SetAltKeyboard(View.AltKeyboard);
    viewer->SetCapsLockActive(View.CapsLockActive);
    ApplyPointerShape(*viewer, View.CType, View.Position);
}

void TZRTCDesktopControl::SetGUIState(const QString& idPeer, bool isOn) {
    if (const std::shared_ptr<IWinViewer> viewer = getViewer(idPeer); viewer && viewer->isRDPGUI() != isOn)
        viewer->SetisRDPGUI(isOn);
}

void TZRTCDesktopControl::SetScreenResolutions(const QString& idPeer,
                                               const std::vector<TZRTCScreenResolution>& ScreenResolutions) {
    WriteLog(QStringLiteral("[SetScreenResolutions]: ") + QString::number(ScreenResolutions.size()), false, false);
    if (const std::shared_ptr<IWinViewer> viewer = getViewer(idPeer))
        viewer->SetScreenResolutions(ScreenResolutions);
}

void TZRTCDesktopControl::ViewerOnChangeMonitorResolution(const QString& idPeer, int32_t Width, int32_t Height) {
    if (const std::shared_ptr<IWinViewer> viewer = getViewer(idPeer))
        viewer->ChangeMonitorResolution(Width, Height);
}
