#include "desktopcontrol/desktop_control_unit_state.h"

TDesktopControlUnitState& TDesktopControlUnitState::Instance() {
    static TDesktopControlUnitState state;
    return state;
}
