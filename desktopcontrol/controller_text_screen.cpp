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

bool HasField(const THostTextCall& Call, int Index) { return Call.Command.Fields.size() > Index; }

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

void ControllerMonitorChanging(const THostTextCall& Call) {
    const auto viewer = ViewerOf(Call);
    if (!viewer)
        return;
    Call.Log(QStringLiteral("[ClientWebRTCReceiveData ] ChangingScreen Received"));
    viewer->SetChangingScreen(true);
    viewer->SetStatus(ViewerStatus::ChangingScreen);
    viewer->ResetDesktop();
}

void ControllerScreenInfo(const THostTextCall& Call) {
    if (Call.Command.Field(2) != QLatin1String("Screen"))
        return;
    const auto viewer = ViewerOf(Call);
    if (!viewer)
        return;
    const int32_t width = PeerTextNumber(Call.Command.Field(3), 0);
    const int32_t height = PeerTextNumber(Call.Command.Field(4), 0);
    viewer->SetisRDPSession(PeerTextNumber(Call.Command.Field(5), 1) == 0);
    const int32_t active = PeerTextNumber(Call.Command.Field(6), 0);
    const int32_t count = PeerTextNumber(Call.Command.Field(7), 0);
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

void ControllerMonitorResolutions(const THostTextCall& Call) {
    Call.Log(kScreenLogPrefix + QStringLiteral("GC_MonRES"));
    const auto viewer = ViewerOf(Call);
    if (!viewer) {
        Call.Log(QStringLiteral("[ClientWebRTCReceiveData]:DView null ") + Call.Id, true);
        return;
    }
    ApplyDisplayModes(Call, *viewer, Call.Command.Field(2));
}

void ControllerMonitorsUpdate(const THostTextCall& Call) {
    Call.Log(kScreenLogPrefix + QStringLiteral("GC_MonCHA"));
    const auto viewer = ViewerOf(Call);
    const int32_t count = PeerTextNumber(Call.Command.Field(2), 0);
    if (!viewer || count < 1)
        return;
    const int32_t active = PeerTextNumber(Call.Command.Field(3), 0);
    viewer->SetHostMonitorCount(count);
    viewer->SetActiveMonitor(active);
    viewer->ReceiveMonitorsInfo(count, active, 0, 0);
    if (const QString list = Call.Command.Field(4); !list.isEmpty())
        ApplyDisplayModes(Call, *viewer, list);
}

void ControllerMonitorResolutionChanged(const THostTextCall& Call) {
    const int32_t width = PeerTextNumber(Call.Command.Field(2), 0);
    const int32_t height = PeerTextNumber(Call.Command.Field(3), 0);
    if (width < 1 || height < 1)
        return;
    if (const auto viewer = ViewerOf(Call))
        viewer->ChangeMonitorResolution(width, height);
}

void ControllerPointer(const THostTextCall& Call) {
    if (Call.Command.Field(2) != QLatin1String("Position"))
        return;
    const auto viewer = ViewerOf(Call);
    if (!viewer)
        return;
    const QPoint position(PeerTextNumber(Call.Command.Field(3), 0), PeerTextNumber(Call.Command.Field(4), 0));
    if (HasField(Call, 10) && Call.Command.Field(10) == QLatin1String("1"))
        viewer->SetAlpahScreenCursor(true);
    ApplyPointerShape(*viewer, Call.Command.Field(5), position);
    const QString desktop = Call.Command.Field(6);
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
    if (HasField(Call, 7))
        viewer->SetAltKeyboard(Call.Command.Field(7) == QLatin1String("1"));
    if (HasField(Call, 8))
        viewer->SetCapsLockActive(Call.Command.Field(8) == QLatin1String("1"));
}
