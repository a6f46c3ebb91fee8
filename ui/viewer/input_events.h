#pragma once
// The input events a viewer sends its host's desktop-event reader, chosen from the viewer's keys,
// modifiers and layout: pure functions of their values. The peer codec writes their texts
// (EncodePeerInput); the viewer's operations (viewer_input.cpp) decide whether and where to send.

#include "desktopcontrol/input_injector.h"
#include "desktopcontrol/zrtc_desktop_events.h"
#include "transport/protocol/peer_input_messages.h"

#include <QChar>
#include <QString>
#include <cstdint>
#include <optional>

// The modifier keys the owner last reported travel as "1" (held) or "0".
using TViewerModifiers = TPressModifiers;

// The active keyboard layout as the events name it: its code from the layout list (empty when not
// listed) and the eight-digit identifier.
struct TViewerKeyboardLayout {
    QString Name;
    QString Id;
};

using TKeyDirection = peer_input::Direction;

// Shift, Control, Alt, Caps Lock, the Windows keys, Num Lock and the left/right Shift, Control
// and Alt keys: their key events carry no character.
bool IsModifierOrLockKey(uint16_t VirtualKey);

// A modifier or lock key by the layout's name ("|Key|Down|"): no character for modifier/lock keys.
PeerInputEvent KeyEvent(TKeyDirection Direction, uint16_t VirtualKey, const QString& Character,
                        const QString& LayoutName);
// The layout-comparing key events: "KeyLNG" without a character, "PipeDown"/"PipeUp" for "|",
// "KeySTD" when the key code read as a character is a letter or digit, "KeySPE" otherwise.
PeerInputEvent LayoutKeyEvent(TKeyDirection Direction, uint16_t VirtualKey, const QString& Character,
                              const QString& LayoutId);
PeerInputEvent CharacterPressEvent(QChar Character, const TViewerModifiers& Held, const QString& LayoutName);
PeerInputEvent ScanCodePressEvent(uint32_t Key, const TViewerModifiers& Held, const QString& LayoutName);
PeerInputEvent ModifierNameEvent(TKeyDirection Direction, TSystemButton Button);
// "0" on the wire for a key to release, "1" for one to keep.
PeerInputEvent ReleaseKeysEvent(bool ReleaseCtrl, bool ReleaseAlt, bool ReleaseShift);
PeerInputEvent SpecialKeyEvent(peer_input::SpecialKey Key);

// A mouse position on the host's desktop, the desktop's size and the held modifiers.
struct TMouseAt {
    int32_t X = 0;
    int32_t Y = 0;
    int32_t HostWidth = 0;
    int32_t HostHeight = 0;
    TViewerModifiers Held;
};
PeerInputEvent MouseMoveEvent(const TMouseAt& At);
PeerInputEvent MouseButtonPressEvent(TKeyDirection Direction, TMouseButton Button, const TMouseAt& At);
PeerInputEvent MouseWheelEvent(const TMouseAt& At, int32_t Delta);

// The character of collected Alt-code digits: their decimal number's low 16 bits; nothing for
// digits that are no number or whose low 16 bits are 0.
std::optional<QChar> AltCodeCharacter(const QString& Digits);
