// What an X server answers about its monitors and their modes: any sizes, rates and depths, any
// number of them. The table built from it keeps only positive sizes, joins equal sizes once each,
// numbers its monitors in order, and offers exactly its modes to a controller.

#include "desktopcontrol/host_status_messages.h"
#include "desktopcontrol/monitor_table.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <utility>

namespace {

MonitorModes ConsumeMonitor(FuzzedDataProvider& input) {
    MonitorModes monitor;
    monitor.area.x = input.ConsumeIntegral<int>();
    monitor.area.y = input.ConsumeIntegral<int>();
    monitor.area.width = input.ConsumeIntegral<int>();
    monitor.area.height = input.ConsumeIntegral<int>();
    monitor.area.name = input.ConsumeRandomLengthString(64);
    monitor.area.primary = input.ConsumeBool();
    const int modes = input.ConsumeIntegralInRange(0, 48);
    for (int i = 0; i < modes; ++i) {
        DisplayMode mode;
        // Small sizes repeat often, so that equal sizes meet.
        mode.width = input.ConsumeBool() ? input.ConsumeIntegralInRange(-2, 4) : input.ConsumeIntegral<int>();
        mode.height = input.ConsumeBool() ? input.ConsumeIntegralInRange(-2, 4) : input.ConsumeIntegral<int>();
        mode.refreshHz = input.ConsumeIntegralInRange(-5, 300);
        mode.depth = input.ConsumeIntegral<int>();
        monitor.modes.push_back(mode);
    }
    return monitor;
}

void Check(bool holds) {
    if (!holds)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    std::vector<MonitorModes> monitors;
    const int count = input.ConsumeIntegralInRange(0, 8);
    for (int i = 0; i < count && input.remaining_bytes() > 0; ++i)
        monitors.push_back(ConsumeMonitor(input));

    const std::vector<ZRTCMonitor> table = BuildMonitorTable(monitors);
    Check(table.size() == monitors.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
        const ZRTCMonitor& monitor = table[i];
        Check(monitor.id == int32_t(i) && monitor.wdith >= 0 && monitor.height >= 0);
        std::set<std::pair<int32_t, int32_t>> sizes;
        for (const ZRTCTDisplayMode& mode : monitor.DisplayModes) {
            Check(mode.Width > 0 && mode.Height > 0 && mode.BitMode.size() == 1);
            Check(sizes.insert({mode.Width, mode.Height}).second);
            const std::set<int32_t> rates(mode.Frequences.begin(), mode.Frequences.end());
            Check(rates.size() == mode.Frequences.size() && std::all_of(rates.begin(), rates.end(), [](int32_t r) {
                      return r > 0;
                  }));
        }
        const QString offered = MonitorResolutionsMessage(ScreenResolutionsOf(monitor));
        Check(offered.startsWith(QStringLiteral("|MonRes|")) && offered.endsWith(QLatin1Char('|')));
        Check(offered.count(QLatin1Char('<')) == qsizetype(monitor.DisplayModes.size()));
    }
    return 0;
}
