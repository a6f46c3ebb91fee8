#pragma once
// A display configuration whose monitors the test sets, recording the modes applied and the
// power asked for; no X server behind it.

#include "platform/display_configuration.h"

#include <QSize>
#include <mutex>
#include <string>
#include <vector>

class FakeDisplayConfiguration final : public IDisplayConfiguration {
public:
    struct Applied {
        int monitor;
        DisplayMode mode;
    };

    // A monitor at that place, with modes of these sizes and rates (depth 24, one output).
    static MonitorModes Monitor(int x, int y, int width, int height,
                                const std::vector<std::pair<QSize, int>>& modes = {}) {
        MonitorModes monitor;
        monitor.area.x = x;
        monitor.area.y = y;
        monitor.area.width = width;
        monitor.area.height = height;
        monitor.area.name = "fake-" + std::to_string(x);
        if (!modes.empty())
            monitor.area.outputs = {7};
        unsigned long id = 100;
        for (const auto& [size, rate] : modes)
            monitor.modes.push_back(DisplayMode{size.width(), size.height(), rate, 24, 7, id++});
        return monitor;
    }

    void SetMonitors(std::vector<MonitorModes> monitors) {
        std::lock_guard lock(FLock);
        FMonitors = std::move(monitors);
    }
    std::vector<Applied> AppliedModes() {
        std::lock_guard lock(FLock);
        return FApplied;
    }

    std::vector<MonitorModes> monitors() override {
        std::lock_guard lock(FLock);
        return FMonitors;
    }
    std::vector<MonitorArea> areas() override {
        std::vector<MonitorArea> areas;
        for (const MonitorModes& monitor : monitors())
            areas.push_back(monitor.area);
        return areas;
    }
    bool applyMode(int monitor, const DisplayMode& mode) override {
        std::lock_guard lock(FLock);
        FApplied.push_back({monitor, mode});
        return true;
    }
    bool setMonitorPower(bool) override { return true; }

private:
    std::mutex FLock;
    std::vector<MonitorModes> FMonitors;
    std::vector<Applied> FApplied;
};
