#pragma once
// What every session component of the process shares: the local monitors with their modes, the
// monitor being streamed, the local-input lock flags and the remote-print jobs. One copy per
// process; worker threads read it while the main thread changes it, so each value is guarded
// (a snapshot under its lock, or an atomic).

#include "desktopcontrol/desktop_control_types.h"
#include "foundation/guarded_value.h"
#include "transport/file_to_print.h"

#include <atomic>
#include <memory>
#include <vector>

struct TDesktopControlUnitState {
    GuardedValue<std::vector<ZRTCMonitor>> MonitorsInfo;
    std::atomic<int32_t> ActiveMonitor{0};  // index into MonitorsInfo
    std::atomic<bool> LocalInputLocked{false};
    std::atomic<bool> InjectingInput{false};
    GuardedValue<std::vector<std::shared_ptr<TTFileToPrint>>> FilesToPrint;

    static TDesktopControlUnitState& Instance();
};
