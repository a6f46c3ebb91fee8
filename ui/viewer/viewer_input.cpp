// The viewer's keyboard, mouse and special-key senders: each input event (input_events.h), written
// by the peer codec, goes to the host's desktop-event reader on the peer's desktop-event channel,
// and only while the viewer controls (not view-only) a connected peer. The window posts it and
// returns: the input queue's worker waits for the channel, never the window's thread.
#include "ui/viewer/zrtc_win_viewer.h"

#include "desktopcontrol/secure_pack_send.h"
#include "foundation/exception_text.h"
#include "foundation/keyboard_layout_name.h"
#include "transport/peer.h"
#include "transport/protocol/peer_codec.h"
#include "ui/viewer/qt_key_translation.h"

#include <QKeyEvent>

#include <utility>

TViewerKeyboardLayout TZRTCWinViewer::KeyboardLayout() const {
    if (FLayoutSource)
        return FLayoutSource();
    TViewerKeyboardLayout layout;
    layout.Name = GetKeyboardLayoutDisplayName(layout.Id);
    return layout;
}

void TZRTCWinViewer::SendInput(const char* Operation, const PeerInputEvent& Event, bool NeedsConnection) {
    if (!OnlyViewing())
        FSession.SendInput(Operation, Event, NeedsConnection);
}

// --- Keyboard ----------------------------------------------------------------------------------

void TZRTCWinViewer::KeyDown_(uint16_t Key, TShiftState, const QString& Character) {
    SendInput("KeyDown_", KeyEvent(TKeyDirection::Down, Key, Character, KeyboardLayout().Name));
}

void TZRTCWinViewer::KeyUp_(uint16_t Key, TShiftState, const QString& Character) {
    SendInput("KeyUp_", KeyEvent(TKeyDirection::Up, Key, Character, KeyboardLayout().Name));
}

void TZRTCWinViewer::KeyDownSTD(uint16_t Key, const QString& Character) {
    SendInput("KeyDownSTD", LayoutKeyEvent(TKeyDirection::Down, Key, Character, KeyboardLayout().Id));
}

void TZRTCWinViewer::KeyUpSTD(uint16_t Key, const QString& Character) {
    SendInput("KeyUpSTD", LayoutKeyEvent(TKeyDirection::Up, Key, Character, KeyboardLayout().Id));
}

void TZRTCWinViewer::KeyDownSYS(uint16_t Key) {
    SendInput("KeyDownSYS", peer_input::SystemKey{TKeyDirection::Down, Key, KeyboardLayout().Id});
}

void TZRTCWinViewer::KeyUpSYS(uint16_t Key) {
    SendInput("KeyUpSYS", peer_input::SystemKey{TKeyDirection::Up, Key, KeyboardLayout().Id});
}

void TZRTCWinViewer::KeyPress(QChar Key) {
    SendInput("KeyPress", CharacterPressEvent(Key, HeldModifiers(), KeyboardLayout().Name));
    FWINDown = false;
}

void TZRTCWinViewer::KeyPress(uint32_t Key) {
    SendInput("KeyPress", ScanCodePressEvent(Key, HeldModifiers(), KeyboardLayout().Name));
    FWINDown = false;
}

void TZRTCWinViewer::KeyUpEx(uint32_t Key) {
    // A code no key has goes as the host reads it: unreadable, as it always was.
    if (Key <= 0xFFFF)
        SendInput("KeyUpEx", peer_input::KeyUpByCode{uint16_t(Key)});
}

void TZRTCWinViewer::KeySysDown(TSystemButton SKey) {
    const PeerInputEvent event = ModifierNameEvent(TKeyDirection::Down, SKey);
    WriteLog(QStringLiteral("[KeySysDown] ") + EncodePeerInput(event), false, false);
    SendInput("KeySysDown", event);
}

void TZRTCWinViewer::KeySysUp(TSystemButton SKey) {
    const PeerInputEvent event = ModifierNameEvent(TKeyDirection::Up, SKey);
    WriteLog(QStringLiteral("[KeySysUp] ") + EncodePeerInput(event), false, false);
    SendInput("KeySysUp", event);
}

void TZRTCWinViewer::ReleaseKeys(bool rCTRL, bool rALT, bool rShift) {
    SendInput("ReleaseKeys", ReleaseKeysEvent(rCTRL, rALT, rShift));
}

void TZRTCWinViewer::SYS_Key_Action(TSystemButton SKey, bool Down) {
    switch (SKey) {
    case TSystemButton::SYB_SHIFT: FShiftDown = Down; break;
    case TSystemButton::SYB_ALT: FALTDown = Down; break;
    case TSystemButton::SYB_CTRL: FCTRLDown = Down; break;
    case TSystemButton::SYB_WIN: FWINDown = Down; break;
    }
}

void TZRTCWinViewer::Reset_SYS_Key() {
    FShiftDown = false;
    FALTDown = false;
    FCTRLDown = false;
    FWINDown = false;
}

void TZRTCWinViewer::SendKeyCodePressed() {
    WriteLog(QStringLiteral("[SendKeyCodePressed] Start "), false, false);
    if (OnlyViewing())
        return;
    if (!IsPeerConnected()) {
        WriteLog(QStringLiteral("[SendKeyCodePressed] Peer not connected "), false, false);
    } else if (const std::optional<QChar> character = AltCodeCharacter(KeysPressedWithAlt)) {
        WriteLog(QStringLiteral("[SendKeyCodePressed] KeyCode ") + KeysPressedWithAlt + QStringLiteral(" : ") +
                     *character,
                 false, false);
        KeyPress(*character);
    }
    WriteLog(QStringLiteral("[SendKeyCodePressed] end "), false, false);
}

static std::optional<TSystemButton> SystemButtonOfKey(uint16_t VirtualKey) {
    switch (VirtualKey) {
    case 16: case 160: case 161: return TSystemButton::SYB_SHIFT;
    case 17: case 162: case 163: return TSystemButton::SYB_CTRL;
    // 165 is AltGr, a level of the layout rather than an Alt held for the mouse.
    case 18: case 164: return TSystemButton::SYB_ALT;
    case 91: case 92: return TSystemButton::SYB_WIN;
    default: return std::nullopt;
    }
}

void TZRTCWinViewer::SendKey(uint16_t VirtualKey, const QString& Character, const QString& LayoutCharacter,
                             TKeyDirection Direction) {
    const bool down = Direction == TKeyDirection::Down;
    if (IsModifierOrLockKey(VirtualKey)) {
        if (const std::optional<TSystemButton> button = SystemButtonOfKey(VirtualKey))
            SYS_Key_Action(*button, down);
        down ? KeyDown_(VirtualKey, {}, Character) : KeyUp_(VirtualKey, {}, Character);
        return;
    }
    down ? KeyDownSTD(VirtualKey, LayoutCharacter) : KeyUpSTD(VirtualKey, LayoutCharacter);
}

void TZRTCWinViewer::SendKeyEvent(QKeyEvent* Event, TKeyDirection Direction) {
    const std::optional<TTranslatedKey> key = TranslateKeyEvent(*Event);
    if (!key)
        return;
    Event->accept();
    if (Direction == TKeyDirection::Down) {
        FKeysSentDown.try_emplace(key->VirtualKey, TKeySentDown{key->Character, key->LayoutCharacter});
        SendKey(key->VirtualKey, key->Character, key->LayoutCharacter, Direction);
        return;
    }
    const auto sent = FKeysSentDown.find(key->VirtualKey);
    if (sent == FKeysSentDown.end()) {
        SendKey(key->VirtualKey, key->Character, key->LayoutCharacter, Direction);
        return;
    }
    const TKeySentDown down = sent->second;
    FKeysSentDown.erase(sent);
    SendKey(key->VirtualKey, down.Character, down.LayoutCharacter, Direction);
}

void TZRTCWinViewer::ReleaseKeysSentDown() {
    const std::map<uint16_t, TKeySentDown> keys = std::exchange(FKeysSentDown, {});
    for (const auto& [virtualKey, down] : keys)
        SendKey(virtualKey, down.Character, down.LayoutCharacter, TKeyDirection::Up);
    Reset_SYS_Key();
}

void TZRTCWinViewer::keyPressEvent(QKeyEvent* Event) { SendKeyEvent(Event, TKeyDirection::Down); }
void TZRTCWinViewer::keyReleaseEvent(QKeyEvent* Event) { SendKeyEvent(Event, TKeyDirection::Up); }

void TZRTCWinViewer::focusOutEvent(QFocusEvent* Event) {
    ReleaseKeysSentDown();
    QScrollArea::focusOutEvent(Event);
}

void TZRTCWinViewer::changeEvent(QEvent* Event) {
    if (Event->type() == QEvent::ActivationChange && !isActiveWindow())
        ReleaseKeysSentDown();
    QScrollArea::changeEvent(Event);
}

// --- Mouse -------------------------------------------------------------------------------------

TMouseAt TZRTCWinViewer::MouseAt(int32_t X, int32_t Y) {
    return TMouseAt{.X = X, .Y = Y, .HostWidth = DesktopHostWidth(), .HostHeight = DesktopHostHeight(),
                    .Held = HeldModifiers()};
}

void TZRTCWinViewer::SendMouseMove(int32_t X, int32_t Y) { SendInput("SendMouseMove", MouseMoveEvent(MouseAt(X, Y))); }

void TZRTCWinViewer::SendMouseWheel(int32_t X, int32_t Y, int32_t Delta) {
    SendInput("SendMouseWheel", MouseWheelEvent(MouseAt(X, Y), Delta));
}

void TZRTCWinViewer::SendMouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    SendInput("SendMouseDown", MouseButtonPressEvent(TKeyDirection::Down, Button, MouseAt(X, Y)));
    if (const auto handler = Events().OnMouseClick)
        handler(Button, Shift, X, Y, TMouseClick::MC_Down);
}

void TZRTCWinViewer::SendMouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    SendInput("SendMouseUp", MouseButtonPressEvent(TKeyDirection::Up, Button, MouseAt(X, Y)));
    if (const auto handler = Events().OnMouseClick)
        handler(Button, Shift, X, Y, TMouseClick::MC_Up);
}

void TZRTCWinViewer::SendDoubleClick() { SendInput("SendDoubleClick", peer_input::MouseDoubleClick{}, false); }

void TZRTCWinViewer::TrapMouseClickPath(QPoint pt) {
    const QString text = EncodePeerInput(peer_input::MouseTrap{pt.x(), pt.y()});
    WriteLog(QStringLiteral("[TrapMouseClickPath] DRAGDROP 4 ") + text, false, false);
    try {
        if (!FSession.Peer() || OnlyViewing())
            return;
        QByteArray pack = text.toUtf8();
        if (!SendDesktopEvent(pack))
            WriteLog(QStringLiteral("[TrapMouseClickPath] pack not sende  "), false, false);
    } catch (...) {
        WriteLog(QStringLiteral("[TrapMouseClickPath]: EX") + CurrentExceptionText(), false, false);
    }
}

// --- Special keys ------------------------------------------------------------------------------

void TZRTCWinViewer::SendCtrlAltCanc() { SendInput("SendCtrlAltCanc", SpecialKeyEvent(peer_input::SpecialKey::CtrlAltDel), false); }
void TZRTCWinViewer::SendWinTab() { SendInput("SendWinTab", SpecialKeyEvent(peer_input::SpecialKey::WinTab), false); }
void TZRTCWinViewer::SendViewDesktop() { SendInput("SendViewDesktop", SpecialKeyEvent(peer_input::SpecialKey::ShowDesktop), false); }
void TZRTCWinViewer::SendLockDesktop() { SendInput("SendLockDesktop", SpecialKeyEvent(peer_input::SpecialKey::Lock), false); }
void TZRTCWinViewer::SendReleaseAllSpecialKey() {
    SendInput("SendReleaseAllSpecialKey", peer_input::ReleaseSpecialKeys{}, false);
}
