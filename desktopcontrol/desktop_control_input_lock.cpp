// The session component's local input lock: asked for by a controller with the privacy mode, in
// force only while the screen is streamed.
#include "desktopcontrol/desktop_control_unit_state.h"
#include "desktopcontrol/local_input_blocker.h"
#include "desktopcontrol/zrtc_desktop_control.h"

void TZRTCDesktopControl::SetLockLocalInput(bool Value) {
    Guarded("SetLockLocalInput", [&] {
        FLockLocalInput.store(Value);
        if (!InStreaming()) {
            WriteLog(QStringLiteral("[TZRTCDesktopControl] SetLockLocalInput not inStreaming "), false, false);
            // A lock left in force by a stream that ended some other way would keep the local
            // devices off for good: an unlock always goes through.
            if (!Value && TDesktopControlUnitState::Instance().LocalInputLocked.load())
                LocalInputBlocker::Unlock();
            return;
        }
        if (Value) {
            WriteLog(QStringLiteral("[TZRTCDesktopControl] SetLockLocalInput HookInputControl "), false, false);
            LocalInputBlocker::Lock();
        } else {
            WriteLog(QStringLiteral("[TZRTCDesktopControl] SetLockLocalInput UnHookInputControl "), false, false);
            LocalInputBlocker::Unlock();
        }
    });
}
