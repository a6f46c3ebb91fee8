#include "desktopcontrol/monitor_table.h"

#include <algorithm>

namespace {

void AddRate(ZRTCTDisplayMode& Mode, int Rate) {
    if (Rate > 0 && std::find(Mode.Frequences.begin(), Mode.Frequences.end(), Rate) == Mode.Frequences.end())
        Mode.Frequences.push_back(Rate);
}

void AddMode(std::vector<ZRTCTDisplayMode>& Modes, const DisplayMode& Mode) {
    if (Mode.width <= 0 || Mode.height <= 0)
        return;
    const auto same = std::find_if(Modes.begin(), Modes.end(), [&](const ZRTCTDisplayMode& known) {
        return known.Width == Mode.width && known.Height == Mode.height;
    });
    if (same != Modes.end()) {
        AddRate(*same, Mode.refreshHz);
        return;
    }
    // RandR has no test of a mode: one the output lists is accepted.
    ZRTCTDisplayMode added{.Width = Mode.width, .Height = Mode.height, .Frequences = {}, .BitMode = {Mode.depth}};
    AddRate(added, Mode.refreshHz);
    Modes.push_back(std::move(added));
}

}  // namespace

std::vector<ZRTCMonitor> BuildMonitorTable(const std::vector<MonitorModes>& Monitors) {
    std::vector<ZRTCMonitor> table;
    table.reserve(Monitors.size());
    for (const MonitorModes& monitor : Monitors) {
        ZRTCMonitor entry;
        entry.id = int32_t(table.size());
        entry.name = QString::fromStdString(monitor.area.name);
        entry.wdith = std::max(monitor.area.width, 0);
        entry.height = std::max(monitor.area.height, 0);
        entry.Primary = monitor.area.primary;
        for (const DisplayMode& mode : monitor.modes)
            AddMode(entry.DisplayModes, mode);
        table.push_back(std::move(entry));
    }
    return table;
}

std::vector<TZRTCScreenResolution> ScreenResolutionsOf(const ZRTCMonitor& Monitor) {
    std::vector<TZRTCScreenResolution> offered;
    for (std::size_t i = 0; i < Monitor.DisplayModes.size(); ++i) {
        const ZRTCTDisplayMode& mode = Monitor.DisplayModes[i];
        offered.push_back({QString::number(i), QStringLiteral("%1x%2").arg(mode.Width).arg(mode.Height)});
    }
    return offered;
}

QPoint PointOnStreamedMonitor(IDisplayConfiguration& Displays, int32_t Streamed, int32_t X, int32_t Y) {
    const std::vector<MonitorArea> areas = Displays.areas();
    if (Streamed < 0 || std::size_t(Streamed) >= areas.size())
        return {X, Y};
    return {X + areas[std::size_t(Streamed)].x, Y + areas[std::size_t(Streamed)].y};
}
