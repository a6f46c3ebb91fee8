#include "desktopcontrol/caps_lock_state.h"

#include "platform/desktop_attachment.h"
#include "platform/x_guarded_display.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

TCapsLockState::TCapsLockState(const QString& DisplayName) {
    const QString name = DisplayName.isEmpty() ? DesktopAttachment::ThreadDisplayName() : DisplayName;
    FDisplay = OpenGuardedXDisplay(name.toStdString(), &FLost);
    if (FDisplay)
        FCapsKeyCode = XKeysymToKeycode(FDisplay, XK_Caps_Lock);
}

TCapsLockState::~TCapsLockState() {
    if (FDisplay)
        CloseGuardedXDisplay(FDisplay);
}

bool TCapsLockState::Active() {
    if (!FDisplay || FLost.load())
        return false;
    XkbStateRec state{};
    if (XkbGetState(FDisplay, XkbUseCoreKbd, &state) != Success || FLost.load())
        return false;
    if ((state.locked_mods & LockMask) == 0)
        return false;
    // While the key is down the lock may be about to change: the controller hears of it once
    // the key is up again.
    char keys[32] = {};
    XQueryKeymap(FDisplay, keys);
    if (FLost.load())
        return false;
    const bool held = FCapsKeyCode != 0 && (keys[FCapsKeyCode / 8] & (1 << (FCapsKeyCode % 8))) != 0;
    return !held;
}
