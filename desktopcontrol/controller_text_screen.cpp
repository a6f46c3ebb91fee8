#include "desktopcontrol/controller_text_handlers.h"

#include "desktopcontrol/display_mode_list.h"
#include "desktopcontrol/win_viewer_interface.h"
#include "platform/clock.h"

#include <chrono>

namespace {

const QString kScreenLogPrefix = QStringLiteral("[ClientWebRTCReceiveData]: ");

// How long the viewer keeps its monitor change after the host's screen answer: the frames of the
// old monitor still on their way are not taken for the new one's.
constexpr std::chrono::milliseconds kMonitorChangeSettle{150};

void ApplyDisplayModes(const THostTextCall& Call, IWinViewer& Viewer, const QString& List) {
    std::vector<int> bad;
    const std::vector<TZRTCScreenResolution> modes = ReadDisplayModes(List, &bad);
    for (const int parts : bad)
        Call.Log(kScreenLogPrefix + QStringLiteral("detMonREs l ") + QString::number(parts));
    if (modes.empty()) {
        Call.Log(QStringLiteral("[ClientWebRTCReceiveData]:LSCRSett void "), true);
        return;
    }
    Call.Log(kScreenLogPrefix + QStringLiteral("SetScreenResolutions ") + QString::number(modes.size()));
    Viewer.SetScreenResolutions(modes);
}

}  // namespace

void ControllerMonitorChanging(const peer_message::ActiveMonitorChanging&, const THostTextCall& Call) {
    const auto viewer = ViewerOf(Call);
    if (!viewer)
        return;
    Call.Log(QStringLiteral("[ClientWebRTCReceiveData ] ChangingScreen Received"));
    viewer->SetChangingScreen(true);
    viewer->SetStatus(ViewerStatus::ChangingScreen);
    viewer->ResetDesktop();
    // The host's answer ends the change (ControllerScreenInfo). A frame of the new monitor asks
    // for it only when its size differs from the old one's: monitors of one size would leave the
    // viewer changing for good.
    viewer->RequestInfoMonitor();
}

void ControllerScreenInfo(const peer_message::ScreenInfo& Message, const THostTextCall& Call) {
    if (Message.What != QLatin1String("Screen"))
        return;
    const auto viewer = ViewerOf(Call);
    if (!viewer)
        return;
    const int32_t width = Message.Width;
    const int32_t height = Message.Height;
    viewer->SetisRDPSession(Message.RemoteSession);
    const int32_t active = Message.Active;
    const int32_t count = Message.Count;
    viewer->SetActiveMonitor(active);
    if (count >= 1)
        viewer->ReceiveMonitorsInfo(count, active, width, height);
    if (viewer->GetHostPC()._device == QLatin1String("MAC"))
        viewer->SetHostResolution(width, height);
    if (viewer->ISChanghingScreen()) {
        Clock::sleepFor(kMonitorChangeSettle);
        viewer->SetChangingScreen(false);
        viewer->SetMonitorChanged(true);
    }
}

void ControllerMonitorResolutions(const peer_message::MonitorModes& Message, const THostTextCall& Call) {
    Call.Log(kScreenLogPrefix + QStringLiteral("GC_MonRES"));
    const auto viewer = ViewerOf(Call);
    if (!viewer) {
        Call.Log(QStringLiteral("[ClientWebRTCReceiveData]:DView null ") + Call.Id, true);
        return;
    }
    ApplyDisplayModes(Call, *viewer, Message.List);
}

void ControllerMonitorsUpdate(const peer_message::MonitorsChanged& Message, const THostTextCall& Call) {
    Call.Log(kScreenLogPrefix + QStringLiteral("GC_MonCHA"));
    const auto viewer = ViewerOf(Call);
    const int32_t count = Message.Count;
    if (!viewer || count < 1)
        return;
    const int32_t active = Message.Active;
    viewer->SetHostMonitorCount(count);
    viewer->SetActiveMonitor(active);
    viewer->ReceiveMonitorsInfo(count, active, 0, 0);
    if (!Message.Modes.isEmpty())
        ApplyDisplayModes(Call, *viewer, Message.Modes);
}

void ControllerMonitorResolutionChanged(const peer_message::ResolutionChanged& Message, const THostTextCall& Call) {
    const int32_t width = Message.Width;
    const int32_t height = Message.Height;
    if (width < 1 || height < 1)
        return;
    if (const auto viewer = ViewerOf(Call))
        viewer->ChangeMonitorResolution(width, height);
}

void ControllerPointer(const peer_message::PointerReport& Message, const THostTextCall& Call) {
    if (Message.What != QLatin1String("Position"))
        return;
    const auto viewer = ViewerOf(Call);
    if (!viewer)
        return;
    const QPoint position(Message.X, Message.Y);
    if (Message.Alpha.value_or(false))
        viewer->SetAlpahScreenCursor(true);
    ApplyPointerShape(*viewer, Message.Shape, position);
    const QString& desktop = Message.Desktop;
    if (!desktop.isEmpty() && !viewer->ISChanghingScreen()) {
        // Written only when it differs: every pointer message carries it, and each write of the
        // desktop state moves the viewer's status.
        if (desktop == QLatin1String("NoGUI")) {
            Call.Log(QStringLiteral("[ClientWebRTCReceiveData]:GC_CMouse GC_CNoGUI"));
            if (viewer->isRDPGUI())
                viewer->SetisRDPGUI(false);
        } else if (desktop == QLatin1String("GUI") && !viewer->isRDPGUI()) {
            viewer->SetisRDPGUI(true);
        }
    }
    if (Message.Alt)
        viewer->SetAltKeyboard(*Message.Alt);
    if (Message.Caps)
        viewer->SetCapsLockActive(*Message.Caps);
}
