#include "ui/display_change_reaction.h"

#include "foundation/global_vars.h"
#include "foundation/program_log.h"

namespace {

void Log(const QString& text) { GF_WriteLog(QStringLiteral("[TPrimaryForm.WndProc]") + text, false); }

// The first monitor marked primary; -1 when none is.
int32_t PrimaryIndex(const std::vector<ZRTCMonitor>& monitors) {
    for (size_t index = 0; index < monitors.size(); ++index)
        if (monitors[index].Primary)
            return int32_t(index);
    return -1;
}

void TellControllers(bool countChanged, bool sizeChanged, const std::vector<ZRTCMonitor>& monitors,
                     const DisplayChangeParts& Parts) {
    const int32_t width = GV_ScreenWidth;
    const int32_t height = GV_ScreenHeight;
    if (countChanged) {
        GV_ActiveMonitor = 0;
        GV_SelectedMonitor = 0;
        if (const int32_t primary = PrimaryIndex(monitors); primary >= 0) {
            GV_ActiveMonitor = primary;
            GV_SelectedMonitor = primary;
        }
        Log(QStringLiteral(" - monitorChange %1x %2 Monitor count:%3").arg(width).arg(height).arg(monitors.size()));
        Log(QStringLiteral(" WM_DISPLAYCHANGE : SendMonitorsUpdate "));
        if (Parts.sendMonitorsUpdate)
            Parts.sendMonitorsUpdate(GV_ActiveMonitor);
    }
    if (sizeChanged) {
        Log(QStringLiteral(" WM_DISPLAYCHANGE : SendChangeResolution "));
        if (Parts.sendChangeResolution)
            Parts.sendChangeResolution(width, height);
    }
}

}  // namespace

void ReactToDisplayChange(int32_t width, int32_t height, const DisplayChangeParts& Parts) {
    const std::vector<ZRTCMonitor> monitors = Parts.monitors ? Parts.monitors() : std::vector<ZRTCMonitor>{};
    if (monitors.empty()) {
        Log(QStringLiteral(" WM_DISPLAYCHANGE : no monitor list, nothing changed"));
        return;
    }
    if (const int32_t primary = PrimaryIndex(monitors); primary >= 0) {
        width = monitors[size_t(primary)].wdith;
        height = monitors[size_t(primary)].height;
    }
    const bool countChanged = int32_t(monitors.size()) != GV_num_monitor;
    const bool sizeChanged = width != GV_ScreenWidth || height != GV_ScreenHeight;
    if (!countChanged && !sizeChanged)
        return;
    GV_ScreenWidth = width;
    GV_ScreenHeight = height;
    GV_num_monitor = int32_t(monitors.size());
    if (Parts.updateDisplaySettings)
        Parts.updateDisplaySettings();
    if (Parts.controllersConnected && Parts.controllersConnected() > 0)
        TellControllers(countChanged, sizeChanged, monitors, Parts);
}
