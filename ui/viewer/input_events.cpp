#include "ui/viewer/input_events.h"

namespace {

peer_input::HeldKeys ViewerHeldKeys(const TViewerModifiers& Held) {
    return {.Win = Held.Win, .Alt = Held.Alt, .Ctrl = Held.Ctrl, .Shift = Held.Shift};
}

// The mouse events carry no Win.
peer_input::HeldKeys ViewerMouseHeldKeys(const TViewerModifiers& Held) {
    return {.Alt = Held.Alt, .Ctrl = Held.Ctrl, .Shift = Held.Shift};
}

bool IsViewerLetterOrDigitKey(uint16_t VirtualKey) {
    return (VirtualKey >= '0' && VirtualKey <= '9') || (VirtualKey >= 'A' && VirtualKey <= 'Z');
}

peer_input::MouseButton ViewerMouseButtonOf(TMouseButton Button) {
    switch (Button) {
    case TMouseButton::Right: return peer_input::MouseButton::Right;
    case TMouseButton::Middle: return peer_input::MouseButton::Middle;
    case TMouseButton::Left: break;
    }
    return peer_input::MouseButton::Left;
}

peer_input::SystemButton ViewerSystemButtonOf(TSystemButton Button) {
    switch (Button) {
    case TSystemButton::SYB_ALT: return peer_input::SystemButton::Alt;
    case TSystemButton::SYB_CTRL: return peer_input::SystemButton::Ctrl;
    case TSystemButton::SYB_WIN: return peer_input::SystemButton::Win;
    case TSystemButton::SYB_SHIFT: break;
    }
    return peer_input::SystemButton::Shift;
}

}  // namespace

bool IsModifierOrLockKey(uint16_t VirtualKey) {
    switch (VirtualKey) {
    case 16: case 17: case 18: case 20: case 91: case 92: case 144:
    case 160: case 161: case 162: case 163: case 164: case 165:
        return true;
    default:
        return false;
    }
}

PeerInputEvent KeyEvent(TKeyDirection Direction, uint16_t VirtualKey, const QString& Character,
                        const QString& LayoutName) {
    const QString character = IsModifierOrLockKey(VirtualKey) ? QString() : Character;
    return peer_input::NamedLayoutKey{Direction, VirtualKey, character, LayoutName};
}

PeerInputEvent LayoutKeyEvent(TKeyDirection Direction, uint16_t VirtualKey, const QString& Character,
                              const QString& LayoutId) {
    if (Character.isEmpty())
        return peer_input::LayoutCodeKey{Direction, VirtualKey, LayoutId};
    if (Character == QLatin1String("|"))
        return peer_input::PipeKey{Direction, VirtualKey, LayoutId};
    if (IsViewerLetterOrDigitKey(VirtualKey))
        return peer_input::LayoutLetterKey{Direction, VirtualKey, Character, LayoutId};
    return peer_input::LayoutSymbolKey{Direction, VirtualKey, Character, LayoutId};
}

PeerInputEvent CharacterPressEvent(QChar Character, const TViewerModifiers& Held, const QString& LayoutName) {
    return peer_input::CharacterPress{Character, ViewerHeldKeys(Held), LayoutName};
}

PeerInputEvent ScanCodePressEvent(uint32_t Key, const TViewerModifiers& Held, const QString& LayoutName) {
    return peer_input::ScanCodePress{int32_t(Key), ViewerHeldKeys(Held), LayoutName};
}

PeerInputEvent ModifierNameEvent(TKeyDirection Direction, TSystemButton Button) {
    return peer_input::SystemButtonEvent{Direction, ViewerSystemButtonOf(Button)};
}

PeerInputEvent ReleaseKeysEvent(bool ReleaseCtrl, bool ReleaseAlt, bool ReleaseShift) {
    return peer_input::ReleaseModifiers{.Ctrl = ReleaseCtrl, .Alt = ReleaseAlt, .Shift = ReleaseShift};
}

PeerInputEvent SpecialKeyEvent(peer_input::SpecialKey Key) { return peer_input::SpecialKeyPress{Key}; }

PeerInputEvent MouseMoveEvent(const TMouseAt& At) {
    return peer_input::MouseMove{At.X, At.Y, At.HostWidth, At.HostHeight, ViewerMouseHeldKeys(At.Held)};
}

PeerInputEvent MouseButtonPressEvent(TKeyDirection Direction, TMouseButton Button, const TMouseAt& At) {
    return peer_input::MouseButtonEvent{Direction,  ViewerMouseButtonOf(Button), At.X, At.Y, At.HostWidth, At.HostHeight,
                                        ViewerMouseHeldKeys(At.Held)};
}

PeerInputEvent MouseWheelEvent(const TMouseAt& At, int32_t Delta) {
    return peer_input::MouseWheel{At.X, At.Y, Delta, At.HostWidth, At.HostHeight, ViewerMouseHeldKeys(At.Held)};
}

std::optional<QChar> AltCodeCharacter(const QString& Digits) {
    bool number = false;
    const qlonglong value = Digits.toLongLong(&number, 10);
    if (!number)
        return std::nullopt;
    const auto unit = char16_t(uint64_t(value) & 0xFFFF);
    if (unit == 0)
        return std::nullopt;
    return QChar(unit);
}
