// Host side: a controller's words about the monitors and the screen: the streamed monitor, the
// monitors' power, the screen information, the display modes offered and the mode applied.
#include "desktopcontrol/host_text_handlers.h"

#include "desktopcontrol/desktop_control_unit_state.h"
#include "desktopcontrol/host_status_messages.h"
#include "desktopcontrol/zrtc_desktop_control.h"
#include "foundation/screen_info_messages.h"
#include "transport/webrtc_client_vcl.h"

#include <stdexcept>
#include <string>

void HostChangeActiveMonitor(const THostTextCall& Call) {
    TZRTCDesktopControl& control = Call.Control;
    TDesktopControlUnitState& unit = TDesktopControlUnitState::Instance();
    // Not compared with the number of monitors: the capture refuses one it does not have.
    const int32_t monitor = PeerTextNumber(Call.Command.Field(2), -1);
    if (monitor < 0 || monitor == unit.ActiveMonitor.load())
        return;
    const std::shared_ptr<TWebRtcClientVcl> client = control.GetClientWebRTC();
    if (!client || !client->ChangeMonitor(monitor)) {
        Call.Log(QStringLiteral("[ClientWebRTCReceiveData ] change active monitor failed "), true);
        return;
    }
    unit.ActiveMonitor.store(monitor);
    Call.Log(QStringLiteral("[ClientWebRTCReceiveData ] Set active monitor to %1").arg(monitor));
    const std::vector<IControlPCPtr> controls = control.GetControls().ToArray();
    for (auto each = controls.rbegin(); each != controls.rend(); ++each) {
        const QString id = (*each)->GetIdRemote();
        if (!Call.SendSecured(id, kActiveMonitorChangedMessage)) {
            Call.Log(QStringLiteral("[ClientWebRTCReceiveData ] ChangingMonitor to ") + id + QStringLiteral(" Failed"));
            continue;
        }
        if (control.AllowChangeResolution())
            control.SendMonitorResolutions(id);
    }
    if (const auto events = control.Events(); events->OnActiveMonitorChange)
        events->OnActiveMonitorChange(monitor);
}

void HostPowerOffMonitors(const THostTextCall& Call) { Call.Control.SetLocalMonitorPower(true); }

void HostPowerOnMonitors(const THostTextCall& Call) { Call.Control.SetLocalMonitorPower(false); }

void HostScreenRequest(const THostTextCall& Call) {
    if (Call.Command.Field(2) != QLatin1String("Screen"))
        return;
    const std::vector<MonitorArea> monitors = Call.Control.MonitorAreas();
    const int32_t active = Call.Control.GetActiveMonitor();
    if (active < 0 || std::size_t(active) >= monitors.size())
        throw std::out_of_range("the streamed monitor " + std::to_string(active) + " is not among the " +
                                std::to_string(monitors.size()) + " monitors of the display");
    const MonitorArea& streamed = monitors[std::size_t(active)];
    Call.SendSecured(Call.Id, GetInfoScreenMessage(active, int(monitors.size()), streamed.width, streamed.height,
                                                   Call.Control.RemoteDesktopSession()));
}

void HostMonitorResolutions(const THostTextCall& Call) {
    if (Call.Control.AllowChangeResolution())
        Call.Control.SendMonitorResolutions(Call.Id);
}

void HostChangeDisplayMode(const THostTextCall& Call) {
    const QString modeId = Call.Command.Field(2);
    // The monitor number only has to be there: the mode is always applied to the streamed
    // monitor, whether or not modes are offered.
    if (modeId.isEmpty() || PeerTextNumber(Call.Command.Field(4), -1) == -1)
        return;
    const int32_t mode = PeerTextNumberOrThrow(modeId);
    Call.Control.ChangeDisplayMode(Call.Control.GetActiveMonitor(), mode,
                                   TZRTCScreenResolution{.id = modeId, .Name = Call.Command.Field(3)});
}
