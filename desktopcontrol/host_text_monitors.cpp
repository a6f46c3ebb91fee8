// Host side: a controller's words about the monitors and the screen: the streamed monitor, the
// monitors' power, the screen information, the display modes offered and the mode applied.
#include "desktopcontrol/host_text_handlers.h"

#include "desktopcontrol/desktop_control_unit_state.h"
#include "desktopcontrol/host_status_messages.h"
#include "desktopcontrol/zrtc_desktop_control.h"
#include "transport/protocol/peer_codec.h"
#include "transport/protocol/peer_text_command.h"
#include "transport/webrtc_client_vcl.h"

#include <stdexcept>
#include <string>

void HostChangeActiveMonitor(const peer_message::ActiveMonitorChoice& Message, const THostTextCall& Call) {
    TZRTCDesktopControl& control = Call.Control;
    TDesktopControlUnitState& unit = TDesktopControlUnitState::Instance();
    // Not compared with the number of monitors: the capture refuses one it does not have.
    const int32_t monitor = Message.Monitor;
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
    control.Events()->Raise(control_event::OnActiveMonitorChange{monitor});
}

void HostMonitorPower(const peer_message::MonitorPower& Message, const THostTextCall& Call) {
    Call.Control.SetLocalMonitorPower(Message.Off);
}

void HostScreenRequest(const peer_message::ScreenRequest& Message, const THostTextCall& Call) {
    if (Message.What != QLatin1String("Screen"))
        return;
    const std::vector<MonitorArea> monitors = Call.Control.MonitorAreas();
    const int32_t active = Call.Control.GetActiveMonitor();
    if (active < 0 || std::size_t(active) >= monitors.size())
        throw std::out_of_range("the streamed monitor " + std::to_string(active) + " is not among the " +
                                std::to_string(monitors.size()) + " monitors of the display");
    const MonitorArea& streamed = monitors[std::size_t(active)];
    Call.SendSecured(Call.Id, EncodePeerMessage(peer_message::ScreenInfo{.What = Message.What,
                                                                         .Width = streamed.width,
                                                                         .Height = streamed.height,
                                                                         .RemoteSession = Call.Control.RemoteDesktopSession(),
                                                                         .Active = active,
                                                                         .Count = int32_t(monitors.size())}));
}

void HostMonitorResolutions(const peer_message::MonitorModesRequest&, const THostTextCall& Call) {
    if (Call.Control.AllowChangeResolution())
        Call.Control.SendMonitorResolutions(Call.Id);
}

void HostChangeDisplayMode(const peer_message::DisplayModeChoice& Message, const THostTextCall& Call) {
    const QString& modeId = Message.ModeId;
    // The monitor number only has to be there: the mode is always applied to the streamed
    // monitor, whether or not modes are offered.
    if (modeId.isEmpty() || Message.Monitor == -1)
        return;
    const int32_t mode = PeerTextNumberOrThrow(modeId);
    Call.Control.ChangeDisplayMode(Call.Control.GetActiveMonitor(), mode,
                                   TZRTCScreenResolution{.id = modeId, .Name = Message.Name});
}
