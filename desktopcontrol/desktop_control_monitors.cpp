// Host side: the table of the local monitors and their modes, the streamed monitor, display-mode
// changes for a controller, and the translation of a controller's pointer positions.
#include "desktopcontrol/zrtc_desktop_control.h"

#include "desktopcontrol/desktop_control_unit_state.h"
#include "desktopcontrol/host_status_messages.h"
#include "desktopcontrol/monitor_table.h"
#include "platform/display_configuration.h"
#include "transport/webrtc_client_vcl.h"

#include <stdexcept>

namespace {

template <class Table>
bool InRange(const Table& table, int32_t index) {
    return index >= 0 && std::size_t(index) < table.size();
}

}  // namespace

void TZRTCDesktopControl::LoadMonitorsInfo() {
    std::vector<ZRTCMonitor> table = BuildMonitorTable(FDisplays->monitors());
    const std::size_t count = table.size();
    // Replaced whole: a reader on another thread has the old table or the new one.
    TDesktopControlUnitState::Instance().MonitorsInfo = std::move(table);
    WriteLog(QStringLiteral("[TZRTCDesktopControl.LoadMonitorsInfo] num monitors : %1").arg(count), false, false);
}

std::vector<ZRTCMonitor> TZRTCDesktopControl::MonitorInfo() {
    LoadMonitorsInfo();
    return TDesktopControlUnitState::Instance().MonitorsInfo.get();
}

std::vector<MonitorArea> TZRTCDesktopControl::MonitorAreas() { return FDisplays->areas(); }

void TZRTCDesktopControl::ChangeActiveMonitor(int32_t NumMonitor, bool Force) {
    try {
        TDesktopControlUnitState& unit = TDesktopControlUnitState::Instance();
        if (!Force && NumMonitor == unit.ActiveMonitor.load())
            return;
        const std::shared_ptr<TWebRtcClientVcl> client = GetClientWebRTC();
        if (!client || !client->ChangeMonitor(NumMonitor))
            return;
        unit.ActiveMonitor.store(NumMonitor);
        const std::vector<IControlPCPtr> controls = GetControls().ToArray();
        for (auto control = controls.rbegin(); control != controls.rend(); ++control) {
            const QString id = (*control)->GetIdRemote();
            if (SendText("ChangeActiveMonitor", id, kActiveMonitorChangedMessage, true) && AllowChangeResolution())
                SendMonitorResolutions(id);
        }
        Events()->Raise(control_event::OnActiveMonitorChange{NumMonitor});
    } catch (...) {
        WriteLog(QStringLiteral("[ChangeActiveMonitor] EX ") + CurrentExceptionText(), true, false);
    }
}

void TZRTCDesktopControl::SendMonitorResolutions(const QString& idPeer) {
    if (!AllowChangeResolution()) {
        WriteLog(QStringLiteral("[SendMonitorResolutions] : not allow"), false, false);
        return;
    }
    SendActiveMonitorModes(idPeer, QStringLiteral("[SendMonitorResolutions] : _MonitorsInfo void"));
}

void TZRTCDesktopControl::SendMonitorResolutions(const TPeerRef& Peer) {
    if (!Peer) {
        WriteLog(QStringLiteral("[SendMonitorResolutions] : Peer NIL"), false, false);
        return;
    }
    SendActiveMonitorModes(Peer->GetIdPeer(), QStringLiteral("[SendMonitorResolutions] : void"));
}

void TZRTCDesktopControl::SendActiveMonitorModes(const QString& idPeer, const QString& VoidLine) {
    try {
        TDesktopControlUnitState& unit = TDesktopControlUnitState::Instance();
        const int32_t active = unit.ActiveMonitor.load();
        std::vector<ZRTCMonitor> table = unit.MonitorsInfo.get();
        // A monitor removed since the table was read, or a streamed one outside it, reads afresh.
        if (!InRange(table, active) || table[std::size_t(active)].DisplayModes.empty()) {
            LoadMonitorsInfo();
            table = unit.MonitorsInfo.get();
        }
        if (table.empty()) {
            WriteLog(VoidLine, false, false);
            return;
        }
        if (!InRange(table, active)) {
            WriteLog(QStringLiteral("[SendMonitorResolutions] : monitor %1 of %2 streamed, no modes sent")
                         .arg(active)
                         .arg(table.size()),
                     false, false);
            return;
        }
        SendText("SendMonitorResolutions", idPeer,
                 MonitorResolutionsMessage(ScreenResolutionsOf(table[std::size_t(active)])), true);
    } catch (...) {
        WriteLog(QStringLiteral("[SendMonitorResolutions] EX ") + CurrentExceptionText(), true, false);
    }
}

bool TZRTCDesktopControl::ChangeDisplayMode(int32_t numon, int32_t idSetting,
                                            const TZRTCScreenResolution& ScreenResolution) {
    bool applied = false;
    try {
        applied = ApplyDisplayMode(numon, idSetting);
    } catch (...) {
        WriteLog(QStringLiteral("[GF_ChangeDisplayMode] : EX") + CurrentExceptionText(), false, false);
        applied = false;
    }
    try {
        Events()->Raise(control_event::OnScreenResolutionChange{GetActiveMonitor(), ScreenResolution});
    } catch (...) {
        WriteLog(QStringLiteral("[GF_ChangeDisplayMode] : EX") + CurrentExceptionText(), false, false);
    }
    return applied;
}

bool TZRTCDesktopControl::ApplyDisplayMode(int32_t numon, int32_t idSetting) {
    const std::vector<ZRTCMonitor> table = TDesktopControlUnitState::Instance().MonitorsInfo.get();
    if (!InRange(table, numon))
        throw std::out_of_range("monitor " + std::to_string(numon) + " is not in the table");
    const ZRTCMonitor& monitor = table[std::size_t(numon)];
    WriteLog(QStringLiteral("[ChangeDisplayMode] : ") + monitor.name + QStringLiteral(" %1").arg(idSetting), false, false);
    if (!InRange(monitor.DisplayModes, idSetting))
        throw std::out_of_range("mode " + std::to_string(idSetting) + " is not a mode of monitor " + std::to_string(numon));
    const ZRTCTDisplayMode& chosen = monitor.DisplayModes[std::size_t(idSetting)];
    // The chosen monitor's own modes, read now: the size is looked up where it is applied.
    const std::vector<MonitorModes> monitors = FDisplays->monitors();
    if (!InRange(monitors, numon))
        return false;
    for (const DisplayMode& mode : monitors[std::size_t(numon)].modes) {
        if (mode.width != chosen.Width || mode.height != chosen.Height)
            continue;
        const QString size = QStringLiteral("%1x%2").arg(mode.width).arg(mode.height);
        WriteLog(QStringLiteral("[ChangeDisplayMode] : ChangeDisplaySettingsEx TEST ") + size, false, false);
        // RandR has no test of a mode: one the output lists is accepted.
        WriteLog(QStringLiteral("[ChangeDisplayMode] : ChangeDisplaySettingsEx TEST DONE") + size, false, false);
        return FDisplays->applyMode(numon, mode);
    }
    return false;
}

void TZRTCDesktopControl::SendChangeResolution(int32_t width, int32_t heigth) {
    const std::shared_ptr<TWebRtcClientVcl> client = GetClientWebRTC();
    if (!client)
        return;
    SendToEveryControl("SendChangeResolution", ChangeResolutionMessage(width, heigth),
                       [&client](const QString& id) { return client->ContainPeer(id); });
}

void TZRTCDesktopControl::SendMonitorsUpdate(int32_t ActiveMonitor) {
    const std::vector<ZRTCMonitor> table = TDesktopControlUnitState::Instance().MonitorsInfo.get();
    if (table.empty()) {
        WriteLog(QStringLiteral("[SendMonitorsUpdate] SendMonitorResolutions: void"), false, false);
        return;
    }
    SendToEveryControl("SendMonitorsUpdate", MonitorsChangedMessage(int32_t(table.size()), ActiveMonitor));
    ChangeActiveMonitor(ActiveMonitor, true);
}

void TZRTCDesktopControl::SendToEveryControl(const char* Operation, const QString& Text,
                                             const std::function<bool(const QString&)>& Accept) {
    const std::vector<IControlPCPtr> controls = GetControls().ToArray();
    for (auto control = controls.rbegin(); control != controls.rend(); ++control) {
        const QString id = (*control)->GetIdRemote();
        if (!Accept || Accept(id))
            SendText(Operation, id, Text, true);
    }
}

QPoint TZRTCDesktopControl::TranslateCoordinatesOnActiveMonitor(int32_t X, int32_t Y) {
    return PointOnStreamedMonitor(*FDisplays, X, Y);
}
