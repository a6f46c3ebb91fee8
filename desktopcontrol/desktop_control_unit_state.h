#pragma once
// What every session component of the process shares: the local-input lock flags and the
// remote-print jobs (the monitors and the streamed one are the screen service's,
// screen/screen_service.h). One copy per process; worker threads read it while the main thread
// changes it, so each value is guarded (a snapshot under its lock, or an atomic).

#include "desktopcontrol/desktop_control_types.h"
#include "foundation/guarded_value.h"
#include "transport/file_to_print.h"

#include <atomic>
#include <memory>
#include <vector>

struct TDesktopControlUnitState {
    std::atomic<bool> LocalInputLocked{false};
    std::atomic<bool> InjectingInput{false};
    GuardedValue<std::vector<std::shared_ptr<TTFileToPrint>>> FilesToPrint;

    static TDesktopControlUnitState& Instance();
};
