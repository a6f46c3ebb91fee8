// A frame of a host's screen to the viewer of that host (the controller's side): the viewer's
// desktop fitted to the frame's size, the frame copied once under the peer's frame lock, and the
// viewer back to Connected once the first frame of a new monitor is shown.
#include "desktopcontrol/win_viewer_interface.h"
#include "desktopcontrol/zrtc_desktop_control.h"
#include "foundation/exception_text.h"
#include "platform/clock.h"
#include "transport/peer.h"

namespace {

QString SizeText(int32_t Width, int32_t Height) { return QString::number(Width) + QLatin1Char('x') + QString::number(Height); }

// Statuses in which the host announced it went away: a late frame changes nothing.
bool SkipsFrames(ViewerStatus Status) {
    switch (Status) {
    case ViewerStatus::DisconnectedByHost:
    case ViewerStatus::DisconnectedToUpdate:
    case ViewerStatus::DisconnectedToRestart:
    case ViewerStatus::DisconnectedToInstallService:
    case ViewerStatus::DisconnectedToChangeDisplaySettings: return true;
    default: return false;
    }
}

}  // namespace

void TZRTCDesktopControl::RenderFrame(const QString& id, int32_t width, int32_t height) {
    try {
        if (!GetClientWebRTC())
            return;
        const TPeerRef peer = GetPeer(id);
        const std::shared_ptr<IWinViewer> viewer = getViewer(id);
        if (!peer || !viewer || !viewer->IsActive() || SkipsFrames(viewer->Status()))
            return;
        viewer->FrameArrived();
        if (!viewer->GetPeer())
            viewer->SetPeer(std::dynamic_pointer_cast<TPeer>(peer));
        if (width == 0 || height == 0) {
            WriteLog(QStringLiteral("[RenderFrame]: DIM: ") + id + QStringLiteral(" ->") + SizeText(width, height), false,
                     false);
            return;
        }
        viewer->SetLastContact(Clock::currentDateTime());
        if (viewer->DesktopHostWidth() != width || viewer->DesktopHostHeight() != height) {
            WriteLog(QStringLiteral("[RenderFrame]: Try SetDesktop ") + id + QStringLiteral(" from ") +
                         SizeText(viewer->DesktopHostWidth(), viewer->DesktopHostHeight()) + QStringLiteral(" to ") +
                         SizeText(width, height),
                     false, false);
            if (viewer->SetDesktop(width, height)) {
                WriteLog(QStringLiteral("[RenderFrame]: SetDesktop done ") + id + QLatin1Char(' ') + SizeText(width, height),
                         false, false);
                WriteLog(QStringLiteral("[RenderFrame]:DView.MonitorChanged OnChangeMonitorResolution "), false, false);
                viewer->ChangeMonitorResolution(width, height);
            }
        }
        if (viewer->DesktopHostWidth() < 1) {
            viewer->RequestInfoMonitor();
            return;
        }
        const bool monitorChanged = viewer->MonitorChanged();
        if (monitorChanged)
            WriteLog(QStringLiteral("[RenderFrame]:MonitorChanged and Resolution Changed set Connected "), false, false);
        viewer->SetFrame(peer->RemoteFrame());
        if (monitorChanged) {
            if (viewer->Status() != ViewerStatus::Connected)
                viewer->SetStatus(ViewerStatus::Connected);
            viewer->SetMonitorChanged(false);
        }
    } catch (...) {
        WriteLog(QStringLiteral("[RenderFrame]: EX: ") + CurrentExceptionText(), true, false);
    }
}
